// File paths as patches write them: '/' or '\' separators, absolute with a
// leading separator or a drive letter.
#pragma once

#include <string>

namespace modhost {

inline bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() > 1 && path[1] == ':');
}

// `path` taken relative to `dir` (unchanged when absolute or `dir` is ".").
inline std::string JoinPath(const std::string& dir, const std::string& path) {
  if (IsAbsolute(path) || dir.empty() || dir == ".") return path;
  return dir.back() == '/' ? dir + path : dir + "/" + path;
}

// The folder holding `path` ("." for a bare file name).
inline std::string DirOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace modhost
