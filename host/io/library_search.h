// Finding a module library by the name a patch or a command gives it. A
// bare name ("svf_cascade") gets the platform's suffix and is looked for in
// library folders, directly or in a sub-folder of its own name, as a build
// tree holds them.
#pragma once

#include <string>
#include <vector>

namespace modhost {

// The file to load: the name as given (relative to `base_dir`), then in each
// of `library_dirs`. Throws HostError naming every place it looked.
std::string ResolveLibrary(const std::string& text, const std::string& base_dir,
                           const std::vector<std::string>& library_dirs);

// The build tree a command runs from (<tree>/host/modhost), whose module
// folders it searches after any it was given; empty when it cannot tell.
std::string CommandBuildTree(const char* argv0);

}  // namespace modhost
