/*
 * Wraps one handle from the platform loader. Open loads a library by path and keeps the handle,
 * Symbol looks exports up in it, and the destructor releases it. NativePath turns a path into the
 * form LoadLibraryA takes, and Exists uses it to test whether the file can be read before any load
 * is tried. The handle stays null until Open succeeds, so Symbol returns null and the destructor
 * does nothing.
 */
#include "engine/dynamic_library.h"

#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace modhost {

DynamicLibrary::~DynamicLibrary() {
  // A default-constructed object, or one whose Open failed, holds no handle and frees nothing.
  if (!m_handle) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(m_handle));
#else
  dlclose(m_handle);
#endif
}

std::string DynamicLibrary::NativePath(const std::string& path) {
#if defined(_WIN32)
  std::string native = path;
  // For example "/opt/mods/a.dll" becomes "Z:\opt\mods\a.dll"; a relative path only has its
  // slashes turned.
  if (!native.empty() && native[0] == '/') native = "Z:" + native;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native;
#else
  return path;
#endif
}

bool DynamicLibrary::Exists(const std::string& path) {
  return std::ifstream(NativePath(path), std::ios::binary).good();
}

bool DynamicLibrary::Open(const std::string& path, std::string* error) {
#if defined(_WIN32)
  // No message boxes for a missing dependency: the error is reported here.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE handle = LoadLibraryA(NativePath(path).c_str());
  // The previous error mode is restored at once, so the suppression covers only this one load.
  SetErrorMode(old_mode);
  if (!handle) {
    if (error) *error = "cannot load (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  m_handle = handle;
#else
  // RTLD_NOW resolves every undefined symbol at load, so a missing dependency fails here with a
  // dlerror reason rather than at the first call; RTLD_LOCAL keeps the library's symbols from
  // resolving libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    if (error) *error = reason ? reason : "cannot load";
    return false;
  }
  m_handle = handle;
#endif
  return true;
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (!m_handle) return nullptr;
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
  return dlsym(m_handle, name);
#endif
}

}  // namespace modhost
