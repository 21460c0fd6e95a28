// Reading a library's pin table, and the checks every made DSP object
// passes: a valid record, and pins at the host version it was asked at.
#pragma once

#include <string>
#include <vector>

#include "engine/module_library.h"
#include "engine/pin_table.h"

namespace modhost {

// Through a short-lived DSP object that only knows the host version, as
// `modhost info` and a module placed in the engine need it. Throws HostError
// when makeModule gives no DSP object or the module shows no pins at this
// host version.
std::vector<PinDeclaration> ProbePinTable(const ModuleLibrary& library, int32_t host_version);

// Throws HostError "<who>: makeModule gave no ..." for a missing or invalid record.
void RequireDspRecord(const SEModuleRecord* record, const std::string& who);
// Throws HostError "<who> shows no pins at host version N" for an empty table.
void RequirePins(const std::vector<PinDeclaration>& table, const std::string& who,
                 int32_t host_version);

}  // namespace modhost
