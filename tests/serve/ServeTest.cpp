// `game serve` from outside: what files it hands out, what it makes of bad input, and that a running game
// goes on through bad requests, disconnects and several pages at once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/serve/Files.h"
#include "app/serve/Protocol.h"
#include "app/serve/Server.h"
#include "app/serve/State.h"
#include "platform/device/Device.h"
#include "platform/media/Renderer.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/adsim/AdSim.h"
#include "tests/support/GameWorld.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "lifesim-serve-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

TEST(WebFilesTest, ServesOnlyThePageAndTheAssetsItWasShown) {
  TempDir dir;
  fs::path web = dir.path / "web", assets = dir.path / "assets";
  Write(web / "index.html", "<html>");
  Write(web / "app.js", "js");
  Write(web / "package.json", "{}");
  Write(web / "tests" / "run.mjs", "test");
  Write(web / "node_modules" / "three" / "build" / "three.module.js", "three");
  Write(web / "node_modules" / "three" / "package.json", "{}");
  Write(assets / "menu" / "icon.png", "png");
  Write(assets / "menu" / "other.png", "png");
  Write(assets / "scenes" / "build.json", "{}");
  Write(dir.path / "secret.js", "secret");
  fs::create_symlink(dir.path / "secret.js", web / "link.js");

  serve::WebFiles files(web.string(), assets.string());
  files.Name("menu/icon.png");
  files.Name("../secret.js");  // never becomes servable
  struct Case {
    const char* url;
    int status;
  } cases[] = {
      {"/", 200}, {"/index.html", 200}, {"/app.js", 200}, {"/vendor/three.module.js", 200},
      {"/assets/menu/icon.png", 200},
      {"/assets/menu/other.png", 403},          // not shown by the game
      {"/assets/scenes/build.json", 403},
      {"/assets/../secret.js", 403}, {"/../secret.js", 403}, {"/..%2fsecret.js", 403}, {"//etc/passwd", 403},
      {"/package.json", 403},                   // not a page file type
      {"/tests/run.mjs", 403},                  // sub-folders are not the page
      {"/node_modules/three/package.json", 403}, {"/vendor/package.json", 403},
      {"/.hidden.js", 403}, {"/link.js", 404},  // a link that leads outside the folder
      {"/missing.js", 404}, {"", 404},
  };
  for (const Case& c : cases) {
    std::string file, type, reason;
    int status = 0;
    bool ok = files.Resolve(c.url, file, type, status, reason);
    EXPECT_EQ(status, c.status) << c.url << ": " << reason;
    EXPECT_EQ(ok, c.status == 200) << c.url;
    if (ok) {
      EXPECT_NE(fs::path(file).lexically_relative(dir.path).string().substr(0, 2), "..") << c.url;
    }
  }
}

TEST(ProtocolTest, BadCommandsGetAReasonNamingWhatIsWrong) {
  struct Case {
    std::string body;
    const char* reason;  // empty: accepted
  } cases[] = {
      {R"({"action":"tap","x":10,"y":20})", ""},
      {R"({"action":"move","x":0.5,"y":-1})", ""},
      {R"({"action":"watch","speed":16,"levels":"0"})", ""},
      {R"({"action":"answerPopup","id":1,"button":0})", ""},
      {R"({"action":"purchase","result":"complete"})", ""},
      {R"({"action":"consent","personalised":false})", ""},
      {R"({"action":"takeControl"})", ""},
      {R"({"action":"slide","path":"Canvas/Volume","value":0.5})", ""},
      {R"({"action":"slide","path":"Canvas/Volume","value":1.5})", "'value' is out of range"},
      {R"({"action":"toggle"})", "'path' must be a text"},
      {"{not json", "not valid JSON"},
      {"", "not valid JSON"},
      {R"([1,2])", "expected a JSON object"},
      {R"({"x":1})", "'action' must be a text"},
      {R"({"action":"fly"})", "unknown action 'fly'"},
      {R"({"action":"tap","x":"10","y":20})", "'x' must be a number"},
      {R"({"action":"move","x":2,"y":0})", "'x' is out of range"},
      {R"({"action":"watch","speed":17})", "'speed' must be between 1 and 16"},
      {R"({"action":"watch","speed":0})", "'speed' must be between 1 and 16"},
      {R"({"action":"watch","speed":2.5})", "'speed' must be an integer"},
      {R"({"action":"purchase","result":"steal"})", "'result' must be one of \"complete\", \"cancel\""},
      {R"({"action":"advert","id":3,"answer":"skip"})", "'answer' must be one of \"watch\", \"close\", \"click\""},
      {R"({"action":"answerPopup","id":-1,"button":0})", "'id' must be between 0"},
      {R"({"action":"consent"})", "'personalised' must be true or false"},
      {R"({"action":"press","path":7})", "'path' must be a text of at most 512 characters"},
      {std::string(serve::kMaxInputBytes + 1, ' '), "body too large"},
  };
  for (const Case& c : cases) {
    serve::Command command;
    std::string error;
    bool ok = serve::ParseCommand(c.body, command, error);
    EXPECT_EQ(ok, std::string(c.reason).empty()) << c.body.substr(0, 60) << ": " << error;
    if (!ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

TEST(FrameEventTest, APageIsSentEverythingOnceThenOnlyWhatChanged) {
  serve::Frame a, b;
  a.seq = 1;
  a.entries = {{"meta", R"({"frame":1})"}, {"o:Player", R"({"p":[0,0,0]})"}, {"o:Coin", "{}"}};
  b.seq = 2;
  b.entries = {{"meta", R"({"frame":2})"}, {"o:Player", R"({"p":[0,0,0]})"}, {"o:Car", "{}"}};
  json full = json::parse(serve::FrameEvent(nullptr, a));
  EXPECT_TRUE(full["full"].get<bool>());
  EXPECT_EQ(full["set"].size(), 3u);
  json diff = json::parse(serve::FrameEvent(&a, b));
  EXPECT_FALSE(diff["full"].get<bool>());
  EXPECT_EQ(diff["set"], json::parse(R"({"meta":{"frame":2},"o:Car":{}})"));
  EXPECT_EQ(diff["del"], json::parse(R"(["o:Coin"])"));
  EXPECT_EQ(serve::FrameEvent(&b, b), "");  // nothing changed: nothing to send
}

TEST(StateTest, TheCharacterIsDrawnInTheColoursOfItsCurrentMaterials) {
  testing_support::GameWorld world;
  eng::GameObject* player = world.Create("Player");
  player->AddComponent<sdk::controllers::ThirdPersonController>();
  auto* body = world.Create("Body", &player->transform())->AddComponent<eng::SkinnedMeshRenderer>();
  // A skin's colour is in its texture: half red, half blue reads as purple; the material's colour tints it.
  auto cloth = std::make_shared<eng::Material>();
  cloth->mainTexture = std::make_shared<eng::Texture2D>(2, 2);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) cloth->mainTexture->SetPixel(x, y, x ? eng::Color{0, 0, 1, 1} : eng::Color{1, 0, 0, 1});
  auto hair = std::make_shared<eng::Material>();
  hair->color = {0.5f, 0.25f, 0, 1};
  body->sharedMaterials = {cloth, hair};
  serve::StateBuilder builder(world.engine, nullptr);
  json drawn = json::parse(builder.Build({})->entries.at("o:Player"));
  EXPECT_EQ(drawn["kind"], "character");
  EXPECT_EQ(drawn["colours"], json::parse("[[0.5, 0, 0.5, 1], [0.5, 0.25, 0, 1]]"));
  // A new outfit (the shop swaps the materials) is seen at once.
  body->sharedMaterials = {hair};
  drawn = json::parse(builder.Build({})->entries.at("o:Player"));
  EXPECT_EQ(drawn["colours"], json::parse("[[0.5, 0.25, 0, 1]]"));
}

TEST(StateTest, BannersArePlacedOnThePageWhereTheScreenShowsThem) {
  testing_support::GameWorld world;
  eng::Device::Current().SetResolution(1080, 2400, true);  // 420 dpi: a 50-point banner is 131.25 pixels
  auto& sim = sdk::adsim::AdSim::Of(world.engine);
  std::vector<sdk::adsim::AdvertPtr> loaded;
  for (int i = 0; i < 2; ++i)
    sim.Load(sdk::adsim::Network::AdMob, sdk::adsim::Format::Banner, "b",
             [&](const sdk::adsim::LoadResult& r) { loaded.push_back(r.advert); });
  world.Run(2);
  ASSERT_EQ(loaded.size(), 2u);
  ASSERT_TRUE(loaded[0] && loaded[1]);
  sim.PlaceBanner(loaded[0], {"top"}, [](const sdk::adsim::ShowEvent&) {});
  sim.PlaceBanner(loaded[1], {"bottom-left"}, [](const sdk::adsim::ShowEvent&) {});
  serve::StateBuilder builder(world.engine, nullptr);
  json adverts = json::parse(builder.Build({})->entries.at("adverts"));
  ASSERT_EQ(adverts["onScreen"].size(), 2u);
  // The page counts from the top: the top banner at 0, the bottom one a banner's height above 2400.
  EXPECT_EQ(adverts["onScreen"][0]["r"], json::parse("[120, 0, 840, 131.25]"));
  EXPECT_EQ(adverts["onScreen"][1]["r"], json::parse("[0, 2268.75, 840, 131.25]"));
  // What they cover is the same rectangle.
  ASSERT_EQ(adverts["covers"].size(), 2u);
  EXPECT_EQ(adverts["covers"][0]["r"], adverts["onScreen"][0]["r"]);
}

// A booted game served on a free loopback port, its engine running on a thread of the test.
class LiveServer : public ::testing::Test {
 protected:
  TempDir data;
  std::unique_ptr<app::GameApp> game;
  std::unique_ptr<serve::Server> server;
  std::atomic<bool> stop{false};
  std::thread engine;
  std::ostringstream out;

  void SetUp() override {
    app::Options options;
    options.dataDir = data.path.string();
    options.assetsDir = testing_support::GameWorld::RepoRoot() + "/assets";
    game = std::make_unique<app::GameApp>(options);
    std::string error;
    ASSERT_TRUE(game->Boot(error)) << error;
    game->engine().log().SetEchoLevel(eng::LogLevel::Off);
    ASSERT_TRUE(game->StartScene0(&error)) << error;
    serve::ServeOptions so;
    so.port = 0;
    server = std::make_unique<serve::Server>(*game, so);
    ASSERT_TRUE(server->Start(out, error)) << error;
    engine = std::thread([this] { server->RunGame(stop); });
  }
  void TearDown() override {
    stop = true;
    if (engine.joinable()) engine.join();
    if (server) server->Stop();
    server.reset();
    game.reset();
  }
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(5, 0);
    return c;
  }
  json Post(const std::string& body, int& status) {
    auto res = Client().Post("/input", body, "application/json");
    status = res ? res->status : -1;
    return res ? json::parse(res->body, nullptr, false) : json();
  }
  // Whether a fresh stream's entry `key` comes to satisfy `want` within a few seconds.
  bool StreamShows(const std::string& key, const std::function<bool(const json&)>& want) {
    bool seen = false;
    httplib::Client c = Client();
    std::string buffer;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    c.Get("/events", [&](const char* d, size_t n) {
      buffer.append(d, n);
      for (size_t end; !seen && (end = buffer.find("\n\n")) != std::string::npos; buffer.erase(0, end + 2)) {
        if (buffer.rfind("data: ", 0) != 0) continue;
        json event = json::parse(buffer.substr(6, end - 6), nullptr, false);
        if (event.is_object() && event["set"].contains(key)) seen = want(event["set"][key]);
      }
      return !seen && std::chrono::steady_clock::now() < until;
    });
    return seen;
  }
  // Runs `fn` on the engine's thread, between frames, as the game's own code would run.
  template <typename Fn>
  auto OnEngine(Fn fn) {
    auto done = std::make_shared<std::promise<decltype(fn())>>();
    auto result = done->get_future();
    game->engine().mainThread()->Post([fn, done] {
      if constexpr (std::is_void_v<decltype(fn())>) fn(), done->set_value();
      else done->set_value(fn());
    });
    return result.get();
  }
  // The first event of a fresh stream: the full state.
  json Snapshot() {
    json first;
    httplib::Client c = Client();
    std::string buffer;
    c.Get("/events", [&](const char* d, size_t n) {
      buffer.append(d, n);
      size_t end = buffer.find("\n\n");
      if (end == std::string::npos) return true;
      first = json::parse(buffer.substr(6, end - 6), nullptr, false);
      return false;  // hang up: the game must not mind
    });
    return first;
  }
};

TEST_F(LiveServer, BadInputGetsA400AndTheGameGoesOn) {
  json before = Snapshot();
  ASSERT_TRUE(before.is_object());
  EXPECT_TRUE(before["full"].get<bool>());
  int64_t frame = before["set"]["meta"]["frame"].get<int64_t>();
  // The splash as the layout places it: the whole screen.
  EXPECT_EQ(before["set"]["ui:SplashCanvas"]["r"], json::parse("[0,0,1080,2400]"));
  int status = 0;
  for (std::string body : {std::string("{nope"), std::string(R"({"action":"explode"})"),
                           std::string(R"({"action":"move","x":"left"})"), std::string(100 * 1024, 'x')}) {
    json reply = Post(body, status);
    EXPECT_EQ(status, 400) << body.substr(0, 30);
    EXPECT_FALSE(reply["ok"].get<bool>());
    EXPECT_FALSE(reply["error"].get<std::string>().empty());
  }
  // Well-formed but impossible now: refused by the game with its reason.
  json reply = Post(R"({"action":"press","path":"Nowhere/Button"})", status);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(reply["error"].get<std::string>(), "not found: Nowhere/Button");
  reply = Post(R"({"action":"answerPopup","id":99,"button":0})", status);
  EXPECT_EQ(status, 400);
  // Another site's page in the person's browser may not drive the game; the game's own page may.
  const std::string own = "http://127.0.0.1:" + std::to_string(server->port());
  for (const auto& [origin, expected] : {std::pair{std::string("http://evil.example"), 403}, std::pair{own, 200}}) {
    auto res = Client().Post("/input", {{"Origin", origin}}, R"({"action":"move","x":0,"y":0})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, expected) << origin << ": " << res->body;
  }

  // A page that comes back half a second later (about 15 frames at 30 a second) sees the game as it is
  // then, not as it was when the last page left.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  json after = Snapshot();
  EXPECT_GE(after["set"]["meta"]["frame"].get<int64_t>(), frame + 5);
  EXPECT_TRUE(after["set"].contains("store"));
}

TEST_F(LiveServer, TwoPagesBothSeeTheGameAndTheirInputIsAppliedInOrder) {
  std::vector<json> firsts(2);
  std::vector<std::thread> pages;
  for (int i = 0; i < 2; ++i) pages.emplace_back([&, i] { firsts[i] = Snapshot(); });
  for (auto& p : pages) p.join();
  for (const json& f : firsts) {
    ASSERT_TRUE(f.is_object());
    EXPECT_TRUE(f["set"].contains("meta"));
  }
  // Commands from two clients at once: each is answered, none is lost.
  std::atomic<int> answered{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 2; ++i)
    senders.emplace_back([&] {
      for (int k = 0; k < 5; ++k) {
        int status = 0;
        json r = Post(R"({"action":"move","x":0,"y":0})", status);
        if (status == 200 && r["ok"].get<bool>()) ++answered;
      }
    });
  for (auto& s : senders) s.join();
  EXPECT_EQ(answered.load(), 10);
  // One page hands the game to the player, the other changes its speed, the first takes control back:
  // each page's stream shows the other's input, applied in the order it came.
  int status = 0;
  Post(R"({"action":"watch","speed":2,"levels":"0"})", status);
  ASSERT_EQ(status, 200);
  Post(R"({"action":"speed","speed":8})", status);
  ASSERT_EQ(status, 200);
  EXPECT_TRUE(StreamShows("meta", [](const json& m) { return m["watching"] == true && m["speed"] == 8; }));
  Post(R"({"action":"takeControl"})", status);
  EXPECT_TRUE(StreamShows("meta", [](const json& m) { return m["watching"] == false && m["speed"] == 1; }));
  // Too late now: the player no longer plays.
  json late = Post(R"({"action":"speed","speed":4})", status);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(late["error"], "the player is not playing");
}

TEST_F(LiveServer, TheConsentDialogIsShownToThePageAndAnsweredFromIt) {
  namespace consent = sdk::consent;
  OnEngine([] {
    consent::Consent::Get().ShowDialog(
        consent::ConsentDialog().AddSectionWithToggle("Ads", "Ads Personalization", "Adverts for you", true));
  });
  EXPECT_TRUE(StreamShows("dialogs", [](const json& d) {
    return d["consent"].is_object() && d["consent"]["sections"][0]["title"] == "Ads Personalization" &&
           d["consent"]["sections"][0]["on"] == true;
  }));
  int status = 0;
  Post(R"({"action":"consent","personalised":false})", status);
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(StreamShows("dialogs", [](const json& d) { return d["consent"].is_null(); }));
  EXPECT_EQ(OnEngine([] { return consent::Consent::Get().GetConsentState("Ads"); }), consent::ConsentState::No);
  json again = Post(R"({"action":"consent","personalised":true})", status);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(again["error"], "no consent dialog on screen");
}

TEST_F(LiveServer, ATakenPortIsReplacedByAFreeOneAndSaidSo) {
  serve::ServeOptions so;
  so.port = server->port();
  serve::Server second(*game, so);
  std::ostringstream said;
  std::string error;
  ASSERT_TRUE(second.Start(said, error)) << error;
  EXPECT_NE(second.port(), server->port());
  EXPECT_NE(said.str().find("port " + std::to_string(server->port()) + " is taken; using port " +
                            std::to_string(second.port())),
            std::string::npos)
      << said.str();
  second.Stop();
}

}  // namespace
