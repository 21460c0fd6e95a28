// The signatures of a module library's two exports, as a host looks them up
// by name. A host needs these and the records in se_types.h, nothing else.
#pragma once

#include "se_types.h"

// makeModule's `type`: which of the module's two objects to make.
enum : int32_t {
  SE_MAKE_DSP = 1,
  SE_MAKE_GUI = 2,
};

typedef int32_t (*SEGetModulePropertiesFn)(int32_t index, SEModuleInfo* info);
typedef void* (*SEMakeModuleFn)(int32_t index, int32_t type, SEHostCallback callback,
                                void* host_context);
