// text: every text pin given random, empty, very long, truncated and
// random-byte texts, straight to the DSP object and through a host that
// stores them; then the stored values saved, loaded into a fresh instance
// and saved again must come out as the same bytes.
#include <cmath>
#include <cstring>
#include <map>

#include "engine/engine.h"
#include "engine/module_probe.h"
#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stream_run.h"

namespace modhost {
namespace validate {

namespace {

const char* MODULE = "m";

// Pins whose values a host stores: inputs and GUI pins, audio aside (its
// stored form is in volts, which is the host's arithmetic, not the module's).
bool Stored(const PinDeclaration& pin) { return pin.datatype != DT_FSAMPLE && pin.IsInput(); }

using Saved = std::map<int32_t, PinValue>;

// Loads `texts` into a fresh instance, runs it, lets its GUI paint (and
// write back what it normalises), and saves what is stored. A stored number
// that is not finite is noted in `odd`: no patch can hold it.
Saved RoundTrip(const std::string& path, const Saved& texts, std::string* odd) {
  Engine engine;
  engine.SetBlockSize(64);
  engine.SetLoadedFromPatch(!texts.empty());
  engine.SetLogging(false);
  engine.AddModule(path, MODULE);
  for (const auto& text : texts) engine.Set(MODULE, PinRef(text.first), text.second);
  engine.Run(128);
  GuiInstance& gui = engine.Gui(MODULE);
  if (gui.Exists()) {
    gui.Paint(0);
    engine.DeliverGuiTraffic();
    engine.Run(64);
  }
  Saved saved;
  for (const auto& pin : engine.PinTable(MODULE)) {
    if (!Stored(pin)) continue;
    const PinValue value = engine.StoredValue(MODULE, PinRef(pin.declaration));
    if (!value.is_text && !std::isfinite(value.number) && odd && odd->empty()) {
      *odd = "pin " + std::to_string(pin.declaration) + " \"" + pin.name + "\" stored " +
             value.Describe();
    }
    saved[pin.declaration] = value;
  }
  return saved;
}

// Numbers alike bit for bit (a NaN stored twice is the same NaN).
bool Same(const PinValue& a, const PinValue& b) {
  if (a.is_text != b.is_text) return false;
  if (a.is_text) return a.text == b.text;
  return std::memcmp(&a.number, &b.number, sizeof a.number) == 0;
}

// Only the texts are loaded again: they are what the module stores; the
// numbers it derives from them must follow.
Saved TextsOf(const Saved& saved, const std::vector<int32_t>& texts) {
  Saved only;
  for (int32_t pin : texts) only[pin] = saved.at(pin);
  return only;
}

std::string Show(const PinValue& value) {
  const std::string text = value.Describe();
  return text.size() > 60 ? text.substr(0, 60) + "..." : text;
}

}  // namespace

CheckResult CheckText(const CheckContext& context) {
  const std::vector<TextKind> kinds = {TextKind::Random, TextKind::Empty, TextKind::Long,
                                       TextKind::Truncated, TextKind::RandomBytes};
  const int32_t rounds = Scaled(context, 1, 4);
  int32_t text_pins = 0;
  const auto results =
      RunCases(1 + static_cast<int32_t>(kinds.size()) * rounds, [&](int32_t index) {
        CaseResult result;
        auto library = LoadForCase(context);
        Random random(CaseSeed(context.seed, "text", index));
        // Case 0 saves what a fresh instance stores: a valid text of the module's own.
        std::string odd;
        const Saved fresh = RoundTrip(context.library_path, Saved(), &odd);
        std::vector<int32_t> texts;
        for (const auto& pin : ProbePinTable(*library, DEFAULT_HOST_VERSION)) {
          if (pin.datatype == DT_TEXT && Stored(pin)) texts.push_back(pin.declaration);
        }
        result.worst = static_cast<double>(texts.size());
        Saved load = TextsOf(fresh, texts);
        if (index == 0) {
          result.figure = "stored values of a fresh instance";
        } else {
          const TextKind kind = kinds[static_cast<size_t>(index - 1) % kinds.size()];
          result.figure = std::string(TextKindName(kind)) + " texts";
          if (texts.empty()) return result;
          for (int32_t pin : texts) {
            load[pin] = PinValue(MakeText(kind, random, fresh.at(pin).text));
          }
          // Straight to the DSP object too, between process calls.
          Rig rig(library, BaseRig(context));
          rig.Open();
          Stimulator stimulator(rig, random.Next(), StimulusOptions());
          for (int32_t block = 0; block < 4; ++block) {
            rig.BeginBlock();
            for (const auto& pin : rig.Pins()) {
              if (pin.datatype != DT_TEXT || !pin.IsInput()) continue;
              RawValue value;
              value.text = MakeText(kind, random, fresh.at(pin.declaration).text);
              rig.SetValue(0, pin.dsp_index, value);
              rig.Status(0, pin.dsp_index, PS_ONE_CHANGE, 0);
            }
            rig.ProcessAll(0, rig.BlockSize());
            rig.EndBlock();
          }
        }
        const Saved first = RoundTrip(context.library_path, load, &odd);
        const Saved second = RoundTrip(context.library_path, TextsOf(first, texts), nullptr);
        if (!odd.empty()) result.Warn(odd);
        for (const auto& value : first) {
          const auto again = second.find(value.first);
          if (again == second.end() || !Same(again->second, value.second)) {
            result.Fail("pin " + std::to_string(value.first) + " saved " + Show(value.second) +
                        ", then after loading that into a fresh instance " +
                        (again == second.end() ? std::string("nothing") : Show(again->second)));
            break;
          }
        }
        return result;
      });
  if (!results.empty()) text_pins = static_cast<int32_t>(results[0].worst);
  return Summarise("text", results,
                   std::to_string(text_pins) + " text pins, " + std::to_string(results.size()) +
                       " save / load / save round trips");
}

}  // namespace validate
}  // namespace modhost
