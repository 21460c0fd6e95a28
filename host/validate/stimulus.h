// What the validator feeds a module: random numbers from a seed, values a
// pin may take (random ones and those at its list and range bounds), texts
// of every awkward kind, and random ways to cut a block into ranges.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/pin_codec.h"
#include "engine/pin_table.h"

namespace modhost {
namespace validate {

// The same numbers for the same seed on every build (no library distributions).
class Random {
 public:
  explicit Random(uint32_t seed) : m_engine(seed) {}
  uint32_t Next() { return static_cast<uint32_t>(m_engine()); }
  // [0, n)
  int32_t Below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(Next() % uint32_t(n)); }
  double Uniform(double low, double high) { return low + (high - low) * (Next() / 4294967296.0); }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<size_t>(Below(static_cast<int32_t>(from.size())))];
  }

 private:
  std::mt19937 m_engine;
};

// Pins whose values the plain runs choose: inputs of every type except
// integers, which may carry addresses between modules and keep their
// default, and texts, which the text check gives texts of every kind (a
// text is the module's stored data and may decode to any number at all).
bool Stimulable(const PinDeclaration& pin);

// A value the pin's declaration allows: a list entry, a number in its range,
// a level of 0 to 10 V on an audio pin without a range (below 0 V a filter
// coefficient may take a recursion out of its stable band, where growing
// without bound is what it is built to do), a short text.
RawValue RandomValue(const PinDeclaration& pin, Random& random);
// Values at the edges: every list entry and the numbers just outside the
// list, the range text's numbers, zero and the extremes of the type.
std::vector<RawValue> BoundValues(const PinDeclaration& pin);

enum class TextKind { Random, Empty, Long, Truncated, RandomBytes };
// `valid` is a text the module wrote itself (Truncated cuts it short).
std::string MakeText(TextKind kind, Random& random, const std::string& valid);
const char* TextKindName(TextKind kind);

// [0, block) cut into consecutive ranges at random points and at `cuts`.
std::vector<std::pair<int32_t, int32_t>> Tiling(Random& random, int32_t block,
                                                const std::vector<int32_t>& cuts,
                                                int32_t extra_cuts);

}  // namespace validate
}  // namespace modhost
