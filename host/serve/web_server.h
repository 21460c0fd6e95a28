// The HTTP side of `modhost serve`: the page and its small JSON API on
// 127.0.0.1 only. Requests naming another host (a page of some other site
// reaching this port through its own name) and writes from other origins
// are refused; bodies are bounded; every GUI call goes through the GUI
// thread.
//
//   GET  /                      the page (and /app.js, /style.css)
//   GET  /api/state             the patch, its panels, an open menu
//   GET  /api/panel?module=M&width=W&height=H   the panel painted, as PNG
//   POST /api/mouse   {"module", "kind": down|move|up, "x", "y", "shift", "ctrl", "button"}
//   POST /api/menu    {"id"}    the choice for the open menu (0 dismisses it)
//   GET  /api/pins?module=M     the GUI pins
//   POST /api/pins    {"module", "index", "value"}   a pin written as the user's edit
//   POST /api/render            the patch as it stands, rendered to WAV
//   POST /api/save    {}        the patch written over its own file
//
// A mouse request whose call opens a menu answers {"menu": ...}; the call
// waits for the choice posted to /api/menu, whose answer is that of the
// call (again a menu when the call opens another).
#pragma once

#include <memory>
#include <string>

#include "serve/serve_session.h"

namespace modhost {

class WebServer {
 public:
  // Loads the patch (throws HostError as loading does).
  explicit WebServer(const ServeOptions& options);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds 127.0.0.1 at the options' port (0: a free one); throws HostError.
  int32_t Bind();
  // Serves until Stop (from another thread).
  void Listen();
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace modhost
