/*
 * On builds other than Windows, copies the command's options into ServeOptions, binds a WebServer,
 * prints the bound port and then blocks in Listen; Windows builds throw at once.
 */
#include "cli/serve_command.h"

#include "engine/host_error.h"

#if !defined(_WIN32)
#include "serve/web_server.h"
#endif

namespace modhost {

void RunServeCommand(const ServeCommandOptions& options, std::ostream& out) {
#if defined(_WIN32)
  (void)options;
  (void)out;
  throw HostError("modhost serve needs the Linux build of modhost");
#else
  ServeOptions serve;
  serve.patch_path = options.patch_path;
  serve.library_dirs = options.library_dirs;
  serve.port = options.port;
  WebServer server(serve);
  // Bind returns the port actually bound, which is what is printed when port 0 asked for any free
  // one.
  const int32_t port = server.Bind();
  out << "serving " << options.patch_path << " at http://127.0.0.1:" << port << "/ (Ctrl-C stops)"
      << std::endl;
  server.Listen();
#endif
}

}  // namespace modhost
