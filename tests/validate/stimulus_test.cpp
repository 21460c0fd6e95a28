// What the validator feeds modules: ranges that tile a block, values at the
// bounds of a pin, guards that notice a write.
#include "validate/stimulus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/pin_table.h"
#include "validate/guarded_buffer.h"

namespace modhost {
namespace validate {
namespace {

// For 199 seeds, each seed draws a block size and four cut points, two of them fixed at the first
// and last sample. The ranges must start at 0, follow each other with no gap or overlap, each have
// a positive length, and add up to the block. Every cut must also begin some range.
TEST(Tiling, RangesFollowEachOtherOverTheBlockAndCutAtEveryChange) {
  for (uint32_t seed = 1; seed < 200; ++seed) {
    Random random(seed);
    const int32_t block = 1 + random.Below(300);
    std::vector<int32_t> cuts = {random.Below(block), random.Below(block), 0, block - 1};
    const auto ranges = Tiling(random, block, cuts, random.Below(8));
    int32_t next = 0;
    for (const auto& range : ranges) {
      ASSERT_EQ(range.first, next) << "seed " << seed;
      ASSERT_GT(range.second, 0) << "seed " << seed;
      next += range.second;
    }
    ASSERT_EQ(next, block) << "seed " << seed;
    for (int32_t cut : cuts) {
      EXPECT_TRUE(
          std::any_of(ranges.begin(), ranges.end(), [&](const auto& r) { return r.first == cut; }))
          << "seed " << seed << " cut " << cut;
    }
  }
}

// The expected set is the list's four values -1, 0, 1 and 2, the neighbours just outside them (-2
// below the smallest, 3 above the largest) and the 16-bit limits.
TEST(BoundValues, ListEntriesAndTheirNeighboursOutside) {
  PinDeclaration pin;
  pin.datatype = DT_ENUM;
  pin.choices = ParseChoiceList("OFF=-1,Start,1,2");
  std::vector<int32_t> values;
  for (const auto& value : BoundValues(pin)) values.push_back(value.i);
  for (int32_t want : {-1, 0, 1, 2, -2, 3, -32768, 32767}) {
    EXPECT_NE(std::find(values.begin(), values.end(), want), values.end()) << want;
  }
}

// The values of the range text show up divided by 10: 22050 gives 2205 and 100 gives 10. The
// values 0, 1 and -1 are expected as well.
TEST(BoundValues, RangeTextOfAnAudioPinInVolts) {
  PinDeclaration pin;
  pin.datatype = DT_FSAMPLE;
  pin.has_list = true;
  pin.list_text = "22050,100,22050,100";
  std::vector<float> values;
  for (const auto& value : BoundValues(pin)) values.push_back(value.f);
  for (float want : {2205.0f, 10.0f, 0.0f, 1.0f, -1.0f}) {
    EXPECT_NE(std::find(values.begin(), values.end(), want), values.end()) << want;
  }
}

// No text may hold a NUL, since anything after it would be lost once the text is passed as a C
// string. The Long kind must reach at least 64 KiB, and Truncated must be shorter than the
// 131-character valid text.
TEST(Texts, EveryKindKeepsClearOfTheTerminator) {
  Random random(3);
  const std::string valid(131, 'A');
  for (TextKind kind : {TextKind::Random, TextKind::Empty, TextKind::Long, TextKind::Truncated,
                        TextKind::RandomBytes}) {
    const std::string text = MakeText(kind, random, valid);
    EXPECT_EQ(text.find('\0'), std::string::npos) << TextKindName(kind);
    if (kind == TextKind::Long) {
      EXPECT_GE(text.size(), 65536u);
    }
    if (kind == TextKind::Truncated) {
      EXPECT_LT(text.size(), valid.size());
    }
  }
}

// The range from..to excludes to: a write at 8 with the range 4..8 counts as outside. INT32_MIN
// means nothing outside the range changed. Offsets -1 and 16 land just before and just past the 16
// floats, in the guards, so only those two cases must break GuardsIntact.
TEST(GuardedBuffer, ChangesOutsideARangeAreFoundGuardsIncluded) {
  GuardedBuffer buffer;
  buffer.Allocate(16);
  buffer.FillBits(UNWRITTEN_BITS);
  std::vector<float> before;
  struct Case {
    int32_t offset;  // written
    int32_t from, to;
    int32_t found;
  };
  const Case cases[] = {
      {5, 4, 8, INT32_MIN}, {8, 4, 8, 8}, {3, 4, 8, 3}, {16, 0, 16, 16}, {-1, 0, 16, -1},
  };
  for (const Case& c : cases) {
    buffer.Allocate(16);
    buffer.Snapshot(&before);
    buffer.Data()[c.offset] = 1.0f;
    EXPECT_EQ(buffer.FirstChangeOutside(before, c.from, c.to), c.found) << c.offset;
    EXPECT_EQ(buffer.GuardsIntact(), c.offset >= 0 && c.offset < 16) << c.offset;
  }
}

}  // namespace
}  // namespace validate
}  // namespace modhost
