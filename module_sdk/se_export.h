// The two exports of a module library. In the deliverable's one source file:
//
//   SE_MODULE_EXPORTS(Module, GuiModule, FillInfo)
//
// where FillInfo(SEModuleInfo*) writes the identity fields.
#pragma once

#include <new>

#include "se_export_types.h"
#include "se_gui_base.h"
#include "se_module_base.h"

#if defined(_WIN32)
// C linkage and default visibility keep the exports under their plain names, so a host can look
// them up by name.
#define SE_EXPORT extern "C" __declspec(dllexport)
#else
#define SE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Only index 0 exists. new(nothrow) turns a failed allocation into a null return instead of an
// exception crossing the C boundary. The host receives the object's record rather than the object
// itself, so M and G must both provide Record().
template <class M, class G>
void* SEMakeModule(int32_t index, int32_t type, SEHostCallback callback, void* host_context) {
  if (index != 0) return nullptr;
  if (type == SE_MAKE_DSP) {
    M* module = new (std::nothrow) M(callback, host_context);
    return module ? static_cast<void*>(module->Record()) : nullptr;
  }
  if (type == SE_MAKE_GUI) {
    G* gui = new (std::nothrow) G(callback, host_context);
    return gui ? static_cast<void*>(gui->Record()) : nullptr;
  }
  return nullptr;
}

// getModuleProperties answers 1 only for index 0 with a non-null info, after FillInfo has written
// the identity; any other call answers 0 and leaves info untouched.
#define SE_MODULE_EXPORTS(ModuleClass, GuiClass, FillInfo)                           \
  SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {         \
    if (index != 0 || info == nullptr) return 0;                                     \
    FillInfo(info);                                                                  \
    return 1;                                                                        \
  }                                                                                  \
  SE_EXPORT void* makeModule(int32_t index, int32_t type, SEHostCallback callback,   \
                             void* host_context) {                                   \
    return SEMakeModule<ModuleClass, GuiClass>(index, type, callback, host_context); \
  }
