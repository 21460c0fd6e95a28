// The host's own reading of an envelope module's stored texts: the 131-byte
// record the envelope editor writes to each "ES" pin, decoded for display.
// Kept apart from the module's codec on purpose, so that `modhost gui`
// shows what the bytes say, not what the module believes they say.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace modhost {

struct EnvelopeView {
  static constexpr size_t TEXT_BYTES = 131;
  int32_t sustain = -1;  // node, -1 OFF
  int32_t repeat = -1;   // node, -1 OFF, 0 Start
  float start_level = 0.0f;
  float level[8] = {};  // level of node k+1
  float time[8] = {};   // duration of stage k+1
  int32_t shape[8] = {};
  int32_t active_stages = 0;
  int32_t amp_mode = 0;
  float min_level = 0.0f;
  float max_level = 0.0f;
};

// Five bytes of 7-bit groups, each stored plus one, least significant first.
uint32_t UnpackEnvelopeValue(const char* bytes);

// False for a text shorter than a record (an empty text of a new module);
// bytes past the record are ignored, as the modules ignore them.
bool DecodeEnvelopeView(const std::string& text, EnvelopeView* view);

// Whether a library is the envelope module, by its identity name.
bool IsEnvelopeModule(const std::string& module_name);

// One envelope, as the editor shows it (levels and times ten-fold), on
// indented lines; `shapes` names the curves by number where it can.
void PrintEnvelope(std::ostream& out, int32_t number, const std::string& text,
                   const std::vector<std::string>& shapes);

}  // namespace modhost
