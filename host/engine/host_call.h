// What the DSP and GUI objects share in talking to their module: the
// integer form of addresses, the logged dispatcher call, and the callback
// that leads from a record back to the instance that answers it.
#pragma once

#include <cstdint>

#include "engine/observation.h"

namespace modhost {

// Pointers cross the callback as 32-bit integers on this target.
inline int32_t AsInt(const void* address) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(address));
}

// Calls a record's dispatcher (0 without a record), logged first.
template <class Record>
int32_t DispatchLogged(Record* record, ObservationLog& log, int32_t clock, int32_t opcode,
                       int32_t index, int32_t value, void* ptr, float opt) {
  if (!record) return 0;
  Observation entry{ObservationKind::Dispatch, clock};
  entry.opcode = opcode;
  entry.index = index;
  entry.value = value;
  entry.ptr = reinterpret_cast<uintptr_t>(ptr);
  entry.opt = opt;
  log.Add(entry);
  return record->dispatcher(record, opcode, index, value, ptr, opt);
}

// The host callback given to makeModule for either kind of object: the
// record's host context is the instance; a record it no longer owns gets 0.
// The call is logged with the instance's clock, then answered.
template <class Instance, class Record>
int32_t AnswerModuleCall(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                         float opt) {
  if (!record) return 0;
  auto* self = static_cast<Instance*>(static_cast<Record*>(record)->host_context);
  if (!self || (self->Record() && self->Record() != record)) return 0;
  return self->Log().AnswerHostCall(self->Clock(), opcode, index, value, ptr, opt,
                                    [&] { return self->Answer(opcode, index, value, ptr, opt); });
}

}  // namespace modhost
