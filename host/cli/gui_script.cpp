/*
 * Turns a script file into a list of GuiScriptStep records: ReadGuiScript reads the whole file in
 * binary and hands its text and path to ParseGuiScript, which works line by line. Each line is
 * trimmed and skipped when blank or starting with '#'. The rest is split into a verb and what
 * follows, and the verb picks the step kind and how that text is read. The first line it cannot
 * read throws HostError prefixed "path:line: ", so no partial list is ever returned.
 */
#include "cli/gui_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/host_error.h"

namespace modhost {

namespace {

// The bits a step's flags carry for the shift and ctrl words, matching the values the header
// documents.
constexpr int32_t FLAG_SHIFT = 0x4;
constexpr int32_t FLAG_CTRL = 0x8;

std::string Trimmed(const std::string& text) {
  // '\r' is trimmed as well, so a script with CRLF endings, read in binary, parses the same as one
  // with LF endings.
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// Only a whole base-10 word counts: "" and "12px" fail, and values outside int32_t are refused
// rather than cut down.
bool Integer(const std::string& word, int32_t* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long parsed = std::strtol(word.c_str(), &end, 10);
  if (*end != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

}  // namespace

std::vector<GuiScriptStep> ParseGuiScript(const std::string& text, const std::string& name) {
  std::vector<GuiScriptStep> steps;
  std::istringstream lines(text);
  int32_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before the skip, so a message names the file's own line number, blank and comment
    // lines included.
    ++number;
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    // Everything after the verb, trimmed; menu and set take it whole, so labels and pin names may
    // hold spaces, e.g. "set Stage Level=5" gives text "Stage Level=5".
    const std::string rest = Trimmed(line.substr(verb.size()));
    GuiScriptStep step;
    if (verb == "down" || verb == "move" || verb == "up" || verb == "click") {
      step.kind = verb == "down"   ? GuiScriptStep::Kind::Down
                  : verb == "move" ? GuiScriptStep::Kind::Move
                  : verb == "up"   ? GuiScriptStep::Kind::Up
                                   : GuiScriptStep::Kind::Click;
      std::string x, y;
      words >> x >> y;
      if (!Integer(x, &step.x) || !Integer(y, &step.y)) {
        throw HostError(where + "write \"" + verb + " X Y\" in panel pixels, then shift or ctrl");
      }
      // Every word after X and Y must be shift or ctrl; a repeated key ORs into the same bit, so
      // "shift shift" equals "shift".
      for (std::string key; words >> key;) {
        if (key == "shift") {
          step.flags |= FLAG_SHIFT;
        } else if (key == "ctrl") {
          step.flags |= FLAG_CTRL;
        } else {
          throw HostError(where + "\"" + key + "\" is no key: give shift or ctrl");
        }
      }
    } else if (verb == "menu") {
      step.kind = GuiScriptStep::Kind::Menu;
      if (rest.empty()) throw HostError(where + "menu needs a command id or a label path");
      // A whole integer is a command id; anything else, e.g. "Edit>Copy", is kept as a label path.
      // So "menu 12" sets id 12 and leaves the path empty.
      if (!Integer(rest, &step.choice.id)) step.choice.path = rest;
    } else if (verb == "set") {
      step.kind = GuiScriptStep::Kind::Set;
      // The "Pin=value" form is not checked here; it is checked only when the step is played.
      step.text = rest;
    } else if (verb == "paint" && rest.empty()) {
      step.kind = GuiScriptStep::Kind::Paint;
    } else {
      throw HostError(where + "\"" + verb +
                      "\" is no step: down, move, up, click, menu, set or paint");
    }
    steps.push_back(step);
  }
  return steps;
}

std::vector<GuiScriptStep> ReadGuiScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("cannot read the script " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseGuiScript(text.str(), path);
}

}  // namespace modhost
