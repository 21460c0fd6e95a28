// The envelope module's stored envelopes in a readable JSON form: stages
// with level, time and shape name, start level, sustain and repeat nodes,
// active stages, AMP mode and level range. The module's own codec turns the
// form into the text the module stores and back, so the host and the module
// never disagree on what a text says.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/pin_table.h"

namespace modhost {

// Whether a library is the envelope module, by its identity name.
bool IsEnvelopeModule(const std::string& module_name);

// The module's eight stored envelope pins ("ES", declarations 0 to 7).
bool IsEnvelopePin(const std::string& module_name, const PinDeclaration& pin);

// Whether a pin value written in a patch is the readable envelope form.
bool IsReadableEnvelope(const nlohmann::json& value);

// The module's text for a readable envelope. Levels are volts and times the
// editor's "Stage Time" numbers (both ten times the stored values). Throws
// HostError naming the field that is wrong.
std::string EnvelopeTextOf(const nlohmann::json& envelope);

// The readable form of a text, if the text decodes to a playable envelope
// that encodes back to the very same bytes; otherwise false, and the text is
// kept as it is. Every number is written with the fewest digits that read
// back to the same stored value.
bool ReadableEnvelopeOf(const std::string& text, nlohmann::ordered_json* envelope);

// A stored level or time as the editor shows it (ten-fold), in the fewest
// digits that read back to the same stored value.
std::string ShownEnvelopeValue(float stored);

}  // namespace modhost
