/*
 * Serves the page and JSON API of `modhost serve` on 127.0.0.1. A pre-routing check refuses
 * foreign Host headers and cross-origin writes. Each route then checks its query or body, runs its
 * session call on the GUI thread through OnGui, and turns the way that call ended into a reply
 * through Answer. A job hands its results to the reply through shared_ptr captures, and the reply
 * is built by `done` on the request's own thread once the job has ended. WebServer keeps all of
 * this in State; Bind opens the socket and installs the routes, and must come before Listen.
 */
#include "serve/web_server.h"

#include <httplib.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "serve/web_assets.h"

namespace modhost {

namespace {

using json = nlohmann::json;

constexpr const char* LOOPBACK = "127.0.0.1";
// Bits of the `flags` handed to ServeSession::Mouse, ORed by the mouse route: a down with shift
// held gives 0x1 | 0x4 = 0x5.
constexpr int32_t MOUSE_LEFT = 0x1;  // the button held, as a window's mouse message says
constexpr int32_t MOUSE_SHIFT = 0x4;
constexpr int32_t MOUSE_CTRL = 0x8;

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(), "application/json");
}

// Every error reply is an object with a single `error` text, which the page can show as it is.
void Fail(httplib::Response& res, int status, const std::string& message) {
  Reply(res, status, json{{"error", message}});
}

// Items keep their `path` and `id` as the session reports them; the page makes its choice by
// posting that `id` to /api/menu.
json MenuJson(const ShownMenu& menu) {
  json items = json::array();
  for (const ShownMenuItem& item : menu.items) {
    items.push_back({{"path", item.path}, {"id", item.id}, {"checked", item.checked}});
  }
  return json{{"x", menu.x}, {"y", menu.y}, {"items", items}};
}

// Maps a pin datatype to the page's form control: DT_FLOAT and DT_FSAMPLE both become "float", and
// any datatype not listed falls to "int".
const char* TypeName(int32_t datatype) {
  switch (datatype) {
    case DT_ENUM:
      return "enum";
    case DT_TEXT:
      return "text";
    case DT_BOOL:
      return "bool";
    case DT_FLOAT:
    case DT_FSAMPLE:
      return "float";
    default:
      return "int";
  }
}

json PinJson(const PinView& pin) {
  json out{{"index", pin.index},
           {"name", pin.name},
           {"type", TypeName(pin.datatype)},
           {"output", pin.output}};
  if (pin.is_text) {
    // Envelope texts pack bytes above 0x7F: shown by length only.
    out["length"] = pin.text.size();
  } else {
    out["value"] = pin.number;
  }
  // Only enumerations add `choices`, each with its text and value; other pins leave the key out.
  if (!pin.choices.empty()) {
    json choices = json::array();
    for (const Choice& choice : pin.choices) {
      choices.push_back({{"text", choice.text}, {"value", choice.value}});
    }
    out["choices"] = choices;
  }
  return out;
}

// The request's body as a JSON object; false (and the reply made) when it
// is none.
bool ParseBody(const httplib::Request& req, httplib::Response& res, json* body) {
  // An empty body counts as {}, so POSTs that take no arguments may send nothing. Parsing with
  // exceptions off yields a discarded value on bad text instead of throwing.
  const std::string& text = req.body.empty() ? std::string("{}") : req.body;
  *body = json::parse(text, nullptr, false);
  if (body->is_discarded()) {
    Fail(res, 400, "malformed JSON in the request body; nothing was changed");
    return false;
  }
  if (!body->is_object()) {
    Fail(res, 400, "the request body must be a JSON object; nothing was changed");
    return false;
  }
  return true;
}

// number_float stands for any JSON number, whole or not; other types must match exactly, so
// {"module": 3} fails a string check. On failure the 400 is already written and the caller only
// returns.
bool Field(const json& body, const char* name, json::value_t type, json* value,
           httplib::Response& res) {
  auto it = body.find(name);
  const bool number = type == json::value_t::number_float;
  if (it == body.end() || (number ? !it->is_number() : it->type() != type)) {
    Fail(res, 400,
         std::string("the request needs \"") + name + "\" (" +
             (number                          ? "a number"
              : type == json::value_t::string ? "a text"
                                              : "a value") +
             "); nothing was changed");
    return false;
  }
  *value = *it;
  return true;
}

bool IntegerField(const json& body, const char* name, int32_t* value, httplib::Response& res) {
  json field;
  if (!Field(body, name, json::value_t::number_float, &field, res)) return false;
  const double number = field.get<double>();
  // Refuses fractions, NaN, infinities and magnitudes over 1e9, which keeps the cast below inside
  // int32_t: 42.0 gives 42, while 3.5 or 3e9 get a 400.
  if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 1e9) {
    Fail(res, 400, std::string("\"") + name + "\" must be an integer; nothing was changed");
    return false;
  }
  *value = static_cast<int32_t>(number);
  return true;
}

// Only a JSON true counts; a missing key, the text "true" or the number 1 all read as false.
bool Flag(const json& body, const char* name) {
  auto it = body.find(name);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

struct WebServer::State {
  // Member order matters: `gui` is built before `session`, which keeps a reference to it and
  // already runs a block in its constructor.
  explicit State(const ServeOptions& o) : options(o), gui(o.menu_timeout), session(o, gui) {}
  // No request may still be in a GUI call when the session goes.
  ~State() {
    // The server stops first, so no new request can reach gui.Call; then the GUI thread stops, and
    // only after that are the members destroyed in reverse order.
    if (server.is_running()) server.stop();
    gui.Stop();
  }

  ServeOptions options;
  GuiThread gui;
  ServeSession session;
  httplib::Server server;
  int32_t port = 0;

  bool LocalHost(const std::string& host) const {
    const std::string suffix = ":" + std::to_string(port);
    return host == std::string("localhost") + suffix || host == std::string(LOOPBACK) + suffix;
  }
  bool LocalOrigin(const std::string& origin) const {
    return origin.empty() || (origin.rfind("http://", 0) == 0 && LocalHost(origin.substr(7)));
  }

  // Runs `job` on the GUI thread and replies with what it became: `done`
  // (made by the caller) when it ended, the menu when it opened one, 409
  // when another menu is open.
  void OnGui(httplib::Response& res, std::function<void(std::string*)> job, bool modal,
             const std::function<void()>& done) {
    // The error text is shared with the job: an exception the job throws is caught on the GUI
    // thread and becomes the 400 in Answer.
    auto error = std::make_shared<std::string>();
    ShownMenu menu;
    // `modal` goes straight to the GUI thread. The routes pass true for reads that may run inside
    // an open menu's loop, and false for edits, render and save.
    const GuiThread::End end = gui.Call(
        [job, error] {
          try {
            job(error.get());
          } catch (const std::exception& e) {
            *error = e.what();
          }
        },
        modal, &menu);
    Answer(res, end, menu, *error, done);
  }

  void Answer(httplib::Response& res, GuiThread::End end, const ShownMenu& menu,
              const std::string& error, const std::function<void()>& done) {
    switch (end) {
      case GuiThread::End::MenuOpen:
        // Only Done goes on to the caller's `done`; every other end replies from here, and Busy
        // repeats the open menu so the page can show it.
        Reply(res, 200, json{{"menu", MenuJson(menu)}});
        return;
      case GuiThread::End::Busy:
        Reply(res, 409,
              json{{"error", "a pop-up menu is open: choose an item or dismiss it first"},
                   {"menu", MenuJson(menu)}});
        return;
      case GuiThread::End::NoMenu:
        Fail(res, 409, "no pop-up menu is open (it may have timed out and been dismissed)");
        return;
      case GuiThread::End::Done:
        break;
    }
    // A job that threw still ends as Done but carries an error text. It gets a 400 and `done` is
    // skipped, so the route's results are never read.
    if (!error.empty()) {
      Fail(res, 400, error);
    } else {
      done();
    }
  }

  void Routes();
};

void WebServer::State::Routes() {
  // The library refuses bodies above max_body_bytes with a 413, whose readable text the error
  // handler below writes.
  server.set_payload_max_length(options.max_body_bytes);
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    // Host is checked on every request, GETs included; the 421 tells the client it reached the
    // wrong server.
    if (!LocalHost(host)) {
      Fail(res, 421,
           "refused: the Host header \"" + host + "\" is not localhost:" + std::to_string(port) +
               " or 127.0.0.1:" + std::to_string(port) + "; this server answers its own page only");
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string origin = req.get_header_value("Origin");
    // Only writes need a same-origin page; a GET passes without any Origin check.
    if (req.method != "GET" && !LocalOrigin(origin)) {
      Fail(res, 403, "refused: a write from the page of another origin (" + origin + ")");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Unhandled lets the request go on to its route.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Errors the library answers itself (too large a body, no such path) get a
  // readable line too.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
        // A reply already made through Fail has a body and is kept as it is; only the library's
        // bare errors get a text here.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
          Fail(res, 413,
               "the request body is larger than " + std::to_string(options.max_body_bytes) +
                   " bytes; nothing was changed");
        } else if (res.status == 404) {
          Fail(res, 404, "no such page");
        } else {
          Fail(res, res.status, "the request cannot be answered");
        }
        return httplib::Server::HandlerResponse::Handled;
      }));

  for (const WebAsset& asset : WebAssets()) {
    // index.html is served at "/", and every other asset at "/" plus its path, as in "/app.js".
    const std::string path =
        asset.path == std::string("index.html") ? "/" : "/" + std::string(asset.path);
    // The asset is captured by value; its pointers refer to data built into the program.
    server.Get(path, [asset](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(reinterpret_cast<const char*>(asset.data), asset.size, asset.type);
    });
  }

  server.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
    // The job is a copy run on the GUI thread, so its results reach the reply through shared_ptr
    // captures.
    auto panels = std::make_shared<std::vector<PanelView>>();
    OnGui(
        res, [this, panels](std::string*) { *panels = session.Panels(); }, true,
        [&] {
          json list = json::array();
          for (const PanelView& panel : *panels) {
            list.push_back({{"module", panel.module},
                            {"identity", panel.identity},
                            {"width", panel.width},
                            {"height", panel.height}});
          }
          ShownMenu menu;
          // After the panels are read, an open menu is reported as well, or null when there is
          // none.
          const bool open = gui.OpenMenu(&menu);
          Reply(res, 200,
                json{{"patch", session.PatchPath()},
                     {"panels", list},
                     {"menu", open ? MenuJson(menu) : json(nullptr)}});
        });
  });

  server.Get("/api/panel", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string module = req.get_param_value("module");
    int32_t width = 0, height = 0;
    try {
      // std::stoi throws on a missing or non-numeric value, which is answered with a 400. It reads
      // only a leading number, so "300px" gives 300.
      width = std::stoi(req.get_param_value("width"));
      height = std::stoi(req.get_param_value("height"));
    } catch (const std::exception&) {
      Fail(res, 400, "give the panel size as width=W&height=H in pixels");
      return;
    }
    // The panel is resizable only while no menu is open; inside a menu's loop it keeps its size,
    // whatever width and height ask for.
    auto png = std::make_shared<std::string>();
    // Modal: a paint runs inside an open menu's loop too, keeping the size.
    OnGui(
        res,
        [this, module, width, height, png](std::string*) {
          *png = session.PaintPng(module, width, height, !gui.OpenMenu(nullptr));
        },
        true,
        [&] {
          res.set_header("Cache-Control", "no-store");
          res.set_content(*png, "image/png");
        });
  });

  server.Post("/api/mouse", [this](const httplib::Request& req, httplib::Response& res) {
    json body, module;
    int32_t x = 0, y = 0;
    if (!ParseBody(req, res, &body) ||
        !Field(body, "module", json::value_t::string, &module, res) ||
        !IntegerField(body, "x", &x, res) || !IntegerField(body, "y", &y, res)) {
      return;
    }
    const std::string kind_text = body.value("kind", "");
    MouseKind kind;
    if (kind_text == "down") {
      kind = MouseKind::Down;
    } else if (kind_text == "move") {
      kind = MouseKind::Move;
    } else if (kind_text == "up") {
      kind = MouseKind::Up;
    } else {
      Fail(res, 400, "\"kind\" is down, move or up; nothing was changed");
      return;
    }
    // Shift and ctrl map to their bits for every kind of event.
    int32_t flags = (Flag(body, "shift") ? MOUSE_SHIFT : 0) | (Flag(body, "ctrl") ? MOUSE_CTRL : 0);
    // The left-button bit is set on a down and on a move with "button" true, as in a drag; an up
    // is sent without it.
    if (kind == MouseKind::Down || (kind == MouseKind::Move && Flag(body, "button"))) {
      flags |= MOUSE_LEFT;
    }
    const std::string name = module.get<std::string>();
    auto repaint = std::make_shared<bool>(false);
    // Not modal. A mouse call may open a menu, and OnGui then replies with that menu while the
    // call waits for the choice posted to /api/menu.
    OnGui(
        res,
        [this, name, kind, x, y, flags, repaint](std::string*) {
          *repaint = session.Mouse(name, kind, x, y, flags);
        },
        false,
        [&] {
          Reply(res, 200, json{{"ok", true}, {"repaint", *repaint}});
        });
  });

  server.Post("/api/menu", [this](const httplib::Request& req, httplib::Response& res) {
    json body;
    int32_t id = 0;
    if (!ParseBody(req, res, &body) || !IntegerField(body, "id", &id, res)) return;
    ShownMenu open;
    // With no menu open the choice gets the NoMenu 409, and nothing reaches the GUI thread.
    if (!gui.OpenMenu(&open)) {
      Answer(res, GuiThread::End::NoMenu, open, "", [] {});
      return;
    }
    // Only 0, which dismisses, or the nonzero id of an offered item passes. With items 5 and 7
    // open, id 7 is chosen, while id 3 gets a 400 and the menu stays open.
    bool offered = id == 0;
    for (const ShownMenuItem& item : open.items) {
      offered = offered || (item.id != 0 && static_cast<int32_t>(item.id) == id);
    }
    if (!offered) {
      Fail(res, 400, "the open menu has no item " + std::to_string(id) + "; it stays open");
      return;
    }
    ShownMenu next;
    // The reply follows the waiting call's end: ok on Done, or a new menu when that call opens
    // another.
    const GuiThread::End end = gui.Choose(id, &next);
    Answer(res, end, next, "", [&] { Reply(res, 200, json{{"ok", true}}); });
  });

  server.Get("/api/pins", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string module = req.get_param_value("module");
    auto pins = std::make_shared<std::vector<PinView>>();
    OnGui(
        res, [this, module, pins](std::string*) { *pins = session.Pins(module); }, true,
        [&] {
          json list = json::array();
          for (const PinView& pin : *pins) list.push_back(PinJson(pin));
          Reply(res, 200, json{{"module", module}, {"pins", list}});
        });
  });

  server.Post("/api/pins", [this](const httplib::Request& req, httplib::Response& res) {
    json body, module, value;
    int32_t index = 0;
    if (!ParseBody(req, res, &body) ||
        !Field(body, "module", json::value_t::string, &module, res) ||
        !IntegerField(body, "index", &index, res) ||
        !Field(body, "value", json::value_t::number_float, &value, res)) {
      return;
    }
    // A pin value may be fractional, so IntegerField does not apply; non-finite values are refused
    // before the session sees them.
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
      Fail(res, 400, "\"value\" must be a finite number; nothing was changed");
      return;
    }
    const std::string name = module.get<std::string>();
    // The reply holds the pin as it stands after the GUI object's echo, so the page shows any
    // value the GUI object wrote back.
    auto echo = std::make_shared<PinView>();
    OnGui(
        res,
        [this, name, index, number, echo](std::string*) {
          *echo = session.SetPin(name, index, PinValue(number));
        },
        false,
        [&] {
          Reply(res, 200, json{{"pin", PinJson(*echo)}});
        });
  });

  server.Post("/api/render", [this](const httplib::Request&, httplib::Response& res) {
    auto text = std::make_shared<std::string>();
    // Only the patch text is taken on the GUI thread. The render runs on this request's thread in
    // a fresh engine, so the GUI thread is not held during it, and a render error becomes a 400.
    OnGui(
        res, [this, text](std::string*) { *text = session.PatchText(); }, false,
        [&] {
          try {
            res.set_header("Cache-Control", "no-store");
            res.set_content(ServeSession::RenderWav(*text, options), "audio/wav");
          } catch (const std::exception& e) {
            Fail(res, 400, e.what());
          }
        });
  });

  server.Post("/api/save", [this](const httplib::Request& req, httplib::Response& res) {
    json body;
    if (!ParseBody(req, res, &body)) return;
    // Save takes only an empty object or no body; {"path": "x"} is refused, so no other file can
    // be named.
    if (!body.empty()) {
      Fail(res, 400,
           "save takes no arguments: it writes " + session.PatchPath() +
               " and nothing else; nothing was changed");
      return;
    }
    OnGui(
        res, [this](std::string*) { session.Save(); }, false,
        [&] {
          Reply(res, 200, json{{"saved", session.PatchPath()}});
        });
  });
}

// Building State loads the patch and starts the session, so load errors surface from this
// constructor.
WebServer::WebServer(const ServeOptions& options) : m_state(std::make_unique<State>(options)) {}

WebServer::~WebServer() { Stop(); }

// Listens on loopback only. With port 0 the library picks a free port, for example 54321, and
// LocalHost then requires that real port in Host headers.
int32_t WebServer::Bind() {
  State& s = *m_state;
  if (s.options.port == 0) {
    s.port = s.server.bind_to_any_port(LOOPBACK);
    if (s.port <= 0) throw HostError("cannot listen on 127.0.0.1");
  } else {
    // Ports outside 0..65535 are refused before the library is asked.
    if (s.options.port < 0 || s.options.port > 65535 ||
        !s.server.bind_to_port(LOOPBACK, s.options.port)) {
      throw HostError("cannot listen on 127.0.0.1:" + std::to_string(s.options.port) +
                      " (in use? give another --port, or 0 for any free one)");
    }
    s.port = s.options.port;
  }
  // Routes are installed once the port is known, and must be in place before Listen.
  s.Routes();
  return s.port;
}

// Blocks this thread serving requests on the socket Bind opened, so Bind must come first.
void WebServer::Listen() { m_state->server.listen_after_bind(); }

void WebServer::Stop() {
  // Does nothing when the server is not running, so the destructor may call it after an earlier
  // Stop.
  if (m_state->server.is_running()) m_state->server.stop();
}

}  // namespace modhost
