/*
 * Turns a library name from a patch or command into the path of an existing file by adding the
 * platform suffix and trying a fixed list of places in order, and finds the build tree of the
 * running command.
 */
#include "io/library_search.h"

#include "engine/dynamic_library.h"
#include "engine/host_error.h"
#include "io/paths.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace modhost {

namespace {

#if defined(_WIN32)
constexpr const char* LIBRARY_SUFFIX = ".dll";
#else
constexpr const char* LIBRARY_SUFFIX = ".so";
#endif

}  // namespace

std::string ResolveLibrary(const std::string& text, const std::string& base_dir,
                           const std::vector<std::string>& library_dirs) {
  if (text.empty()) throw HostError("empty library name");
  std::string file = text;
  const size_t dot = file.find_last_of('.');
  const size_t slash = file.find_last_of("/\\");
  // The suffix is added only when the last path part has no dot: "svf_cascade" becomes
  // "svf_cascade.so", and "dir.v2/filter" gets one too since its dot lies before the slash.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    file += LIBRARY_SUFFIX;
  }
  std::vector<std::string> candidates;
  if (IsAbsolute(file)) {
    candidates.push_back(file);
  } else {
    candidates.push_back(JoinPath(base_dir, file));
    const size_t base = file.find_last_of("/\\");
    const std::string leaf = base == std::string::npos ? file : file.substr(base + 1);
    const std::string stem = leaf.substr(0, leaf.find_last_of('.'));
    for (const auto& dir : library_dirs) {
      candidates.push_back(JoinPath(dir, file));
      // Per folder two places: dir/svf_cascade.so, then dir/svf_cascade/svf_cascade.so.
      candidates.push_back(JoinPath(JoinPath(dir, stem), leaf));
    }
  }
  // The first existing candidate wins, so base_dir comes before every library folder.
  for (const auto& candidate : candidates) {
    if (DynamicLibrary::Exists(candidate)) return candidate;
  }
  std::string searched;
  for (const auto& candidate : candidates) searched += (searched.empty() ? "" : ", ") + candidate;
  throw HostError("library not found: " + text + " (looked for " + searched + ")");
}

std::string CommandBuildTree(const char* argv0) {
  std::string path = argv0 ? argv0 : "";
#if !defined(_WIN32)
  char resolved[4096];
  // readlink does not terminate the text, so only length bytes are taken; on failure argv0 stays.
  const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (length > 0) path.assign(resolved, static_cast<size_t>(length));
#endif
  // Drops the last two path parts: /t/host/modhost gives /t; a relative "host/modhost" runs out of
  // slashes and gives empty.
  for (int up = 0; up < 2; ++up) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return "";
    path.resize(slash);
  }
  return path;
}

}  // namespace modhost
