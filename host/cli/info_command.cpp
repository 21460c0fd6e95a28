/*
 * Loads a module library, probes its pin table at the given host version, and prints its identity,
 * about text and one table row per pin. All output is built in a string stream and written to
 * `out` only at the end, so a throw from loading or probing leaves `out` untouched.
 */
#include "cli/info_command.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "cli/text_table.h"
#include "engine/module_library.h"
#include "engine/module_probe.h"

namespace modhost {

namespace {

// "-" marks a value the module did not give, so an empty text still prints as "" and stays
// distinct from one that is absent.
std::string Quoted(bool present, const std::string& text) {
  return present ? "\"" + text + "\"" : "-";
}

// Upper-case hex with a 0x prefix, e.g. 0x1F for 31.
std::string Hex(int32_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

}  // namespace

void PrintModuleInfo(std::ostream& out, const std::string& library_path, int32_t host_version) {
  auto library = ModuleLibrary::Load(library_path);
  const auto pins = ProbePinTable(*library, host_version);
  const ModuleIdentity& identity = library->Identity();

  std::ostringstream text;
  text << "library:      " << library_path << "\n";
  text << "name:         " << identity.name << "\n";
  text << "id:           " << identity.id << "\n";
  text << "module flags: " << Hex(identity.module_flags) << "\n";
  text << "gui flags:    " << Hex(identity.gui_flags) << "\n";
  text << "host version: " << host_version << "\n";
  text << "about:\n";
  std::istringstream about(identity.about);
  // Each about line is indented two spaces under its heading.
  for (std::string line; std::getline(about, line);) text << "  " << line << "\n";
  text << "pins (" << pins.size() << "):\n";

  std::vector<std::vector<std::string>> rows;
  rows.push_back({"#", "dsp", "name", "dir", "type", "default", "list", "flags"});
  for (const auto& pin : pins) {
    // A pin with a negative dsp_index shows "-" in the dsp column.
    rows.push_back(
        {std::to_string(pin.declaration), pin.dsp_index >= 0 ? std::to_string(pin.dsp_index) : "-",
         Quoted(true, pin.name), DirectionName(pin.direction), DataTypeName(pin.datatype),
         Quoted(pin.has_default, pin.default_text), Quoted(pin.has_list, pin.list_text),
         Hex(pin.flags) + " " + FlagNames(pin.flags)});
  }
  PrintTable(text, rows);
  out << text.str();
}

}  // namespace modhost
