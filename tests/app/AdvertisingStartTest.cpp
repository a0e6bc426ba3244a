// The advertising object of scene 0 as the game boots it: remote settings, identifiers and the
// cross-promotion catalogues come over the real HTTP path from the maker's web host, and
// `game --remote FILE` replaces the remote template.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ads/AdsManager.h"
#include "ads/core/AdsConfig.h"
#include "app/GameApp.h"
#include "crosspromo/InHouseScreen.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "platform/web/WebHost.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary root, with the game's data folder one level below it. Files
// written beside the data folder therefore still land where a test can find them, and go when the
// root is removed.
class AdvertisingStartTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifesim-adstart-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw when something cannot be deleted.
    fs::remove_all(root, ec);
  }
  // Boots a game and plays `seconds` of scene 0, letting every answer of the web host arrive.
  std::unique_ptr<app::GameApp> Start(const std::string& remoteFile, bool offline, double seconds = 3) {
    app::Options o;
    o.dataDir = (root / "data").string();
    o.remoteFile = remoteFile;
    auto game = std::make_unique<app::GameApp>(o);
    game->engine().log().SetEchoLevel(eng::LogLevel::Off);
    std::string error;
    EXPECT_TRUE(game->Boot(error)) << error;
    // Device::Current needs a current engine. The scope ends when Start returns, so each test
    // opens its own on the returned game.
    eng::Engine::Scope scope(game->engine());
    // Set after Boot but before scene 0 starts, so the scene's first requests already find no
    // network.
    if (offline) eng::Device::Current().SetInternetReachability(eng::NetworkReachability::NotReachable);
    EXPECT_TRUE(game->StartScene0(&error)) << error;
    Play(*game, seconds);
    return game;
  }
  // Plays up to `seconds` (until `done`, if given), letting every answer of the web host arrive.
  static bool Play(app::GameApp& game, double seconds, const std::function<bool()>& done = {}) {
    eng::Engine::Scope scope(game.engine());
    // Three seconds make about 60 steps. With zero seconds the loop does not run at all, which
    // leaves scene 0 started but not yet played.
    for (double t = 0; t < seconds; t += 0.05) {
      if (done && done()) return true;
      // Answers arrive in real time while the game clock moves only by Step. Waiting before each
      // step keeps game time from running ahead of the web host.
      game.engine().EnsureService<eng::HttpClient>().WaitIdle(5);
      game.engine().Step(0.05);
    }
    // Looks once more, since the last step may have met the condition. Without a condition the
    // result is false, so such callers ignore it.
    return done && done();
  }
};

}  // namespace

TEST_F(AdvertisingStartTest, RemoteSettingsAndIdentifiersComeFromTheWebHost) {
  auto game = Start("", false);
  eng::Engine::Scope scope(game->engine());
  ads::AdsConfigSource* source = ads::AdsConfigSource::Instance();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->adsConfigAndroid, nullptr);
  EXPECT_EQ(source->adsConfigAndroid->InterstitialID, "admob-interstitialid");
  EXPECT_EQ(source->adsConfigAndroid->PackageName, "com.lifesim.mother");
  // The offline test finds the same InterstitialID in the packaged identifiers, so that value
  // alone does not prove a download. The log lines and the request count do.
  EXPECT_TRUE(game->engine().log().Contains("Remote => Remote data loaded and ready for use."));
  EXPECT_FALSE(game->engine().log().Contains("Error downloading JSON file"));
  EXPECT_GE(game->engine().EnsureService<eng::WebHost>().requests(), 2);
  EXPECT_EQ(AdsManager::Instance()->interstitial_value, "AIM");
}

TEST_F(AdvertisingStartTest, ARemoteFileGivenOnTheCommandLineReplacesTheTemplate) {
  fs::path remote = root / "remote.json";
  // Both parameters are written as strings; the text "false" has to arrive as the boolean CP_Ads,
  // and from that DisableCPAds becomes true.
  std::ofstream(remote) << R"({"parameters": {"interstitial": {"defaultValue": {"value": "MIA"}},
                                              "CP_Ads": {"defaultValue": {"value": "false"}}}})";
  auto game = Start(remote.string(), false);
  eng::Engine::Scope scope(game->engine());
  EXPECT_EQ(AdsManager::Instance()->interstitial_value, "MIA");
  EXPECT_FALSE(AdsManager::Instance()->CP_Ads);
  EXPECT_TRUE(AdsManager::Instance()->DisableCPAds) << "computed at start-up step 2";
}

TEST_F(AdvertisingStartTest, OfflineThePackagedIdentifiersAndTheDefaultsStand) {
  auto game = Start("", true);
  eng::Engine::Scope scope(game->engine());
  EXPECT_EQ(ads::AdsConfigSource::Instance()->adsConfigAndroid->InterstitialID, "admob-interstitialid");
  EXPECT_TRUE(game->engine().log().Contains("Error downloading JSON file: Network is unreachable"));
  EXPECT_TRUE(game->engine().log().Contains("Remote => FetchComplete was unsuccessful"));
  // Requests stop at the reachability check, before the web host sees any of them.
  EXPECT_EQ(game->engine().EnsureService<eng::WebHost>().requests(), 0);
}

TEST_F(AdvertisingStartTest, AHostileCatalogueFromTheWebHostWritesNothingOutsideTheDataFolderAndTheGameGoesOn) {
  // Zero seconds, so the overrides below are in place before the game is stepped and can ask for a
  // catalogue.
  auto game = Start("", false, 0);
  eng::WebHost& web = game->engine().EnsureService<eng::WebHost>();
  auto item = [](const std::string& id, const std::string& picture) {
    return R"({"AppTitle": "X", "Id": ")" + id + R"(", "IconUrl": [")" + picture +
           R"("], "m_Probability": {"m_ChanceWeight": 5}})";
  };
  const std::string absolute = (root / "absolute").string();
  // The id becomes part of the cached picture's name, as in IconGamecom.lifesim.petvetImage0.png,
  // which is why some ids carry path steps. The one usable entry comes last, so it is reached only
  // if the entries before it do not stop the list.
  web.Override("/crosspromo/catalogue_icon.json",
               R"({"AppsList-Android": [)" + item("../../escape", "pictures/petvet_icon0.png") + "," +
                   item("/../../escape", "pictures/petvet_icon0.png") + "," +
                   item(absolute, "pictures/petvet_icon0.png") + "," + item("com.html", "pictures/html.png") + "," +
                   item("com.huge", "pictures/huge.png") + "," +
                   item("com.lifesim.petvet", "pictures/petvet_icon0.png") + "]}");
  web.Override("/crosspromo/pictures/html.png", "<html><body>not a picture</body></html>");
  // 3,145,728 bytes that are not a picture, served under a picture's name.
  web.Override("/crosspromo/pictures/huge.png", std::string(3u << 20, '\x89'));
  // The 2,097,152 spaces after the opening bracket are there to push the catalogue over the size
  // cap.
  web.Override("/crosspromo/catalogue_render.json", "{\"AppsList-Android\": [" + std::string(2u << 20, ' '));

  // Returns an empty string while no tile is on screen, which is what the wait below polls for.
  auto tileGame = [&] {
    for (const crosspromo::ScreenInHouseAdvert& a : crosspromo::InHouseOnScreen(game->engine()))
      if (a.slot == "InHouseTile") return a.game;
    return std::string();
  };
  ASSERT_TRUE(Play(*game, 30, [&] { return !tileGame().empty(); }));
  EXPECT_EQ(tileGame(), "com.lifesim.petvet");
  // Six more seconds give the tile time to rotate. It stays on the same game because no other
  // entry was accepted.
  Play(*game, 6);
  EXPECT_EQ(tileGame(), "com.lifesim.petvet") << "the tile rotates on";

  std::vector<std::string> files;
  // Walks the whole root, not just the data folder, so a file written beside the data folder is
  // seen and fails the prefix check below.
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
  for (const std::string& f : files) {
    // rfind with position 0 tests only the start of the path.
    EXPECT_EQ(f.rfind("data/", 0), 0u) << f;
    EXPECT_EQ(f.find("escape"), std::string::npos) << f;
    EXPECT_EQ(f.find("absolute"), std::string::npos) << f;
    EXPECT_EQ(f.find("com.h"), std::string::npos) << f;  // the html and the oversized picture
    EXPECT_NE(f, "data/Render_MoreApps.json") << "a catalogue over the size cap is not cached";
  }
  EXPECT_NE(std::find(files.begin(), files.end(), "data/IconGamecom.lifesim.petvetImage0.png"), files.end());
  EXPECT_FALSE(fs::exists(absolute + "Image0.png"));
  // Two steps up from root/data is the parent of root, which the walk above does not cover, so it
  // is checked separately.
  EXPECT_FALSE(fs::exists(root.parent_path() / "escapeImage0.png"));
}
