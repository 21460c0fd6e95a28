/*
 * Reads a JSON patch into a Patch and its Engine, and writes a Patch back in the same schema.
 * LoadPatch parses with comments allowed, then loads the sections in a fixed order: settings
 * first, because timeline times and render durations become samples at the loaded rate, then
 * modules, because connections, groups, inputs, timeline and render name them. Each entry runs
 * inside Context::At, which prefixes any error with the source and the entry's place. PatchFile
 * keeps what the Patch does not: the description, library and wav texts as written, and the render
 * spec.
 */
#include "io/patch_file.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/host_error.h"
#include "io/envelope_json.h"
#include "io/library_search.h"
#include "io/paths.h"

namespace modhost {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Semantic errors name where in the patch they are.
class Context {
 public:
  explicit Context(std::string source) : m_source(std::move(source)) {}
  // Every message takes the form "source: where: message".
  [[noreturn]] void Fail(const std::string& where, const std::string& message) const {
    throw HostError(m_source + ": " + where + ": " + message);
  }
  template <class F>
  void At(const std::string& where, F&& body) const {
    try {
      body();
    } catch (const HostError& e) {
      Fail(where, e.what());
    } catch (const json::exception& e) {
      Fail(where, e.what());
    }
  }

 private:
  std::string m_source;
};

// A non-object is reported as missing the key, so a list or number where an entry is expected
// gives the same message.
const json& Need(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) {
    throw HostError(std::string("missing \"") + key + "\"");
  }
  return object.at(key);
}

std::string NeedString(const json& object, const char* key) {
  const json& value = Need(object, key);
  if (!value.is_string()) throw HostError(std::string("\"") + key + "\" must be a text");
  return value.get<std::string>();
}

double NeedNumber(const json& value, const char* what) {
  if (!value.is_number()) throw HostError(std::string(what) + " must be a number");
  return value.get<double>();
}

// low and high are doubles so callers can pass 2147483647.0; the value must be integral and in
// range before the cast, so 1.5, or -1 with low 0, fails.
int32_t NeedInt(const json& value, const char* what, double low, double high) {
  const double number = NeedNumber(value, what);
  if (number != std::floor(number) || number < low || number > high) {
    std::ostringstream range;
    range << what << " must be a whole number from " << low << " to " << high;
    throw HostError(range.str());
  }
  return static_cast<int32_t>(number);
}

// True when the text is well-formed UTF-8, which is all a JSON string holds.
bool IsUtf8(const std::string& text) {
  // Decodes each sequence by its lead byte (one to four bytes), requires each continuation byte to
  // be 10xxxxxx, and refuses overlong forms, values above U+10FFFF and surrogates.
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t code = lead;
    if (lead < 0x80) {
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence that would run past the end of the text is refused.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Smallest value each length may encode: C0 80 decodes to 0, below 0x80 for two bytes, and is
    // refused as overlong.
    static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// Texts that are not UTF-8 (an envelope text packs bytes above 0x7F) are
// stored as {"bytes": "<hex>"} so that they survive the patch file exactly.
json BytesOf(const std::string& text) {
  // Two lowercase hex digits per byte, high nibble first: byte 0xE9 becomes "e9".
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(text.size() * 2);
  for (unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 0xF];
  }
  return json{{"bytes", hex}};
}

std::string TextOfBytes(const json& value) {
  // ValueOf has already checked that the key exists.
  const json& bytes = value.at("bytes");
  if (!bytes.is_string()) throw HostError("\"bytes\" must be a text of hex digits");
  const std::string hex = bytes.get<std::string>();
  // Both cases of hex digit are accepted, though BytesOf writes lower case.
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Odd length is refused before the loop reads hex[i + 1].
  if (hex.size() % 2 != 0) throw HostError("\"bytes\" must hold an even number of hex digits");
  std::string text;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = nibble(hex[i]);
    const int low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) throw HostError("\"bytes\" must be a text of hex digits");
    text += static_cast<char>(high * 16 + low);
  }
  return text;
}

// Booleans become 1 or 0 and all numbers are stored as doubles; any object other than exactly
// {"bytes": ...} is refused, so readable envelopes must be caught by ValueFor first.
PinValue ValueOf(const json& value) {
  if (value.is_string()) return PinValue(value.get<std::string>());
  if (value.is_object() && value.size() == 1 && value.contains("bytes")) {
    return PinValue(TextOfBytes(value));
  }
  if (value.is_boolean()) return PinValue(value.get<bool>() ? 1 : 0);
  if (value.is_number()) return PinValue(value.get<double>());
  throw HostError("a pin value must be a number, a text or {\"bytes\": hex}");
}

// A value for a pin of a placed module: the envelope module's stored
// envelopes may be written in their readable form.
PinValue ValueFor(const Patch& patch, const std::string& module, const PinRef& pin,
                  const json& value) {
  // Plain values convert without the module's pin table; only the envelope form looks the pin up.
  if (!IsReadableEnvelope(value)) return ValueOf(value);
  const PinDeclaration& declaration = patch.Pin(module, pin);
  // The pin is looked up first, so an unknown pin reports that error; a known pin of another kind
  // refuses the envelope form.
  if (!IsEnvelopePin(patch.Live().Identity(module).name, declaration)) {
    throw HostError("module " + module + " pin \"" + declaration.name +
                    "\" does not hold an envelope");
  }
  return PinValue(EnvelopeTextOf(value));
}

json JsonOf(const PinValue& value) {
  // Whole numbers with magnitude below 2^31 are written as integers: 3.0 is saved as 3, while 0.5
  // and 3e9 stay doubles; loading either gives back the same double.
  if (value.is_text) return IsUtf8(value.text) ? json(value.text) : BytesOf(value.text);
  if (value.number == std::floor(value.number) && std::fabs(value.number) < 2147483648.0) {
    return json(static_cast<int64_t>(value.number));
  }
  return json(value.number);
}

// A stored envelope in its readable form where it decodes to a playable one.
ordered_json JsonFor(const Patch& patch, const std::string& module, int32_t declaration,
                     const PinValue& value) {
  ordered_json envelope;
  // Otherwise JsonOf writes the text as a string or as hex bytes.
  if (value.is_text &&
      IsEnvelopePin(patch.Live().Identity(module).name, patch.PinTable(module)[declaration]) &&
      ReadableEnvelopeOf(value.text, &envelope)) {
    return envelope;
  }
  return JsonOf(value);
}

// A pin reference: "module.pin" or ["module", "pin" or index].
std::pair<std::string, PinRef> PinOf(const json& value) {
  // Splits at the first dot, so "osc.out.l" names pin "out.l" of module "osc"; a dot at either end
  // is refused.
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
      throw HostError("pin \"" + text + "\" must be written \"module.pin\"");
    }
    return {text.substr(0, dot), PinRef(text.substr(dot + 1))};
  }
  // Array form: the pin as a name or an integer index; anything else falls through to the error.
  if (value.is_array() && value.size() == 2 && value[0].is_string()) {
    if (value[1].is_string())
      return {value[0].get<std::string>(), PinRef(value[1].get<std::string>())};
    if (value[1].is_number_integer())
      return {value[0].get<std::string>(), PinRef(value[1].get<int>())};
  }
  throw HostError("a pin is \"module.pin\" or [\"module\", \"pin\"]");
}

int32_t ClockOf(const json& entry, float sample_rate) {
  // "sample" is used as given and wins when both keys are present. "time" is seconds rounded to
  // the nearest sample: 0.5 s at 44100 Hz is clock 22050; a clock past 2147483647 is refused.
  if (entry.contains("sample")) {
    return NeedInt(entry.at("sample"), "\"sample\"", 0, 2147483647.0);
  }
  if (entry.contains("time")) {
    const double seconds = NeedNumber(entry.at("time"), "\"time\"");
    if (seconds < 0 || !std::isfinite(seconds)) throw HostError("\"time\" must not be negative");
    const double clock = std::round(seconds * sample_rate);
    if (clock > 2147483647.0) throw HostError("\"time\" is too late");
    return static_cast<int32_t>(clock);
  }
  throw HostError("a timeline entry needs \"time\" (seconds) or \"sample\"");
}

SampleFormat FormatOf(const std::string& text) {
  // Each format has a long and a short name.
  if (text == "float32" || text == "float") return SampleFormat::Float32;
  if (text == "pcm24" || text == "24") return SampleFormat::Pcm24;
  if (text == "pcm16" || text == "16") return SampleFormat::Pcm16;
  throw HostError("format \"" + text + "\" is not one of float32, pcm24, pcm16");
}

void LoadSettings(Engine& run, const json& root, const Context& context) {
  // Each key has its own At so the error names it; a missing key leaves the engine's value.
  context.At("sample_rate", [&] {
    if (!root.contains("sample_rate")) return;
    run.SetSampleRate(static_cast<float>(NeedNumber(root.at("sample_rate"), "\"sample_rate\"")));
  });
  context.At("block_size", [&] {
    if (root.contains("block_size")) {
      run.SetBlockSize(NeedInt(root.at("block_size"), "\"block_size\"", 1, MAX_BLOCK_SIZE));
    }
  });
  context.At("host_version", [&] {
    if (root.contains("host_version")) {
      run.SetHostVersion(NeedInt(root.at("host_version"), "\"host_version\"", 1, 2147483647.0));
    }
  });
}

void LoadModules(Patch& patch, const json& root, const PatchOptions& options, PatchFile& file,
                 const Context& context) {
  // A missing section defaults to an empty list, as in each of the Load functions.
  const json& modules = root.value("modules", json::array());
  if (!modules.is_array()) context.Fail("modules", "must be a list");
  for (size_t k = 0; k < modules.size(); ++k) {
    const json& module = modules[k];
    std::string name;
    // name is filled inside the lambda and used after it; At rethrows on failure, so the pins loop
    // only runs for a module that was added.
    context.At("modules[" + std::to_string(k) + "]", [&] {
      name = NeedString(module, "name");
      const std::string library = NeedString(module, "library");
      patch.AddModule(ResolveLibrary(library, options.base_dir, options.library_dirs), name);
      // The library text as written is kept so saving writes it back rather than the resolved
      // path.
      file.library_texts[name] = library;
      if (module.contains("repeat")) {
        patch.SetRepeatCount(name, NeedInt(module.at("repeat"), "\"repeat\"", 0, 256));
      }
    });
    // Pins are set after AddModule because ValueFor and Set look the pin up in the module's table.
    const json& pins = module.value("pins", json::object());
    if (!pins.is_object()) context.Fail("module " + name, "\"pins\" must be an object");
    for (auto it = pins.begin(); it != pins.end(); ++it) {
      context.At("modules[" + std::to_string(k) + "] pin \"" + it.key() + "\"", [&] {
        const PinRef pin(it.key());
        patch.Set(name, pin, ValueFor(patch, name, pin, it.value()));
      });
    }
  }
}

void LoadConnections(Patch& patch, const json& root, const Context& context) {
  const json& connections = root.value("connections", json::array());
  if (!connections.is_array()) context.Fail("connections", "must be a list");
  for (size_t k = 0; k < connections.size(); ++k) {
    context.At("connections[" + std::to_string(k) + "]", [&] {
      // Both ends are resolved before Connect, so an entry with a bad "to" changes nothing.
      const auto from = PinOf(Need(connections[k], "from"));
      const auto to = PinOf(Need(connections[k], "to"));
      patch.Connect(from.first, from.second, to.first, to.second);
    });
  }
}

void LoadGroups(Patch& patch, const json& root, const Context& context) {
  const json& groups = root.value("groups", json::array());
  if (!groups.is_array()) context.Fail("groups", "must be a list");
  for (size_t k = 0; k < groups.size(); ++k) {
    context.At("groups[" + std::to_string(k) + "]", [&] {
      const json& entry = groups[k];
      VoiceGroup group;
      group.name = NeedString(entry, "name");
      group.voices = NeedInt(Need(entry, "voices"), "\"voices\"", 1, 128);
      // Each module entry must be a string; get throws otherwise, and At turns that into a
      // positioned error.
      for (const auto& module : Need(entry, "modules"))
        group.modules.push_back(module.get<std::string>());
      if (entry.contains("gate")) {
        const auto gate = PinOf(entry.at("gate"));
        group.gate_module = gate.first;
        group.gate_pin = gate.second;
      }
      if (entry.contains("note_reset")) {
        // A given list replaces both flags: an empty list turns both resets off, ["event"] turns
        // on only the event reset.
        group.note_event_reset = false;
        group.note_module_reset = false;
        for (const auto& kind : entry.at("note_reset")) {
          const std::string text = kind.get<std::string>();
          if (text == "event") {
            group.note_event_reset = true;
          } else if (text == "module") {
            group.note_module_reset = true;
          } else {
            throw HostError("note_reset entries are \"event\" or \"module\", not \"" + text + "\"");
          }
        }
      }
      patch.AddVoiceGroup(group);
    });
  }
}

void LoadInputs(Engine& run, const json& root, const PatchOptions& options, PatchFile& file,
                const Context& context) {
  const json& inputs = root.value("inputs", json::array());
  if (!inputs.is_array()) context.Fail("inputs", "must be a list");
  for (size_t k = 0; k < inputs.size(); ++k) {
    context.At("inputs[" + std::to_string(k) + "]", [&] {
      AudioInput input;
      input.wav_text = NeedString(inputs[k], "wav");
      input.wav_path = JoinPath(options.base_dir, input.wav_text);
      const auto to = PinOf(Need(inputs[k], "to"));
      input.module = to.first;
      // The engine's declared name is kept, so saving writes it even when the patch gave the pin
      // by index.
      input.pin = run.Pin(to.first, to.second).name;
      input.channel = inputs[k].contains("channel")
                          ? NeedInt(inputs[k].at("channel"), "\"channel\"", 0, 255)
                          : 0;
      // The whole file is read and one channel copied out; for a stereo file and channel 1 the
      // samples come from interleaved positions 1, 3, 5 and so on.
      const WavData wav = ReadWav(input.wav_path);
      if (input.channel >= wav.channels) {
        throw HostError(input.wav_text + " has no channel " + std::to_string(input.channel));
      }
      std::vector<float> samples(wav.frames);
      for (size_t f = 0; f < wav.frames; ++f) {
        samples[f] = wav.samples[f * static_cast<size_t>(wav.channels) + input.channel];
      }
      run.SetAudioSource(to.first, to.second, std::move(samples));
      file.inputs.push_back(input);
    });
  }
}

void LoadTimeline(Patch& patch, const json& root, const Context& context) {
  const json& timeline = root.value("timeline", json::array());
  if (!timeline.is_array()) context.Fail("timeline", "must be a list");
  for (size_t k = 0; k < timeline.size(); ++k) {
    context.At("timeline[" + std::to_string(k) + "]", [&] {
      const json& item = timeline[k];
      // Uses the sample rate LoadSettings set, which is why settings load first.
      const int32_t clock = ClockOf(item, patch.Live().SampleRate());
      // -1 means every voice for set, set_gui and reset.
      int32_t voice = -1;
      if (item.contains("voice")) voice = NeedInt(item.at("voice"), "\"voice\"", 0, 127);
      if (item.contains("set") || item.contains("set_gui")) {
        // When both keys are present, set_gui is used.
        const bool gui = item.contains("set_gui");
        const auto pin = PinOf(item.at(gui ? "set_gui" : "set"));
        const PinValue value = ValueFor(patch, pin.first, pin.second, Need(item, "value"));
        if (gui) {
          patch.SetGuiAt(clock, pin.first, pin.second, value, voice);
        } else {
          patch.SetAt(clock, pin.first, pin.second, value, voice);
        }
      } else if (item.contains("gate")) {
        const std::string state = item.at("gate").get<std::string>();
        if (state != "on" && state != "off") throw HostError("\"gate\" is \"on\" or \"off\"");
        const std::string group = NeedString(item, "group");
        const double volts =
            item.contains("volts") ? NeedNumber(item.at("volts"), "\"volts\"") : 10.0;
        // A gate without a voice goes to voice 0, and its level defaults to 10 volts.
        patch.GateAt(clock, group, voice < 0 ? 0 : voice, state == "on", volts);
      } else if (item.contains("reset")) {
        const std::string module = item.at("reset").get<std::string>();
        // kind defaults to both and index to 0.
        const std::string kind = item.value("kind", std::string("both"));
        ResetKind reset = ResetKind::Both;
        if (kind == "module") {
          reset = ResetKind::Module;
        } else if (kind == "event") {
          reset = ResetKind::Event;
        } else if (kind != "both") {
          throw HostError("reset \"kind\" is module, event or both");
        }
        const int32_t index =
            item.contains("index") ? NeedInt(item.at("index"), "\"index\"", 0, 2147483647.0) : 0;
        patch.ResetAt(clock, module, reset, index, voice);
      } else {
        throw HostError("a timeline entry is one of set, set_gui, gate, reset");
      }
    });
  }
}

void LoadRender(Engine& run, const json& root, const PatchOptions& options, PatchFile& file,
                const Context& context) {
  const json& render = root.value("render", json::object());
  context.At("render", [&] {
    if (!render.is_object()) throw HostError("must be an object");
    RenderSpec& spec = file.render;
    if (render.contains("samples")) {
      // Capped one maximum block below the int32 limit, so the sample count plus a block stays
      // within int32.
      spec.samples = NeedInt(render.at("samples"), "\"samples\"", 0, 2147483647.0 - MAX_BLOCK_SIZE);
    } else {
      // Without "samples", duration is seconds and defaults to 1: 44100 samples at the default
      // rate.
      const double seconds =
          render.contains("duration") ? NeedNumber(render.at("duration"), "\"duration\"") : 1.0;
      // Written negated so NaN is refused as well.
      if (!(seconds >= 0.0)) throw HostError("\"duration\" must not be negative");
      const double samples = std::round(seconds * run.SampleRate());
      if (samples > 2147483647.0 - MAX_BLOCK_SIZE) throw HostError("\"duration\" is too long");
      spec.samples = static_cast<int32_t>(samples);
    }
    // Each output is recorded in the engine and kept by declared name for saving.
    for (const auto& output : render.value("outputs", json::array())) {
      const auto pin = PinOf(output);
      const PinDeclaration& declaration = run.Pin(pin.first, pin.second);
      run.Record(pin.first, pin.second);
      spec.outputs.emplace_back(pin.first, declaration.name);
    }
    if (render.contains("wav")) {
      spec.wav_text = NeedString(render, "wav");
      spec.wav_path = JoinPath(options.base_dir, spec.wav_text);
    }
    if (render.contains("format")) spec.format = FormatOf(NeedString(render, "format"));
    if (render.contains("gain")) {
      spec.gain = NeedNumber(render.at("gain"), "\"gain\"");
      if (!std::isfinite(spec.gain)) throw HostError("\"gain\" must be finite");
    }
  });
}

std::string PinKey(const std::vector<PinDeclaration>& table, const PinDeclaration& pin) {
  // A pin is keyed by its name only when no other pin in the table shares it and it is neither
  // empty nor begins with '#'; otherwise by "#" and its declaration, so two pins named "In" at
  // declarations 2 and 3 become "#2" and "#3".
  int named = 0;
  for (const auto& other : table) named += other.name == pin.name ? 1 : 0;
  return named == 1 && !pin.name.empty() && pin.name[0] != '#'
             ? pin.name
             : "#" + std::to_string(pin.declaration);
}

ordered_json PinJson(const Patch& patch, const std::string& module, int32_t declaration) {
  const auto& table = patch.PinTable(module);
  // A pin reference in the array form [module, key].
  return ordered_json::array({module, PinKey(table, table[declaration])});
}

}  // namespace

PatchFile LoadPatch(Patch& patch, const std::string& text, const PatchOptions& options) {
  json root;
  try {
    // The third argument keeps parse failures as exceptions; the last lets the patch contain
    // comments.
    root = json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    // The position as line and column, counted from the byte offset.
    size_t line = 1;
    size_t column = 1;
    // e.byte counts from 1 and the characters before it are scanned: in "{\nx" an error at 'x'
    // (byte 3) scans two characters and reports 2:1.
    const size_t end = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
    for (size_t k = 0; k < end; ++k) {
      if (text[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    // Keeps only the part after the last ": ", dropping the library's own prefix and position.
    const size_t colon = reason.rfind(": ");
    if (colon != std::string::npos) reason = reason.substr(colon + 2);
    throw HostError(options.source_name + ":" + std::to_string(line) + ":" +
                    std::to_string(column) + ": malformed JSON: " + reason);
  } catch (const json::exception& e) {
    // A number too large for a double (1e999): the parser gives no position.
    std::string reason = e.what();
    const size_t bracket = reason.find("] ");
    // Drops the bracketed exception id in front of the message.
    if (bracket != std::string::npos) reason = reason.substr(bracket + 2);
    throw HostError(options.source_name + ": malformed JSON: " + reason);
  }
  const Context context(options.source_name);
  if (!root.is_object()) context.Fail("top level", "a patch is a JSON object");
  PatchFile file;
  context.At("description", [&] {
    if (root.contains("description")) file.description = NeedString(root, "description");
  });
  Engine& run = patch.Live();
  LoadSettings(run, root, context);
  LoadModules(patch, root, options, file, context);
  LoadConnections(patch, root, context);
  LoadGroups(patch, root, context);
  LoadInputs(run, root, options, file, context);
  LoadTimeline(patch, root, context);
  LoadRender(run, root, options, file, context);
  // Set only once every section has loaded; a throw leaves the flag as it was.
  run.SetLoadedFromPatch(true);
  return file;
}

PatchFile LoadPatchFile(Patch& patch, const std::string& path,
                        std::vector<std::string> library_dirs) {
  // Read in binary so the text reaches the parser byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("cannot read patch " + path);
  std::ostringstream text;
  text << in.rdbuf();
  PatchOptions options;
  options.source_name = path;
  // Relative library and wav names resolve from the patch's own folder.
  options.base_dir = DirOf(path);
  options.library_dirs = std::move(library_dirs);
  return LoadPatch(patch, text.str(), options);
}

std::string SavePatch(const Patch& patch, const PatchFile& file) {
  const Engine& run = patch.Live();
  ordered_json root;
  // Lists are written even when empty; only description, wav and gain are left out at their empty
  // or default values.
  if (!file.description.empty()) root["description"] = file.description;
  root["sample_rate"] = run.SampleRate();
  root["block_size"] = run.BlockSize();
  root["host_version"] = run.HostVersion();

  ordered_json modules = ordered_json::array();
  for (const auto& name : patch.ModuleNames()) {
    ordered_json module;
    module["name"] = name;
    auto library = file.library_texts.find(name);
    // A module added from code has no written text and gets its resolved path.
    module["library"] =
        library != file.library_texts.end() ? library->second : patch.LibraryPath(name);
    // repeat is only written when above zero.
    if (patch.RepeatCount(name) > 0) module["repeat"] = patch.RepeatCount(name);
    ordered_json pins = ordered_json::object();
    const auto& table = patch.PinTable(name);
    for (const auto& pin : table) {
      // Only pins that hold a stored value are written.
      if (!patch.StoresValue(name, pin)) continue;
      pins[PinKey(table, pin)] =
          JsonFor(patch, name, pin.declaration, patch.StoredValue(name, pin.declaration));
    }
    module["pins"] = pins;
    modules.push_back(module);
  }
  root["modules"] = modules;

  ordered_json connections = ordered_json::array();
  for (const auto& connection : patch.Connections()) {
    connections.push_back({{"from", PinJson(patch, connection.from_module, connection.from_pin)},
                           {"to", PinJson(patch, connection.to_module, connection.to_pin)}});
  }
  root["connections"] = connections;

  ordered_json groups = ordered_json::array();
  for (const auto& group : patch.VoiceGroups()) {
    ordered_json entry;
    entry["name"] = group.name;
    entry["voices"] = group.voices;
    entry["modules"] = group.modules;
    if (!group.gate_module.empty()) {
      entry["gate"] = PinJson(patch, group.gate_module,
                              patch.Pin(group.gate_module, group.gate_pin).declaration);
    }
    // Always written, an empty list when both are off, so loading restores both flags rather than
    // the group's defaults.
    ordered_json resets = ordered_json::array();
    if (group.note_event_reset) resets.push_back("event");
    if (group.note_module_reset) resets.push_back("module");
    entry["note_reset"] = resets;
    groups.push_back(entry);
  }
  root["groups"] = groups;

  ordered_json inputs = ordered_json::array();
  for (const auto& input : file.inputs) {
    inputs.push_back({{"wav", input.wav_text},
                      {"to", ordered_json::array({input.module, input.pin})},
                      {"channel", input.channel}});
  }
  root["inputs"] = inputs;

  ordered_json timeline = ordered_json::array();
  for (const auto& entry : patch.Timeline()) {
    const TimedEvent& event = entry.event;
    ordered_json item;
    // Always by sample, so reloading does no rounding through seconds.
    item["sample"] = event.clock;
    switch (event.kind) {
      case TimedEvent::Kind::Set:
      case TimedEvent::Kind::SetGui:
        item[event.kind == TimedEvent::Kind::Set ? "set" : "set_gui"] =
            PinJson(patch, entry.module, event.pin);
        item["value"] = JsonFor(patch, entry.module, event.pin, entry.value);
        if (event.voice >= 0) item["voice"] = event.voice;
        break;
      case TimedEvent::Kind::Gate:
        item["gate"] = event.on ? "on" : "off";
        // The gate's voice is always written, and its level as volts.
        item["group"] = entry.group;
        item["voice"] = event.voice;
        item["volts"] = entry.value.number;
        break;
      case TimedEvent::Kind::Reset:
        item["reset"] = entry.module;
        item["kind"] = event.reset == ResetKind::Module  ? "module"
                       : event.reset == ResetKind::Event ? "event"
                                                         : "both";
        item["index"] = event.reset_index;
        if (event.voice >= 0) item["voice"] = event.voice;
        break;
    }
    timeline.push_back(item);
  }
  root["timeline"] = timeline;

  ordered_json render;
  render["samples"] = file.render.samples;
  ordered_json outputs = ordered_json::array();
  for (const auto& [module, pin] : file.render.outputs) {
    outputs.push_back(PinJson(patch, module, patch.Pin(module, pin).declaration));
  }
  render["outputs"] = outputs;
  if (!file.render.wav_text.empty()) render["wav"] = file.render.wav_text;
  render["format"] = SampleFormatName(file.render.format);
  // Gain 1 is left out.
  if (file.render.gain != 1.0) render["gain"] = file.render.gain;
  root["render"] = render;
  // Indented by two, with a final newline.
  return root.dump(2) + "\n";
}

void SavePatchFile(const Patch& patch, const PatchFile& file, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw HostError("cannot write patch " + path);
  out << SavePatch(patch, file);
  // Checked again after writing, so a failed write is reported, not only a failed open.
  if (!out) throw HostError("cannot write patch " + path);
}

}  // namespace modhost
