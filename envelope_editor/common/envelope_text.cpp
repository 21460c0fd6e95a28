/*
 * Converts envelope data to a fixed-size text and back, with no byte ever zero. Each 32-bit field
 * (node numbers and float bit patterns) is split into five 7-bit groups, and each group is stored
 * plus one. A shape takes three bytes, and the stage count and amp mode take one byte each.
 * Decoding accepts any length from DSP_BYTES up to SIZE. A shorter text fills only the fields
 * before the editor-only ones and leaves those untouched.
 */
#include "envelope_text.h"

#include <cstring>

#include "se_bits.h"

namespace {

uint8_t Byte(const char* in, int32_t j) { return static_cast<uint8_t>(in[j]); }

// A small integer in one byte as value + 1. Values a byte cannot carry that
// way (below 0, above 254) are masked so that none becomes a NUL; every
// value a decoder reads from a byte (0 to 254) is written back unchanged.
char PackSmall(int32_t value) {
  // Example: 8 is stored as 9. An out-of-range -1 keeps its low seven bits (127) and becomes byte
  // 128.
  if (value >= 0 && value <= 254) return static_cast<char>(value + 1);
  return static_cast<char>((value & 0x7F) + 1);
}

// True when the text holds at least `bytes` non-NUL bytes.
bool LongEnough(const char* text, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i)
    if (text[i] == '\0') return false;
  return true;
}

}  // namespace

void PackValue(uint32_t value, char* out) {
  // Five groups of 7 bits cover 35 bits, so the last group carries only bits 28 to 31. A value of
  // 0 packs as five bytes of 1.
  for (int32_t j = 0; j < 5; ++j) out[j] = static_cast<char>(((value >> (7 * j)) & 0x7F) + 1);
}

uint32_t UnpackValue(const char* in) {
  uint32_t value = 0;
  for (int32_t j = 0; j < 5; ++j)
    value |= static_cast<uint32_t>((Byte(in, j) - 1) & 0xFF) << (7 * j);
  return value;
}

void PackShort(uint16_t value, char* out) {
  out[0] = static_cast<char>((value & 0x7F) + 1);
  out[1] = static_cast<char>(((value >> 7) & 0x7F) + 1);
  // 7 + 7 + 2 bits make up the 16, so the third byte is at most 4.
  out[2] = static_cast<char>(((value >> 14) & 0x03) + 1);
}

uint16_t UnpackShort(const char* in) {
  uint32_t value = 0;
  for (int32_t j = 0; j < 3; ++j)
    value |= static_cast<uint32_t>((Byte(in, j) - 1) & 0xFF) << (7 * j);
  return static_cast<uint16_t>(value);
}

EnvelopeText EncodeEnvelope(const EnvelopeData& d) {
  EnvelopeText t;
  char* out = t.text;
  // NODE_OFF (-1) packs as all ones and decodes back to -1 through the signed cast.
  PackValue(static_cast<uint32_t>(d.sustain_node), out + ET_SUSTAIN);
  PackValue(static_cast<uint32_t>(d.repeat_node), out + ET_REPEAT);
  PackValue(FloatBits(d.start_level), out + ET_START_LEVEL);
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    PackValue(FloatBits(d.level[i]), out + ET_LEVELS + 5 * i);
    PackValue(FloatBits(d.time[i]), out + ET_TIMES + 5 * i);
    PackShort(static_cast<uint16_t>(d.shape[i]), out + ET_SHAPES + 3 * i);
  }
  out[ET_ACTIVE_STAGES] = PackSmall(d.active_stages);
  out[ET_AMP_MODE] = PackSmall(d.amp_mode);
  PackValue(FloatBits(d.min_level), out + ET_MIN_LEVEL);
  PackValue(FloatBits(d.max_level), out + ET_MAX_LEVEL);
  out[EnvelopeText::SIZE] = '\0';
  return t;
}

bool DecodeEnvelope(const char* text, int32_t bytes, EnvelopeData& d) {
  // Encoded bytes are never zero, so a NUL within the declared length marks a cut or foreign text.
  if (text == nullptr || bytes < EnvelopeText::DSP_BYTES || bytes > EnvelopeText::SIZE ||
      !LongEnough(text, bytes))
    return false;
  d.sustain_node = static_cast<int32_t>(UnpackValue(text + ET_SUSTAIN));
  d.repeat_node = static_cast<int32_t>(UnpackValue(text + ET_REPEAT));
  d.start_level = BitsFloat(UnpackValue(text + ET_START_LEVEL));
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    d.level[i] = BitsFloat(UnpackValue(text + ET_LEVELS + 5 * i));
    d.time[i] = BitsFloat(UnpackValue(text + ET_TIMES + 5 * i));
    d.shape[i] = static_cast<int16_t>(UnpackShort(text + ET_SHAPES + 3 * i));
  }
  // No range check is made here; byte 9 gives 8 stages.
  d.active_stages = static_cast<int32_t>(Byte(text, ET_ACTIVE_STAGES)) - 1;
  if (bytes >= EnvelopeText::SIZE) {
    d.amp_mode = static_cast<int32_t>(Byte(text, ET_AMP_MODE)) - 1;
    d.min_level = BitsFloat(UnpackValue(text + ET_MIN_LEVEL));
    d.max_level = BitsFloat(UnpackValue(text + ET_MAX_LEVEL));
  }
  return true;
}
