// The sample clock as modules see it: 32 bits that count samples modulo
// 2^32, carried in a signed integer. After 0x7FFFFFFF comes -0x80000000 and
// after -1 comes 0. Two clocks are compared by their difference (later minus
// earlier, taken modulo 2^32 and read as signed), which is right as long as
// they lie less than 2^31 samples apart; every clock the host compares (an
// event and the current sample, a block start and a sample in the block) does.
#pragma once

#include <cstdint>

namespace modhost {

// `clock` moved on by `samples` (which may be negative), modulo 2^32.
inline int32_t ClockAdd(int32_t clock, int32_t samples) {
  return static_cast<int32_t>(static_cast<uint32_t>(clock) + static_cast<uint32_t>(samples));
}

// Samples from `earlier` to `later`: negative when `later` comes first.
inline int32_t ClockDiff(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

inline bool ClockBefore(int32_t a, int32_t b) { return ClockDiff(a, b) < 0; }

}  // namespace modhost
