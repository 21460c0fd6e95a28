// entry: the two exports, the records they make, pin queries at host
// versions around the module's window, and opcodes nobody defined.
#include <climits>
#include <cstring>
#include <sstream>

#include "engine/dynamic_library.h"
#include "engine/pin_table.h"
#include "se_export_types.h"
#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stimulus.h"

namespace modhost {
namespace validate {

namespace {

// The host version the entry callback answers, changed between queries.
struct EntryHost {
  // EntryCase sets this before each round of pin queries and puts it back to DEFAULT_HOST_VERSION
  // once the version sweep is done.
  int32_t version = DEFAULT_HOST_VERSION;
};

// Answers only HOST_VERSION, reading the EntryHost through the record's host_context; a null
// record, a null context or any other opcode gives 0.
int32_t EntryCallback(void* record, int32_t opcode, int32_t, int32_t, void*, float) {
  if (!record || opcode != HOST_VERSION) return 0;
  auto* host = static_cast<EntryHost*>(static_cast<SEModuleRecord*>(record)->host_context);
  return host ? host->version : 0;
}

// Zeroing first means two answers to the same index can be compared byte for byte: untouched bytes
// are zero in both, not stack leftovers. A non-zero dispatcher answer counts as true.
bool Query(SEModuleRecord* record, int32_t index, SEPinProperties* properties) {
  std::memset(properties, 0, sizeof *properties);
  return record->dispatcher(record, MOD_GET_PIN_PROPERTIES, index, 0, properties, 0.0f) != 0;
}

// Pins answering true from index 0 on.
int32_t CountPins(SEModuleRecord* record) {
  SEPinProperties properties;
  // Counting stops at the first false index and is capped at 4096, so a module that answers true
  // for every index still ends the loop.
  int32_t count = 0;
  while (count < 4096 && Query(record, count, &properties)) ++count;
  return count;
}

std::string Describe(const SEPinProperties& pin) {
  std::ostringstream text;
  text << "\"" << (pin.name ? pin.name : "(null)") << "\" dir " << pin.direction << " type "
       << pin.datatype << " flags 0x" << std::hex << pin.flags;
  return text.str();
}

// What a true answer must hold: a name, a known direction and type, and
// stored pins private, outputs or GUI pins.
std::string Malformed(const SEPinProperties& pin) {
  // The tests run in order and the first fault is returned; an empty string means the pin is well
  // formed.
  if (!pin.name) return "no name";
  if (pin.direction != DR_IN && pin.direction != DR_OUT && pin.direction != DR_INTERNAL) {
    return "unknown direction";
  }
  switch (pin.datatype) {
    case DT_ENUM:
    case DT_TEXT:
    case DT_BOOL:
    case DT_FSAMPLE:
    case DT_FLOAT:
    case DT_INT:
      break;
    default:
      return "unknown data type";
  }
  // A pin stored with the patch passes if any one of private, output or GUI communication holds.
  if ((pin.flags & IO_PATCH_STORE) && !(pin.flags & IO_PRIVATE) && pin.direction != DR_OUT &&
      !(pin.flags & IO_UI_COMMUNICATION)) {
    return "stored with the patch but neither private, an output nor a GUI pin";
  }
  return "";
}

// Smallest (or largest) version in [low, high] whose pin count is `count`,
// for a count that holds on one side of an edge.
int32_t Edge(SEModuleRecord* record, EntryHost& host, int32_t low, int32_t high, int32_t count,
             bool lowest) {
  // Binary search that assumes the count holds at the fixed end, high when lowest and low
  // otherwise. Example, lowest over [0, 10] with the count holding from 4 up: middle 5 holds so
  // high 5, 2 fails so low 3, 4 holds so high 4, 3 fails so low 4, and 4 is returned. For the
  // largest the middle rounds up, so low = middle always moves.
  while (low < high) {
    const int32_t middle = lowest ? low + (high - low) / 2 : high - (high - low) / 2;
    host.version = middle;
    const bool holds = CountPins(record) == count;
    if (lowest) {
      holds ? high = middle : low = middle + 1;
    } else {
      holds ? low = middle : high = middle - 1;
    }
  }
  return low;
}

CaseResult EntryCase(const CheckContext& context) {
  CaseResult result;
  DynamicLibrary library;
  std::string reason;
  // The library is opened bare rather than through LoadForCase, so the two exports are reached
  // directly.
  if (!library.Open(context.library_path, &reason)) {
    result.Fail("cannot load: " + reason);
    return result;
  }
  auto properties =
      reinterpret_cast<SEGetModulePropertiesFn>(library.Symbol("getModuleProperties"));
  auto make = reinterpret_cast<SEMakeModuleFn>(library.Symbol("makeModule"));
  if (!properties || !make) {
    result.Fail("missing export getModuleProperties or makeModule");
    return result;
  }

  // Identity: index 0 only, other indices leave the record alone.
  for (int32_t index : {1, 2, -1, INT_MAX}) {
    SEModuleInfo info;
    // The 0xA5 pattern and its copy show whether any byte was written; an index other than 0 fails
    // on a non-zero answer or on any changed byte.
    std::memset(&info, 0xA5, sizeof info);
    SEModuleInfo untouched = info;
    if (properties(index, &info) != 0 || std::memcmp(&info, &untouched, sizeof info) != 0) {
      result.Fail("getModuleProperties(" + std::to_string(index) +
                  ") answered or wrote the record");
    }
  }
  SEModuleInfo info;
  std::memset(&info, 0, sizeof info);
  // Index 0 must answer exactly 1 with a non-null id and a non-null, non-empty name.
  if (properties(0, &info) != 1 || !info.name || !info.id || !info.name[0]) {
    result.Fail("getModuleProperties(0) gave no name and id");
  }

  // Passed as the context of every makeModule call; each record made must carry this same address
  // back as host_context.
  EntryHost host;
  // Objects nobody may get.
  for (auto call : {std::make_pair(1, 1), std::make_pair(-1, 1), std::make_pair(0, 0),
                    std::make_pair(0, 3), std::make_pair(0, -1)}) {
    if (make(call.first, call.second, &EntryCallback, &host) != nullptr) {
      result.Fail("makeModule(" + std::to_string(call.first) + ", " + std::to_string(call.second) +
                  ") made an object");
    }
  }

  // The GUI record, and GUI opcodes nobody defined.
  auto* gui = static_cast<SEGuiRecord*>(make(0, SE_MAKE_GUI, &EntryCallback, &host));
  // Counts every opcode sent in the GUI loop, the DSP loop and the process-info query, for the
  // figure.
  int32_t opcodes = 0;
  if (!gui || gui->magic != SE_GUI_MAGIC || gui->version != 1 || gui->host_context != &host ||
      !gui->object || !gui->dispatcher) {
    result.Fail("makeModule type 2 gave no valid GUI record");
  } else {
    // A zeroed 256-byte buffer is passed as the pointer argument, so a module that writes through
    // it has room to do so.
    uint32_t scratch[64] = {};
    for (int32_t opcode : {13, 14, 20, 31, 64, 255, 1000, -1, INT_MIN}) {
      ++opcodes;
      if (gui->dispatcher(gui, opcode, 7, 9, scratch, 0.5f) != 0) {
        result.Fail("GUI opcode " + std::to_string(opcode) + " answered non-zero");
      }
    }
    // GUI_CLOSE is sent only when the GUI record passed the checks above.
    if (gui->dispatcher(gui, GUI_CLOSE, 0, 0, nullptr, 0.0f) != 1) {
      result.Fail("GUI_CLOSE did not answer 1");
    }
  }

  // The DSP record.
  auto* record = static_cast<SEModuleRecord*>(make(0, SE_MAKE_DSP, &EntryCallback, &host));
  // Every later step dispatches through this record, so an invalid one ends the case here.
  if (!record || record->magic != SE_MODULE_MAGIC || record->version != 1 ||
      record->host_context != &host || !record->object || !record->dispatcher || !record->process ||
      !record->event) {
    result.Fail("makeModule type 1 gave no valid DSP record");
    return result;
  }

  // Pin queries: find the window, then ask at and around its edges.
  host.version = DEFAULT_HOST_VERSION;
  const int32_t pins = CountPins(record);
  std::vector<SEPinProperties> reference(static_cast<size_t>(pins));
  for (int32_t k = 0; k < pins; ++k) Query(record, k, &reference[k]);
  int32_t low = 0, high = 0;
  // Fixed versions include zero, negatives and both integer extremes; the window edges and their
  // neighbours are added below, skipping a step that would overflow.
  std::vector<int32_t> versions = {0, 1, DEFAULT_HOST_VERSION, 1000000, INT_MAX, -1, INT_MIN};
  if (pins == 0) {
    result.Fail("no pins at host version " + std::to_string(DEFAULT_HOST_VERSION));
  } else {
    // The pin count was taken at DEFAULT_HOST_VERSION, so it holds at the fixed end of both
    // searches.
    low = Edge(record, host, 0, DEFAULT_HOST_VERSION, pins, true);
    high = Edge(record, host, DEFAULT_HOST_VERSION, INT_MAX, pins, false);
    for (int32_t edge : {low, high}) {
      for (int32_t step : {-1, 0, 1}) {
        if ((step < 0 && edge == INT_MIN) || (step > 0 && edge == INT_MAX)) continue;
        versions.push_back(edge + step);
      }
    }
  }
  for (int32_t version : versions) {
    host.version = version;
    const int32_t shown = CountPins(record);
    // Probes three indices past the last one answered at this version, each asked twice; the
    // return values and the filled bytes must match.
    for (int32_t index = 0; index < shown + 3; ++index) {
      SEPinProperties first, again;
      const bool answer = Query(record, index, &first);
      const bool repeat = Query(record, index, &again);
      const std::string where =
          "pin " + std::to_string(index) + " at host version " + std::to_string(version);
      if (answer != repeat || std::memcmp(&first, &again, sizeof first) != 0) {
        result.Fail(where + " answers differently when asked twice");
      }
      if (!answer) continue;
      const std::string fault = Malformed(first);
      if (!fault.empty()) result.Fail(where + " " + Describe(first) + ": " + fault);
      // Compares against the default-version count, so a version that shows more pins than the
      // default fails here.
      if (index >= pins) result.Fail(where + " answered true past the last pin");
    }
    for (int32_t index : {pins, pins + 1, 1000000, -1, INT_MIN}) {
      SEPinProperties answer;
      if (Query(record, index, &answer)) {
        result.Fail("pin " + std::to_string(index) + " at host version " + std::to_string(version) +
                    " answered true past the last pin");
      }
    }
  }
  // Put back so that the opcode probes and the close below run at the default version.
  host.version = DEFAULT_HOST_VERSION;

  // Dispatcher opcodes nobody defined (7 and 10 are the host's own faults).
  uint32_t scratch[64] = {};
  // Each of these opcodes must answer 0, whatever the arguments.
  for (int32_t opcode : {4, 5, 9, 11, 14, 15, 20, 31, 64, 255, 1000, -1, INT_MIN}) {
    ++opcodes;
    if (record->dispatcher(record, opcode, 3, 5, scratch, 0.25f) != 0) {
      result.Fail("DSP opcode " + std::to_string(opcode) + " answered non-zero");
    }
  }
  // The process-info block: {1, 12, descriptor}, the descriptor naming the current process.
  const auto* block = reinterpret_cast<const uint32_t*>(
      static_cast<intptr_t>(record->dispatcher(record, MOD_GET_PROCESS_INFO, 0, 0, nullptr, 0.0f)));
  ++opcodes;
  // The dispatcher's answer is read as the address of three words: 1, 12, and an address whose
  // word must equal the low 32 bits of record->process. A null answer stops the test before any
  // read.
  if (!block || block[0] != 1 || block[1] != 12 || block[2] == 0 ||
      *reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(block[2])) !=
          static_cast<uint32_t>(reinterpret_cast<intptr_t>(record->process))) {
    result.Fail("MOD_GET_PROCESS_INFO gave no {1, 12, descriptor of the process entry} block");
  }
  // MOD_CLOSE comes last; nothing is sent to the record after it.
  if (record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f) != 1) {
    result.Fail("MOD_CLOSE did not answer 1");
  }

  // low and high stay 0 when no pins were found at the default version.
  std::ostringstream figure;
  figure << pins << " pins, window " << low << ".." << high << ", " << versions.size()
         << " host versions, " << opcodes << " undefined opcodes";
  result.figure = figure.str();
  return result;
}

}  // namespace

// Runs a single case, which uses no seed; that case's figure becomes the check's figure.
CheckResult CheckEntry(const CheckContext& context) {
  const auto results = RunCases(1, [&](int32_t) { return EntryCase(context); });
  return Summarise("entry", results, results[0].figure);
}

}  // namespace validate
}  // namespace modhost
