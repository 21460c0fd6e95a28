// Patches as JSON files: modules, stored pin values, connections, voice
// groups, audio file inputs, a timeline and what to render (see
// docs/patch-format.md). Loading builds a Patch (and so its engine run);
// saving writes back every stored value so that a saved patch reloads to the
// same state.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "io/wav_file.h"
#include "patch/patch.h"

namespace modhost {

struct RenderSpec {
  int32_t samples = 0;                                       // how long to run
  std::vector<std::pair<std::string, std::string>> outputs;  // module, pin (one WAV channel each)
  std::string wav_path;  // as resolved against the patch folder; may be empty
  std::string wav_text;  // as written in the patch
  SampleFormat format = SampleFormat::Float32;
  double gain = 1.0;  // every output is multiplied by it on its way to the WAV file
};

struct AudioInput {
  std::string wav_text;  // as written in the patch
  std::string wav_path;  // resolved
  std::string module;
  std::string pin;
  int32_t channel = 0;
};

// What a patch file holds beyond the patch model: what to render, the audio
// files played into inputs, and the library names as written.
struct PatchFile {
  std::string description;  // one line: what the patch is for
  RenderSpec render;
  std::vector<AudioInput> inputs;
  std::map<std::string, std::string> library_texts;  // module -> library as written
};

struct PatchOptions {
  std::string source_name = "patch";      // file name in error messages
  std::string base_dir = ".";             // relative paths in the patch start here
  std::vector<std::string> library_dirs;  // further places to look for libraries
};

// Builds `patch` (settings, modules, values, connections, groups, inputs,
// timeline) from JSON text. Throws HostError: "<source>:<line>:<column>: ..."
// for malformed JSON, "<source>: <where>: ..." naming the module and pin of a
// semantic error.
PatchFile LoadPatch(Patch& patch, const std::string& text, const PatchOptions& options = {});
PatchFile LoadPatchFile(Patch& patch, const std::string& path,
                        std::vector<std::string> library_dirs = {});

// The patch as JSON text (two-space indented).
std::string SavePatch(const Patch& patch, const PatchFile& file);
void SavePatchFile(const Patch& patch, const PatchFile& file, const std::string& path);

}  // namespace modhost
