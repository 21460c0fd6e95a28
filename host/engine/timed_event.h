// A timed action of a run, resolved when it is made: the module and pin by
// position, the value as the pin stores it. Queued at its sample without
// looking anything up again.
#pragma once

#include <cstdint>

#include "engine/pin_codec.h"

namespace modhost {

enum class ResetKind { Module, Event, Both };

struct TimedEvent {
  enum class Kind { Set, SetGui, Gate, Reset };
  Kind kind = Kind::Set;
  int32_t clock = 0;
  int32_t module = -1;  // position of the module placed (Gate: the gate's module)
  int32_t pin = -1;     // declaration (Set, SetGui, Gate)
  RawValue value;       // Set, SetGui; Gate: the level the gate takes
  int32_t group = -1;   // Gate: position of the voice group
  int32_t voice = -1;   // -1: every voice
  bool on = true;       // Gate
  ResetKind reset = ResetKind::Both;
  int32_t reset_index = 0;  // MOD_RESET index
};

}  // namespace modhost
