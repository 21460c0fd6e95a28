// The envelope text codec: byte layout, round trips and damaged texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "envelope_data.h"
#include "envelope_text.h"
#include "se_bits.h"

namespace {

// Exactly n bytes, so a zero byte inside the range is compared rather than ending the string.
std::string Bytes(const char* p, int n) { return std::string(p, p + n); }

// Each value is packed into five bytes; the test checks the exact bytes and that unpacking returns
// the value.
TEST(PackedValue, KnownByteForms) {
  struct Case {
    uint32_t value;
    const char* bytes;
  } cases[] = {
      {0xFFFFFFFFu, "\x80\x80\x80\x80\x10"},  // sustain OFF
      {0x3F800000u, "\x01\x01\x01\x7D\x04"},  // 1.0f
      {0x3E000000u, "\x01\x01\x01\x71\x04"},  // 0.125f
      {0u, "\x01\x01\x01\x01\x01"},          {7u, "\x08\x01\x01\x01\x01"},
  };
  for (const Case& c : cases) {
    char out[5];
    PackValue(c.value, out);
    EXPECT_EQ(Bytes(out, 5), Bytes(c.bytes, 5)) << std::hex << c.value;
    EXPECT_EQ(UnpackValue(out), c.value);
  }
}

// A short takes three bytes, none of them zero, so the text stays a C string. The int16_t cast
// after unpacking must restore -1 and -32768.
TEST(PackedValue, ShortsUseThreeBytesAndKeepTheSign) {
  for (int v : {0, 1, 13, 127, 128, 16383, 16384, -1, -32768, 32767}) {
    char out[3];
    PackShort(static_cast<uint16_t>(v), out);
    for (char b : out) EXPECT_NE(b, 0);
    EXPECT_EQ(static_cast<int16_t>(UnpackShort(out)), v);
  }
}

// The data starts from the editor default, so every field has to change for the checks to pass.
TEST(EnvelopeTextCodec, AllOnesTextDecodesToZeros) {
  std::string text(EnvelopeText::SIZE, '\x01');
  EnvelopeData d = DefaultEditorEnvelope();
  ASSERT_TRUE(DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, d));
  EXPECT_EQ(d.sustain_node, 0);
  EXPECT_EQ(d.repeat_node, 0);
  EXPECT_EQ(d.start_level, 0.0f);
  for (int i = 0; i < ENV_STAGES; ++i) {
    EXPECT_EQ(d.level[i], 0.0f);
    EXPECT_EQ(d.time[i], 0.0f);
    EXPECT_EQ(d.shape[i], 0);
  }
  EXPECT_EQ(d.active_stages, 0);
  EXPECT_EQ(d.amp_mode, 0);
}

// The small fields are written one above their value, as the all-0x01 text decoding to zeros
// shows: 8 active stages become 9 and amp_mode 2 becomes 3. The last check puts the terminating
// NUL exactly at SIZE.
TEST(EnvelopeTextCodec, LayoutOfTheDefaultEnvelope) {
  EnvelopeData d = DefaultEditorEnvelope();
  d.amp_mode = 2;
  const EnvelopeText t = EncodeEnvelope(d);
  EXPECT_EQ(std::strlen(t.c_str()), static_cast<size_t>(EnvelopeText::SIZE));
  EXPECT_EQ(Bytes(t.text + ET_SUSTAIN, 5), Bytes("\x08\x01\x01\x01\x01", 5));
  EXPECT_EQ(Bytes(t.text + ET_REPEAT, 5), Bytes("\x80\x80\x80\x80\x10", 5));
  EXPECT_EQ(Bytes(t.text + ET_LEVELS, 5), Bytes("\x01\x01\x01\x7D\x04", 5));
  // ET_TIMES + 35 is the eighth five-byte time.
  EXPECT_EQ(Bytes(t.text + ET_TIMES + 35, 5), Bytes("\x01\x01\x01\x71\x04", 5));
  EXPECT_EQ(t.text[ET_ACTIVE_STAGES], 9);
  EXPECT_EQ(t.text[ET_AMP_MODE], 3);
  EXPECT_EQ(t.text[EnvelopeText::SIZE], 0);
}

// Sustain ranges over -1..7 and repeat over -1..6, active_stages over 1..8 and amp_mode over 0..2.
// Shapes take any int16_t, and floats may be any bit pattern.
EnvelopeData RandomEnvelope(std::mt19937& rng) {
  const float specials[] = {
      std::numeric_limits<float>::quiet_NaN(),  std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),  -0.0f,
      std::numeric_limits<float>::denorm_min(), -1.5e30f};
  auto any_float = [&]() {
    // About a quarter of the floats come from the special list.
    if (rng() % 4 == 0) return specials[rng() % 6];
    return BitsFloat(static_cast<uint32_t>(rng()));  // any bit pattern, NaN payloads too
  };
  EnvelopeData d{};
  d.sustain_node = static_cast<int32_t>(rng() % 9) - 1;
  d.repeat_node = static_cast<int32_t>(rng() % 8) - 1;
  d.start_level = any_float();
  for (int i = 0; i < ENV_STAGES; ++i) {
    d.level[i] = any_float();
    d.time[i] = any_float();
    d.shape[i] = static_cast<int16_t>(rng());
  }
  d.active_stages = 1 + static_cast<int32_t>(rng() % 8);
  d.amp_mode = static_cast<int32_t>(rng() % 3);
  d.min_level = any_float();
  d.max_level = any_float();
  return d;
}

// The fixed seed makes every run the same. Floats are compared by their bits, so NaN payloads and
// -0.0 must survive, and strlen shows no packed byte was zero.
TEST(EnvelopeTextCodec, RandomEnvelopesRoundTripBitForBit) {
  std::mt19937 rng(20261211);
  for (int n = 0; n < 2000; ++n) {
    const EnvelopeData d = RandomEnvelope(rng);
    const EnvelopeText t = EncodeEnvelope(d);
    ASSERT_EQ(std::strlen(t.c_str()), static_cast<size_t>(EnvelopeText::SIZE)) << "zero byte";
    EnvelopeData back{};
    ASSERT_TRUE(DecodeEnvelope(t.c_str(), EnvelopeText::SIZE, back));
    ASSERT_EQ(back.sustain_node, d.sustain_node);
    ASSERT_EQ(back.repeat_node, d.repeat_node);
    ASSERT_EQ(FloatBits(back.start_level), FloatBits(d.start_level));
    for (int i = 0; i < ENV_STAGES; ++i) {
      ASSERT_EQ(FloatBits(back.level[i]), FloatBits(d.level[i]));
      ASSERT_EQ(FloatBits(back.time[i]), FloatBits(d.time[i]));
      ASSERT_EQ(back.shape[i], d.shape[i]);
    }
    ASSERT_EQ(back.active_stages, d.active_stages);
    ASSERT_EQ(back.amp_mode, d.amp_mode);
    ASSERT_EQ(FloatBits(back.min_level), FloatBits(d.min_level));
    ASSERT_EQ(FloatBits(back.max_level), FloatBits(d.max_level));
  }
}

// Values outside the usual ranges must still encode to a text of full length, with no zero byte.
TEST(EnvelopeTextCodec, OutOfRangeSmallFieldsNeverBecomeANul) {
  EnvelopeData d = DefaultEditorEnvelope();
  for (int v : {-1, 127, 255, 1000}) {
    d.active_stages = v;
    d.amp_mode = v;
    EXPECT_EQ(std::strlen(EncodeEnvelope(d).c_str()), static_cast<size_t>(EnvelopeText::SIZE));
  }
}

// A saved text loaded and saved again must come out the same: every small
// field a decoder can read (bytes 1 to 255) is written back as that byte.
TEST(EnvelopeTextCodec, EverySmallFieldByteEncodesBackToItself) {
  // The two bytes are patched in the text directly, so the decoder sees every byte from 1 to 255,
  // and each must survive decode then encode unchanged.
  for (int byte = 1; byte <= 255; ++byte) {
    EnvelopeText t = EncodeEnvelope(DefaultEditorEnvelope());
    t.text[ET_ACTIVE_STAGES] = static_cast<char>(byte);
    t.text[ET_AMP_MODE] = static_cast<char>(byte);
    EnvelopeData d;
    ASSERT_TRUE(DecodeEnvelope(t.c_str(), EnvelopeText::SIZE, d));
    const EnvelopeText again = EncodeEnvelope(d);
    ASSERT_EQ(static_cast<uint8_t>(again.text[ET_ACTIVE_STAGES]), byte);
    ASSERT_EQ(static_cast<uint8_t>(again.text[ET_AMP_MODE]), byte);
  }
}

// Decoding the DSP_BYTES prefix yields the default's level 1.0 and 8 stages. Asking the same cut
// text for SIZE bytes fails.
TEST(EnvelopeTextCodec, DspReadsOnlyTheFirst120Bytes) {
  const EnvelopeData d = DefaultEditorEnvelope();
  std::string text = EncodeEnvelope(d).c_str();
  text.resize(EnvelopeText::DSP_BYTES);
  EnvelopeData back = StartupEnvelope();
  EXPECT_TRUE(DecodeEnvelope(text.c_str(), EnvelopeText::DSP_BYTES, back));
  EXPECT_EQ(back.level[0], 1.0f);
  EXPECT_EQ(back.active_stages, 8);
  // The editor's fields need the whole text.
  EnvelopeData full = StartupEnvelope();
  EXPECT_FALSE(DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, full));
}

// Each length stops short of DSP_BYTES. A failed decode must leave the startup values 0.5 and 7 in
// place, and a null text fails too.
TEST(EnvelopeTextCodec, ShortOrMissingTextsLeaveTheDataAlone) {
  const std::string full = EncodeEnvelope(DefaultEditorEnvelope()).c_str();
  for (size_t len : {size_t(0), size_t(1), size_t(60), size_t(119)}) {
    // Copied into an exactly sized buffer so that a read past the end shows
    // under the address sanitizer.
    std::unique_ptr<char[]> text(new char[len + 1]);
    std::memcpy(text.get(), full.data(), len);
    text[len] = '\0';
    EnvelopeData d = StartupEnvelope();
    EXPECT_FALSE(DecodeEnvelope(text.get(), EnvelopeText::DSP_BYTES, d)) << len;
    EXPECT_EQ(d.start_level, 0.5f);
    EXPECT_EQ(d.sustain_node, 7);
  }
  EnvelopeData d = StartupEnvelope();
  EXPECT_FALSE(DecodeEnvelope(nullptr, EnvelopeText::DSP_BYTES, d));
}

// Only values with which the engine would index outside the eight stages
// are refused; every other value plays as decoded, even where the editor's
// lists would not show it.
TEST(MakePlayable, RefusesOnlyValuesThatIndexOutsideTheEnvelope) {
  // Shape is never changed in any case; it is carried to show MakePlayable leaves it alone.
  struct Case {
    int32_t active, sustain, repeat;
    int16_t shape;
    int32_t want_active, want_sustain, want_repeat;
    int16_t want_shape;
  } cases[] = {
      {8, 7, -1, 13, 8, 7, -1, 13},           // valid stays
      {1, 1, 0, 0, 1, 1, 0, 0},               // valid stays
      {0, 0, 0, -1, 0, -1, 0, -1},            // the all-0x01 text: sustain 0 is refused
      {9, 8, 7, 14, 8, -1, 7, 14},            // repeat 7 plays stage 8; the rest one too far
      {254, -2, -2, 200, 8, -2, -1, 200},     // a sustain below every stage is never reached
      {-1, 100, 6, 32767, -1, -1, 6, 32767},  // no stage count below 1 is exceeded
      {INT32_MIN, INT32_MIN, INT32_MIN, -32768, INT32_MIN, INT32_MIN, -1, -32768},
      {INT32_MAX, INT32_MAX, INT32_MAX, 0, 8, -1, -1, 0},
      {8, -1, 8, 0, 8, -1, -1, 0},
  };
  // Traced, the INT32_MAX row gives active 8, and both nodes, lying past the eighth stage, become
  // -1. The last row keeps sustain -1 and turns repeat 8 into -1.
  for (const Case& c : cases) {
    EnvelopeData d = StartupEnvelope();
    d.active_stages = c.active;
    d.sustain_node = c.sustain;
    d.repeat_node = c.repeat;
    d.shape[3] = c.shape;
    MakePlayable(d);
    EXPECT_EQ(d.active_stages, c.want_active);
    EXPECT_EQ(d.sustain_node, c.want_sustain);
    EXPECT_EQ(d.repeat_node, c.want_repeat);
    EXPECT_EQ(d.shape[3], c.want_shape);
  }
}

}  // namespace
