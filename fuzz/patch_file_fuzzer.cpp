// Patch files from anywhere: any text is either refused with a HostError
// naming the place, or loaded; a loaded patch saves to a text that loads
// again and saves the same, and runs a few blocks.
//
// Libraries and audio files are only ever looked up by bare name in the
// build tree, so an input cannot make the fuzzer load or read an arbitrary
// file of the machine; inputs that name any other path are skipped.
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/host_error.h"
#include "io/patch_file.h"
#include "patch/patch.h"

namespace {

using nlohmann::json;

const char* const MODULE_LIBRARIES[] = {ACTIVE_SWITCH_LIB, SVF_CASCADE_LIB, WAVETABLE_GEN_LIB,
                                        STANDARD_OSC_LIB, ENVELOPE_EDITOR_LIB};

bool BareName(const json& value) {
  if (!value.is_string()) return true;
  const std::string name = value.get<std::string>();
  return name.find_first_of("/\\:") == std::string::npos;
}

// True when every library and audio file the patch names is a bare name.
bool OnlyBareNames(const std::string& text) {
  const json root = json::parse(text, nullptr, false, true);
  if (root.is_discarded() || !root.is_object()) return true;
  for (const char* list : {"modules", "inputs"}) {
    auto it = root.find(list);
    if (it == root.end() || !it->is_array()) continue;
    for (const json& entry : *it) {
      if (!entry.is_object()) continue;
      auto named = entry.find(list[0] == 'm' ? "library" : "wav");
      if (named != entry.end() && !BareName(*named)) return false;
    }
  }
  return true;
}

modhost::PatchOptions Options() {
  modhost::PatchOptions options;
  options.source_name = "fuzz";
  options.base_dir = MODULE_TREE;
  options.library_dirs = {MODULE_TREE};
  return options;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Held open for the whole run: the libraries keep their process-wide
  // tables between inputs, as they do in a host that loads many patches.
  for (const char* library : MODULE_LIBRARIES)
    if (!dlopen(library, RTLD_NOW | RTLD_LOCAL)) Fail("cannot load", library);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!OnlyBareNames(text)) return -1;
  try {
    modhost::Patch patch;
    modhost::PatchFile file;
    try {
      file = modhost::LoadPatch(patch, text, Options());
    } catch (const modhost::HostError&) {
      return 0;  // refused, as it should be
    }
    const std::string saved = modhost::SavePatch(patch, file);
    try {
      modhost::Patch again;
      const modhost::PatchFile file_again = modhost::LoadPatch(again, saved, Options());
      const std::string resaved = modhost::SavePatch(again, file_again);
      if (resaved != saved) Fail("a saved patch saves differently", saved + "\n---\n" + resaved);
    } catch (const modhost::HostError& e) {
      Fail("a saved patch is refused", std::string(e.what()) + "\n" + saved);
    }
    try {
      modhost::Engine& run = patch.Live();
      run.SetLogging(false);
      run.Start();
      run.Run(std::min(file.render.samples, std::min(4 * run.BlockSize(), 2048)));
    } catch (const modhost::HostError&) {
      // A patch may still fail when it starts; it must not crash.
    }
  } catch (const std::exception& e) {
    Fail("not a HostError", e.what());
  }
  return 0;
}
