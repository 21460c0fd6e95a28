// The live editor server, driven over HTTP on an ephemeral port: requests
// it must refuse change nothing, pin writes come back as the GUI object
// left them, the pop-up menu waits for the page's choice, and a save writes
// the patch's own file and nothing else.
#include "serve/web_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using modhost::ServeOptions;
using modhost::WebServer;

// Pin indices on the envelope module. POP_UP is a value for the LEFT_CLICK_MODE pin; after it is
// set, a click opens a menu.
constexpr int MAXIMUM_LEVEL = 37;
constexpr int MINIMUM_LEVEL = 36;
constexpr int SUSTAIN_STAGE = 38;
constexpr int LEFT_CLICK_MODE = 44;
constexpr int POP_UP = 4;

// Reads a whole file as raw bytes.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// File names directly inside dir, used to show that a save adds no files.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

class ServeServer : public ::testing::Test {
 protected:
  // Each test gets its own empty directory, named after the test, holding a patch with one
  // envelope module and a 480-sample float32 render of its output.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = fs::path(SERVE_TEST_DIR) / "tmp" / info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_patch = m_dir / "patch.json";
    std::ofstream(m_patch) << R"({"sample_rate": 48000, "block_size": 64, "modules": [)"
                           << R"({"name": "env", "library": ")" << ENVELOPE_EDITOR_LIB
                           << R"(", "pins": {"Active": "ON", "Gate/Trigger": 10}}],)"
                           << R"( "render": {"samples": 480, "outputs": [["env", "Env.Out"]],)"
                           << R"( "format": "float32"}})";
    // A two-minute menu timeout, so only a test that restarts with a shorter one sees a menu
    // dismissed.
    Start(std::chrono::minutes(2));
  }

  void TearDown() override { Shut(); }

  void Start(std::chrono::milliseconds menu_timeout) {
    ServeOptions options;
    options.patch_path = m_patch.string();
    // Port 0 lets the system choose a free port, which Bind returns.
    options.port = 0;
    options.menu_timeout = menu_timeout;
    // A 4096-byte body limit; the oversized-body case sends more than 5000 bytes.
    options.max_body_bytes = 4096;
    m_server = std::make_unique<WebServer>(options);
    m_port = m_server->Bind();
    // Listen blocks, so it runs on its own thread, which Shut joins after Stop.
    m_listener = std::thread([this] { m_server->Listen(); });
    m_client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    // Answered once the loop listens.
    for (int attempt = 0; attempt < 100 && !m_client->Get("/api/state"); ++attempt) {
      // Up to 100 tries 20 ms apart, about two seconds in all.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void Shut() {
    // Returns at once when the server is already gone, so TearDown after a test that shut it has
    // nothing left to do.
    if (!m_server) return;
    // Stop comes before join, because join waits for Listen on the other thread to return.
    m_server->Stop();
    m_listener.join();
    m_server.reset();
  }

  // Parses without throwing: a body that is not JSON gives a discarded value, and a failed request
  // gives null after recording a test failure.
  json Json(const httplib::Result& result) {
    EXPECT_TRUE(result);
    if (!result) return json();
    return json::parse(result->body, nullptr, false);
  }

  httplib::Result Post(const std::string& path, const std::string& body,
                       const httplib::Headers& headers = {}) {
    return m_client->Post(path.c_str(), headers, body, "application/json");
  }

  // Reads env's pin list and picks the pin by index, failing the test if it is absent.
  double PinValue(int index) {
    const json pins = Json(m_client->Get("/api/pins?module=env"));
    for (const json& pin : pins["pins"]) {
      if (pin["index"] == index) return pin["value"].get<double>();
    }
    ADD_FAILURE() << "no pin " << index;
    return 0.0;
  }

  // Posts one pin write, expects 200, and returns the echoed pin object from the reply.
  json SetPin(int index, double value) {
    const auto result =
        Post("/api/pins", json{{"module", "env"}, {"index", index}, {"value", value}}.dump());
    EXPECT_EQ(result ? result->status : 0, 200) << (result ? result->body : "");
    return Json(result)["pin"];
  }

  // A button down on stage 2 of the default envelope (eight equal stages
  // across a 400-pixel panel), clear of every node box.
  httplib::Result ClickStageTwo() {
    // The panel is first fetched at 400 by 200, the size the click coordinates assume; at 50
    // pixels a stage, x 75 lies in the second stage.
    EXPECT_EQ(m_client->Get("/api/panel?module=env&width=400&height=200")->status, 200);
    return Post("/api/mouse", R"({"module": "env", "kind": "down", "x": 75, "y": 150})");
  }

  fs::path m_dir, m_patch;
  std::unique_ptr<WebServer> m_server;
  int m_port = 0;
  std::thread m_listener;
  std::unique_ptr<httplib::Client> m_client;
};

// Also checks the PNG signature: bytes 1 to 3 of a PNG file spell PNG.
TEST_F(ServeServer, TheStateNamesThePatchAndItsPanelsAndThePageIsServed) {
  const json state = Json(m_client->Get("/api/state"));
  EXPECT_EQ(state["patch"], m_patch.string());
  ASSERT_EQ(state["panels"].size(), 1u);
  EXPECT_EQ(state["panels"][0]["module"], "env");
  EXPECT_TRUE(state["menu"].is_null());
  for (const char* path : {"/", "/app.js", "/style.css"}) {
    const auto page = m_client->Get(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << path;
    EXPECT_FALSE(page->body.empty()) << path;
  }
  const auto png = m_client->Get("/api/panel?module=env&width=320&height=160");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(png->body.substr(1, 3), "PNG");
}

// Requests the server must refuse, each with a readable reason, leaving
// the pin they try to write as it was.
TEST_F(ServeServer, RefusedRequestsSayWhyAndChangeNothing) {
  // Read before any case, so each refused request can be checked against it.
  const double before = PinValue(MAXIMUM_LEVEL);
  const std::string write =
      json{{"module", "env"}, {"index", MAXIMUM_LEVEL}, {"value", 42.0}}.dump();
  const struct {
    const char* what;
    std::string body;
    httplib::Headers headers;
    int status;
    const char* reason;
  } cases[] = {
      {"a foreign Host header", write, {{"Host", "attacker.example:80"}}, 421, "Host header"},
      {"localhost on another port", write, {{"Host", "localhost:1"}}, 421, "Host header"},
      {"a write from another origin",
       write,
       {{"Origin", "http://attacker.example"}},
       403,
       "origin"},
      {"an oversized body", std::string(5000, ' ') + write, {}, 413, "larger than"},
      {"malformed JSON", R"({"module": "env", "index": 37, "value": )", {}, 400, "malformed JSON"},
      {"a body that is no object", "[37, 42]", {}, 400, "JSON object"},
      {"a value that is no number",
       R"({"module": "env", "index": 37, "value": "42"})",
       {},
       400,
       "\"value\""},
      {"no such module", R"({"module": "nobody", "index": 37, "value": 42})", {}, 400, "nobody"},
      {"a text pin", R"({"module": "env", "index": 0, "value": 1})", {}, 400, "text"},
  };
  // Each case posts a pin write with one thing wrong, and the pin is read again after every case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = Post("/api/pins", c.body, c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    const json reply = json::parse(result->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << result->body;
    EXPECT_NE(reply["error"].get<std::string>().find(c.reason), std::string::npos) << result->body;
    EXPECT_EQ(PinValue(MAXIMUM_LEVEL), before);
  }
  // A GET with a foreign Host header is refused too, not only writes.
  const auto foreign = m_client->Get("/api/state", {{"Host", "attacker.example"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 421);
}

// The host writes the pin and echoes it to the GUI object; what comes back
// is the pin after the object's answer, which refuses a minimum at or
// above the maximum by writing the old minimum back.
TEST_F(ServeServer, APinWriteComesBackAsTheGuiObjectLeftIt) {
  // The cases run in order and build on each other. The minimum of 30 is refused because the
  // maximum is by then 12.5, and the maximum of 1 is refused because the minimum is 2.
  const struct {
    int pin;
    double written, echoed;
  } cases[] = {
      {MAXIMUM_LEVEL, 12.5, 12.5}, {MINIMUM_LEVEL, 2.0, 2.0},
      {MINIMUM_LEVEL, 30.0, 2.0},  // not below the maximum: refused
      {MAXIMUM_LEVEL, 1.0, 12.5},  // not above the minimum: refused
      {LEFT_CLICK_MODE, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pin " + std::to_string(c.pin) + " := " + std::to_string(c.written));
    const json echo = SetPin(c.pin, c.written);
    EXPECT_EQ(echo["index"], c.pin);
    EXPECT_DOUBLE_EQ(echo["value"].get<double>(), c.echoed);
    EXPECT_DOUBLE_EQ(PinValue(c.pin), c.echoed);
  }
}

TEST_F(ServeServer, TheMenuCallWaitsForThePagesChoice) {
  // Pop-up mode is set first, so the click below opens a menu and the reply carries it.
  ASSERT_EQ(SetPin(LEFT_CLICK_MODE, POP_UP)["value"], POP_UP);
  const json opened = Json(ClickStageTwo());
  ASSERT_TRUE(opened.contains("menu")) << opened.dump();
  // Item ids come from the reply and are looked up by each item's path.
  int32_t sustain_three = 0;
  for (const json& item : opened["menu"]["items"]) {
    if (item["path"] == "Sustain Stage>3") sustain_three = item["id"];
  }
  // Still 0 means no Sustain Stage>3 item was found.
  ASSERT_NE(sustain_three, 0) << opened.dump();

  // While the call waits: other GUI calls are refused, paints and reads
  // still run, and a choice the menu does not offer leaves it open.
  const auto busy = Post("/api/mouse", R"({"module": "env", "kind": "up", "x": 75, "y": 150})");
  // The mouse-up refused here with 409 is sent again after the choice and then gets 200.
  EXPECT_EQ(busy->status, 409);
  EXPECT_EQ(Post("/api/pins", json{{"module", "env"}, {"index", 37}, {"value", 20}}.dump())->status,
            409);
  EXPECT_EQ(m_client->Get("/api/panel?module=env&width=400&height=200")->status, 200);
  EXPECT_FALSE(Json(m_client->Get("/api/state"))["menu"].is_null());
  EXPECT_EQ(Post("/api/menu", R"({"id": 9999})")->status, 400);
  // Truncated JSON is refused with 400, like an unknown id.
  EXPECT_EQ(Post("/api/menu", R"({"id": )")->status, 400);

  // Choosing sets the Sustain Stage pin to 3 and closes the menu; a later choice gets 409 because
  // no menu is waiting.
  const auto chosen = Post("/api/menu", json{{"id", sustain_three}}.dump());
  ASSERT_EQ(chosen->status, 200) << chosen->body;
  EXPECT_DOUBLE_EQ(PinValue(SUSTAIN_STAGE), 3.0);
  EXPECT_TRUE(Json(m_client->Get("/api/state"))["menu"].is_null());
  EXPECT_EQ(Post("/api/menu", R"({"id": 0})")->status, 409);
  EXPECT_EQ(Post("/api/mouse", R"({"module": "env", "kind": "up", "x": 75, "y": 150})")->status,
            200);
}

TEST_F(ServeServer, AMenuNobodyAnswersIsDismissed) {
  Shut();
  // Restarted with a 100 ms menu timeout, so the menu closes on its own.
  Start(std::chrono::milliseconds(100));
  SetPin(LEFT_CLICK_MODE, POP_UP);
  ASSERT_TRUE(Json(ClickStageTwo()).contains("menu"));
  bool closed = false;
  // Polls up to 500 times, 20 ms apart, for the menu to disappear.
  for (int attempt = 0; attempt < 500 && !closed; ++attempt) {
    closed = Json(m_client->Get("/api/state"))["menu"].is_null();
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(closed);
  EXPECT_DOUBLE_EQ(PinValue(SUSTAIN_STAGE), 7.0);  // the default envelope's
  // With the menu gone, any choice is refused with 409.
  EXPECT_EQ(Post("/api/menu", R"({"id": 203})")->status, 409);
}

// Shut stops and joins the listener while a menu call is still pending; the test passes if it
// returns at all.
TEST_F(ServeServer, StoppingWithAMenuOpenDoesNotHang) {
  SetPin(LEFT_CLICK_MODE, POP_UP);
  ASSERT_TRUE(Json(ClickStageTwo()).contains("menu"));
  Shut();
  SUCCEED();
}

// Refused saves must leave the patch unchanged and create no file; an empty object saves back to
// the patch's own path.
TEST_F(ServeServer, SaveWritesThePatchFileAndNothingElse) {
  const std::string original = Slurp(m_patch);
  const std::set<std::string> files = Listing(m_dir);
  SetPin(MAXIMUM_LEVEL, 15.0);

  const fs::path elsewhere = m_dir / "elsewhere.json";
  // A path field, a file field and truncated JSON are each refused with 400.
  for (const char* body : {R"({"path": "elsewhere.json"})", R"({"file": "/tmp/x.json"})", "{"}) {
    SCOPED_TRACE(body);
    const auto refused = Post("/api/save", body);
    EXPECT_EQ(refused->status, 400) << refused->body;
    EXPECT_EQ(Slurp(m_patch), original);
  }
  EXPECT_FALSE(fs::exists(elsewhere));

  const auto saved = Post("/api/save", "{}");
  ASSERT_EQ(saved->status, 200) << saved->body;
  EXPECT_EQ(Json(saved)["saved"], m_patch.string());
  // The same file names as before: the save overwrites the patch in place.
  EXPECT_EQ(Listing(m_dir), files);
  const json patch = json::parse(Slurp(m_patch), nullptr, false);
  ASSERT_TRUE(patch.is_object());
  EXPECT_NE(Slurp(m_patch), original);
  // The saved patch mentions Maximum Level, the pin written as 15 above.
  EXPECT_NE(patch.dump().find("Maximum Level"), std::string::npos) << patch.dump();
}

TEST_F(ServeServer, RenderPlaysThePatchAsItStands) {
  // An empty body: the render uses the patch as it stands.
  const auto wav = Post("/api/render", "");
  ASSERT_TRUE(wav);
  ASSERT_EQ(wav->status, 200) << wav->body;
  EXPECT_EQ(wav->get_header_value("Content-Type"), "audio/wav");
  EXPECT_EQ(wav->body.substr(0, 4), "RIFF");
  // 480 float samples after the header.
  EXPECT_GE(wav->body.size(), 480u * 4u);
}

}  // namespace
