// `modhost serve PATCH [--port N]`: the patch's panels as a web page on
// 127.0.0.1, painted by the GUI objects and edited live with the mouse,
// their pop-up menus and their GUI pins; the page plays a render of the
// patch and saves it back to PATCH.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace modhost {

struct ServeCommandOptions {
  std::string patch_path;
  std::vector<std::string> library_dirs;
  int32_t port = 8765;  // 0: any free port
};

// Prints the page's address once it listens, then serves until the process
// ends. Throws HostError when the patch cannot be loaded or the port bound.
void RunServeCommand(const ServeCommandOptions& options, std::ostream& out);

}  // namespace modhost
