// How an engine runs: the settings every module object is opened with, and
// the limits they are checked against.
#pragma once

#include <cstdint>

namespace modhost {

// What a run accepts, from a patch file or from code alike: every sample rate
// the modules are built for, and blocks from a single sample up.
constexpr float MIN_SAMPLE_RATE = 8000.0f;
constexpr float MAX_SAMPLE_RATE = 384000.0f;
constexpr int32_t MAX_BLOCK_SIZE = 65536;

// The host version modules are asked about unless told otherwise.
constexpr int32_t DEFAULT_HOST_VERSION = 200000;

struct EngineSettings {
  float sample_rate = 44100.0f;
  int32_t block_size = 256;
  int32_t host_version = DEFAULT_HOST_VERSION;
  // Observation logs cost memory on long renders; on by default.
  bool logging = true;
  // GUI objects are initialised with this flag (true: state comes from a stored patch).
  bool loaded_from_patch = false;
  // The sample clock of the first sample (modules see a 32-bit clock that
  // wraps; a run can start anywhere on it).
  int32_t start_clock = 0;
};

}  // namespace modhost
