/*
 * Table-driven test of SleepCountdown. Each case replays Arm and Spend steps on a fresh countdown
 * and checks Spend's answer and Left() after every step. Arm sets the samples left, even zero or
 * negative ones. Spend subtracts, answers true once nothing is left, and stays at 0 instead of
 * going negative or overflowing.
 */
#include "sleep_countdown.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One step; the sleeps field is ignored on Arm steps.
struct Step {
  bool arm;  // Arm(value) instead of Spend(value)
  int32_t value;
  bool sleeps;   // Spend's answer
  int32_t left;  // Left() afterwards
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(SleepCountdown, SpendsArmsAndNeverWraps) {
  // In the extreme case, Spend(INT_MAX) from INT_MIN lands on 0, not on an overflowed sum. After
  // Arm(INT_MAX), Spend(INT_MAX - 1) leaves 1, and Spend(1) reaches 0 and sleeps.
  const Case cases[] = {
      {"sleeps on the call that completes the block",
       {{true, 64, false, 64}, {false, 63, false, 1}, {false, 1, true, 0}}},
      {"one call longer than the block", {{true, 64, false, 64}, {false, 100, true, 0}}},
      {"stays at 0 and asks on every later call",
       {{true, 4, false, 4}, {false, 4, true, 0}, {false, 1, true, 0}, {false, INT_MAX, true, 0}}},
      {"never armed", {{false, 1, true, 0}}},
      {"a call of no samples spends nothing", {{true, 5, false, 5}, {false, 0, false, 5}}},
      {"a block length of 0 or less sleeps at once",
       {{true, 0, false, 0}, {false, 1, true, 0}, {true, -3, false, -3}, {false, 1, true, 0}}},
      {"no arithmetic overflow at the extremes",
       {{true, INT_MIN, false, INT_MIN},
        {false, INT_MAX, true, 0},
        {true, INT_MAX, false, INT_MAX},
        {false, INT_MAX - 1, false, 1},
        {false, 1, true, 0}}},
      {"arming again starts a new block",
       {{true, 10, false, 10},
        {false, 9, false, 1},
        {true, 10, false, 10},
        {false, 9, false, 1},
        {false, 1, true, 0}}},
  };
  for (const Case& c : cases) {
    // A fresh countdown for each case; never armed, its first Spend(1) already sleeps.
    SleepCountdown countdown;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.arm) {
        countdown.Arm(s.value);
      } else {
        EXPECT_EQ(countdown.Spend(s.value), s.sleeps) << c.what << ", step " << i;
      }
      EXPECT_EQ(countdown.Left(), s.left) << c.what << ", step " << i;
    }
  }
}

}  // namespace
