// One filter stage's state-variable recursion for one sample, in the
// precision the whole cascade keeps: running values in double, each stage's
// output rounded to float before the next stage reads it.
#pragma once

#include <cstdint>

// Two values per stage, as the module stores them: band, then low.
struct SvfStage {
  float band;
  float low;
};
static_assert(sizeof(SvfStage) == 8, "two floats per stage");

constexpr int32_t SVF_MAX_STAGES = 8;

// Keeps the recursion off exact zero (denormal-free start from silence).
constexpr float SVF_OFFSET = 1e-18f;
// A settled output block deviates from its first sample by at most this.
constexpr float SVF_SETTLE_TOLERANCE = 1e-12f;
// A held level at or below this magnitude is written as exact silence.
constexpr float SVF_HOLD_FLOOR = 1e-8f;

// Output forms, in the order of the choice list.
enum class SvfForm : int32_t { LOW, HIGH, BAND, NOTCH, PEAK_A, PEAK_B };

// x is the stage input, low the value after its update, high the new high,
// band the value after its update; double, or two doubles side by side.
template <SvfForm F, class T>
inline T SvfFormValue(T x, T low, T high, T band) {
  if constexpr (F == SvfForm::LOW) return low;
  if constexpr (F == SvfForm::HIGH) return high;
  if constexpr (F == SvfForm::BAND) return band;
  if constexpr (F == SvfForm::NOTCH) return high + low;
  if constexpr (F == SvfForm::PEAK_A) return x + band;
  if constexpr (F == SvfForm::PEAK_B) return low - high;
}

// The running values of one stage within a call.
struct SvfRunning {
  double band;
  double low;
};

// One sample through one stage: x is the stage input, the result its output
// rounded to float, which is what the next stage reads.
template <SvfForm F>
inline float SvfStep(SvfRunning& s, float input, double f, double damp) {
  const double x = input;
  s.low = s.low + f * s.band;
  const double high = (x - s.low) - (damp * s.band + static_cast<double>(SVF_OFFSET));
  s.band = s.band + f * high;
  return static_cast<float>(SvfFormValue<F>(x, s.low, high, s.band));
}
