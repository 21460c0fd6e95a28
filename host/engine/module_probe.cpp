/*
 * Makes a throwaway DSP object whose host callback answers only the host version, reads its pin
 * table and closes it. A missing record or an empty table is rejected with HostError.
 */
#include "engine/module_probe.h"

#include "engine/host_error.h"

namespace modhost {

namespace {

struct ProbeContext {
  int32_t host_version;
};

int32_t ProbeCallback(void* record, int32_t opcode, int32_t, int32_t, void*, float) {
  // Every other request gets 0, so the host version is the only thing the module learns.
  if (!record || opcode != HOST_VERSION) return 0;
  const auto* context =
      static_cast<const ProbeContext*>(static_cast<SEModuleRecord*>(record)->host_context);
  return context ? context->host_version : 0;
}

}  // namespace

void RequireDspRecord(const SEModuleRecord* record, const std::string& who) {
  if (!record) throw HostError(who + ": makeModule gave no DSP object");
  if (record->magic != SE_MODULE_MAGIC || !record->dispatcher) {
    throw HostError(who + ": makeModule gave no valid DSP record");
  }
}

void RequirePins(const std::vector<PinDeclaration>& table, const std::string& who,
                 int32_t host_version) {
  if (table.empty()) {
    throw HostError(who + " shows no pins at host version " + std::to_string(host_version));
  }
}

std::vector<PinDeclaration> ProbePinTable(const ModuleLibrary& library, int32_t host_version) {
  const std::string who = "module " + library.Identity().name + " (" + library.Path() + ")";
  ProbeContext context{host_version};
  SEModuleRecord* record = library.MakeDsp(&ProbeCallback, &context);
  RequireDspRecord(record, who);
  std::vector<PinDeclaration> table = ReadPinTable(record);
  // Closed before the empty-table check, so the object is closed whether or not it showed pins,
  // and while `context`, which the callback reads, still exists.
  record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
  RequirePins(table, who, host_version);
  return table;
}

}  // namespace modhost
