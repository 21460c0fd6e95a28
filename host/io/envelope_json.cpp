/*
 * Converts the envelope module's stored text to and from a readable JSON object. Reading goes
 * field by field through small validators that throw HostError naming the field, fills an
 * EnvelopeData and hands it to EncodeEnvelope. Writing decodes the text, accepts it only if
 * Playable and if encoding it again gives the identical bytes, then prints each level and time
 * through ShownEnvelopeValue. Numbers pass the fixed tenfold scale between stored and shown values
 * in both directions.
 */
#include "io/envelope_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curve_shapes.h"
#include "engine/host_error.h"
#include "envelope_text.h"

namespace modhost {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Indexed by EnvelopeData::amp_mode: AmpOf returns the position of the matching name and
// ReadableEnvelopeOf writes AMP_NAMES[amp_mode], so the order here is the stored code.
constexpr const char* AMP_NAMES[] = {"OFF", "End", "Full"};
constexpr int32_t AMP_COUNT = 3;

// Stored levels and times are a tenth of what the editor shows.
constexpr double SHOWN_PER_STORED = 10.0;

// Divides in double, then rounds once to 32 bits; shown 5 gives stored 0.5f.
float StoredOf(double shown) { return static_cast<float>(shown / SHOWN_PER_STORED); }

// Compares bit patterns, so 0.0f and -0.0f differ and a zero keeps its sign through the round
// trip.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Tries precisions from the count of whole digits up to 17 and returns the first text whose value,
// scaled back and rounded to float, has the stored bits. Stored 0.1f is exactly
// 0.100000001490116..., times ten 1.00000001490116...; at one digit "%.1g" gives "1", and 1/10
// rounds back to 0.1f, so the result is "1" rather than the long expansion.
std::string ShownEnvelopeValue(float stored) {
  const double exact = static_cast<double>(stored) * SHOWN_PER_STORED;
  // At least the digits before the point, so that 10 is not written 1e+01.
  int whole = 1;
  for (double magnitude = std::fabs(exact); magnitude >= 10.0 && whole < 17; magnitude /= 10.0)
    ++whole;
  for (int digits = whole; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, exact);
    if (SameBits(StoredOf(std::strtod(text, nullptr)), stored)) return text;
  }
  // Reached only if no precision matched; 17 significant digits print the double product in full.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", exact);
  return text;
}

namespace {

// Parsed from the shortest text, so the JSON number carries the short form rather than the exact
// product of the float and ten.
double ShownOf(float stored) { return std::strtod(ShownEnvelopeValue(stored).c_str(), nullptr); }

[[noreturn]] void Fail(const std::string& field, const std::string& message) {
  throw HostError("envelope " + field + ": " + message);
}

double Number(const json& value, const std::string& field) {
  if (!value.is_number()) Fail(field, "must be a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) Fail(field, "must be finite");
  return number;
}

// A level or time as shown, stored as the module keeps it: a 32-bit float.
float Stored(const json& value, const std::string& field) {
  // A finite double can still overflow the float: shown 1e40 becomes 1e39, beyond the float range,
  // turns to infinity and is reported as too large.
  const float stored = StoredOf(Number(value, field));
  if (!std::isfinite(stored)) Fail(field, "is too large");
  return stored;
}

// The value must be integral and inside [low, high] before the cast, so 2.5 fails the floor test
// and the conversion cannot overflow.
int32_t Whole(const json& value, const std::string& field, int32_t low, int32_t high) {
  const double number = Number(value, field);
  if (number != std::floor(number) || number < low || number > high) {
    Fail(field,
         "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<int32_t>(number);
}

// A node: "OFF", a number, and for the repeat node also "Start" (node 0).
int32_t Node(const json& value, const std::string& field, int32_t low, int32_t high,
             bool start_named) {
  // Built up front so both the wrong-word and wrong-type messages list the allowed forms.
  const std::string words = start_named ? "\"OFF\", \"Start\" or a node " : "\"OFF\" or a node ";
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text == "OFF") return NODE_OFF;
    if (start_named && text == "Start") return REPEAT_START;
    Fail(field, "\"" + text + "\" is not " + words + range);
  }
  if (!value.is_number()) Fail(field, "must be " + words + range);
  return Whole(value, field, low, high);
}

int32_t ShapeOf(const json& value, const std::string& field) {
  std::string names;
  // Comma-separated list of every shape name, used only in error messages.
  for (int32_t s = 0; s < SHAPE_COUNT; ++s) names += (s ? "," : "") + std::string(ShapeName(s));
  if (!value.is_string()) Fail(field, "must be a shape name, one of " + names);
  const std::string text = value.get<std::string>();
  for (int32_t s = 0; s < SHAPE_COUNT; ++s) {
    if (text == ShapeName(s)) return s;
  }
  Fail(field, "\"" + text + "\" is not one of " + names);
}

// Anything other than one of the three names, a number included, fails with the same message.
int32_t AmpOf(const json& value) {
  if (value.is_string()) {
    for (int32_t m = 0; m < AMP_COUNT; ++m) {
      if (value.get<std::string>() == AMP_NAMES[m]) return m;
    }
  }
  Fail("\"amp_mode\"", "must be \"OFF\", \"End\" or \"Full\"");
}

// A key outside the list fails, so a misspelt field is reported rather than dropped.
void OnlyKeys(const json& object, const std::string& where,
              std::initializer_list<const char*> keys) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == key;
    if (!known) Fail(where, "unknown key \"" + it.key() + "\"");
  }
}

void ReadStages(const json& stages, EnvelopeData& d) {
  if (!stages.is_array() || stages.empty() || stages.size() > ENV_STAGES) {
    Fail("\"stages\"", "must be a list of 1 to 8 stages");
  }
  for (size_t k = 0; k < ENV_STAGES; ++k) {
    if (k >= stages.size()) {
      // Stages beyond the list keep the last level and take no time, as
      // the editor leaves the stages it does not play.
      d.level[k] = d.level[k - 1];
      d.time[k] = 0.0f;
      d.shape[k] = SHAPE_LINEAR;
      continue;
    }
    const json& stage = stages[k];
    const std::string where = "stage " + std::to_string(k + 1);
    if (!stage.is_object()) Fail(where, "must be an object with level, time and shape");
    OnlyKeys(stage, where, {"level", "time", "shape"});
    // Presence is checked first so a missing field gets its own message rather than the library's
    // out-of-range text.
    if (!stage.contains("level")) Fail(where, "missing \"level\"");
    if (!stage.contains("time")) Fail(where, "missing \"time\"");
    d.level[k] = Stored(stage.at("level"), where + " \"level\"");
    d.time[k] = Stored(stage.at("time"), where + " \"time\"");
    // Checked after scaling; a negative shown time stays negative when divided by ten.
    if (d.time[k] < 0.0f) Fail(where + " \"time\"", "must not be negative");
    d.shape[k] = static_cast<int16_t>(
        stage.contains("shape") ? ShapeOf(stage.at("shape"), where + " \"shape\"") : SHAPE_LINEAR);
  }
}

// amp_mode must be in range because ReadableEnvelopeOf indexes AMP_NAMES with it, and each shape
// because ShapeName is called on every stage.
bool Playable(const EnvelopeData& d) {
  if (d.active_stages < 1 || d.active_stages > ENV_STAGES) return false;
  if (d.sustain_node != NODE_OFF && (d.sustain_node < 1 || d.sustain_node >= ENV_STAGES))
    return false;
  if (d.repeat_node < NODE_OFF || d.repeat_node >= ENV_STAGES - 1) return false;
  if (d.amp_mode < 0 || d.amp_mode >= AMP_COUNT) return false;
  if (!std::isfinite(d.start_level) || !std::isfinite(d.min_level) || !std::isfinite(d.max_level))
    return false;
  for (int32_t k = 0; k < ENV_STAGES; ++k) {
    if (!std::isfinite(d.level[k]) || !std::isfinite(d.time[k]) || d.time[k] < 0.0f) return false;
    if (d.shape[k] < 0 || d.shape[k] >= SHAPE_COUNT) return false;
  }
  return true;
}

// Inverse of Node: for the repeat node REPEAT_START is written as "Start"; for sustain
// (start_named false) the same number stays a number.
ordered_json NodeJson(int32_t node, bool start_named) {
  if (node == NODE_OFF) return "OFF";
  if (node == REPEAT_START && start_named) return "Start";
  return node;
}

}  // namespace

// Compares against one fixed identity name; every other library keeps plain pin values.
bool IsEnvelopeModule(const std::string& module_name) {
  return module_name == "QV_GUI_EnvelopeV2_8_x8";
}

// Only text pins with declarations 0 to ENV_COUNT - 1 of that module take the readable form.
bool IsEnvelopePin(const std::string& module_name, const PinDeclaration& pin) {
  return IsEnvelopeModule(module_name) && pin.declaration >= 0 && pin.declaration < ENV_COUNT &&
         pin.datatype == DT_TEXT;
}

// Only an object with "stages" counts, so a {"bytes": ...} object is left to the hex path.
bool IsReadableEnvelope(const json& value) { return value.is_object() && value.contains("stages"); }

// Stages are read first so active_stages can default to the length of the list. Missing fields
// default to start and min level 0, max level stored 1 (shown 10), sustain and repeat OFF and AMP
// mode OFF.
std::string EnvelopeTextOf(const json& e) {
  if (!e.is_object()) Fail("", "must be an object");
  OnlyKeys(e, "",
           {"start_level", "stages", "active_stages", "sustain", "repeat", "amp_mode", "min_level",
            "max_level"});
  EnvelopeData d{};
  if (!e.contains("stages")) Fail("", "missing \"stages\"");
  ReadStages(e.at("stages"), d);
  d.start_level = e.contains("start_level") ? Stored(e.at("start_level"), "\"start_level\"") : 0.0f;
  d.active_stages = e.contains("active_stages")
                        ? Whole(e.at("active_stages"), "\"active_stages\"", 1, ENV_STAGES)
                        : static_cast<int32_t>(e.at("stages").size());
  d.sustain_node = e.contains("sustain")
                       ? Node(e.at("sustain"), "\"sustain\"", 1, ENV_STAGES - 1, false)
                       : NODE_OFF;
  d.repeat_node = e.contains("repeat")
                      ? Node(e.at("repeat"), "\"repeat\"", REPEAT_START, ENV_STAGES - 2, true)
                      : NODE_OFF;
  d.amp_mode = e.contains("amp_mode") ? AmpOf(e.at("amp_mode")) : 0;
  d.min_level = e.contains("min_level") ? Stored(e.at("min_level"), "\"min_level\"") : 0.0f;
  d.max_level = e.contains("max_level") ? Stored(e.at("max_level"), "\"max_level\"") : 1.0f;
  return EncodeEnvelope(d).c_str();
}

bool ReadableEnvelopeOf(const std::string& text, ordered_json* envelope) {
  // A text of any other length is kept as it is without decoding.
  if (text.size() != static_cast<size_t>(EnvelopeText::SIZE)) return false;
  EnvelopeData d{};
  if (!DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, d) || !Playable(d)) return false;
  // Requires the exact bytes back; otherwise saving the readable form and loading it again would
  // change what the module stores.
  if (text != EncodeEnvelope(d).c_str()) return false;
  ordered_json e;
  e["start_level"] = ShownOf(d.start_level);
  ordered_json stages = ordered_json::array();
  // All ENV_STAGES stages are written, including those past active_stages, so loading the result
  // restores them exactly instead of filling them with the last level.
  for (int32_t k = 0; k < ENV_STAGES; ++k) {
    stages.push_back({{"level", ShownOf(d.level[k])},
                      {"time", ShownOf(d.time[k])},
                      {"shape", ShapeName(d.shape[k])}});
  }
  e["stages"] = stages;
  e["active_stages"] = d.active_stages;
  e["sustain"] = NodeJson(d.sustain_node, false);
  e["repeat"] = NodeJson(d.repeat_node, true);
  e["amp_mode"] = AMP_NAMES[d.amp_mode];
  e["min_level"] = ShownOf(d.min_level);
  e["max_level"] = ShownOf(d.max_level);
  *envelope = e;
  return true;
}

}  // namespace modhost
