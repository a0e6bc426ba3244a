// Bad input reaching the game from outside: the data folder, the device profile and the scene files.
// Each must stop with a message naming the file, and leave the file and the running game as they were.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/store/PrefsTool.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates the parent folders first, because a test may place a file in a data folder that no game
// has made yet. An existing file is replaced whole.
void WriteAll(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Gives each test a temporary root for its data, its profiles and any copied assets, and removes
// it afterwards.
class BadInputTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifesim-badinput-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A copy of the game's assets that a test may spoil.
  fs::path CopyAssets() {
    fs::path assets = root / "assets";
    // Copies into the test's own root, so spoiling a file never touches the assets that other
    // tests load.
    fs::copy(app::GameApp::FindAssetsDir(""), assets, fs::copy_options::recursive);
    return assets;
  }
  app::Options OptionsIn(const std::string& data) {
    app::Options o;
    o.dataDir = (root / data).string();
    return o;
  }
};

TEST_F(BadInputTest, DamagedSettingsStoreStopsStartUpNamingTheFileAndLeavesItUntouched) {
  // Not a database at all, and a database whose pages after the header are overwritten.
  std::string garbage(4096, 'x');
  std::string damaged;
  {
    app::Options o = OptionsIn("seed");
    // Lives in its own block so that the game is gone before its store file is read as raw bytes.
    app::GameApp game(o);
    std::string error;
    ASSERT_TRUE(game.Boot(error)) << error;
  }
  damaged = ReadAll(eng::StoreFileIn((root / "seed").string()));
  ASSERT_GT(damaged.size(), 200u);
  // Bytes 0 to 99 stay as they were, so this file still has its header, while the garbage one has
  // none.
  for (size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xAB);

  for (const std::string& bytes : {garbage, damaged}) {
    SCOPED_TRACE(bytes.size());
    app::Options o = OptionsIn("data" + std::to_string(&bytes == &garbage));
    fs::path file = eng::StoreFileIn(o.dataDir);
    WriteAll(file, bytes);
    app::GameApp game(o);
    std::string error;
    EXPECT_FALSE(game.Boot(error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // A refused start must not repair, recreate or truncate the player's file, so the bytes have
    // to match exactly.
    EXPECT_EQ(ReadAll(file), bytes);
    // Nor may a write-ahead log appear beside it, which would mean that the failed start had begun
    // writing.
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
}

TEST_F(BadInputTest, MalformedDeviceProfileStopsStartUpNamingTheFile) {
  const char* profiles[] = {
      R"({"screenWidth": 1080)",      // cut short
      R"([1, 2])",                    // not an object
      R"({"screenWidth": "wide"})",   // wrong type
      R"({"screenWidth": -5})",       // out of range
      R"({"qualityLevel": 99})",      // beyond the presets
      R"({"screenWidht": 1080})",     // unknown setting
  };
  int n = 0;
  for (const char* text : profiles) {
    SCOPED_TRACE(text);
    app::Options o = OptionsIn("data");
    // The counter gives each text its own file, device0.json to device5.json, so a message has to
    // name the current one and not an earlier one.
    o.deviceFile = (root / ("device" + std::to_string(n++) + ".json")).string();
    WriteAll(o.deviceFile, text);
    app::GameApp game(o);
    game.engine().log().SetEchoLevel(eng::LogLevel::Off);
    std::string error;
    EXPECT_FALSE(game.Boot(error));
    EXPECT_NE(error.find(o.deviceFile), std::string::npos) << error;
    EXPECT_EQ(ReadAll(o.deviceFile), text);
  }
  app::Options o = OptionsIn("data");
  // A profile that was asked for but does not exist is an error too; the game does not fall back
  // to its defaults.
  o.deviceFile = (root / "absent.json").string();
  app::GameApp game(o);
  game.engine().log().SetEchoLevel(eng::LogLevel::Off);
  std::string error;
  EXPECT_FALSE(game.Boot(error));
  EXPECT_NE(error.find(o.deviceFile), std::string::npos) << error;
}

TEST_F(BadInputTest, MalformedNetworkProfileStopsStartUpNamingTheFileAndTheField) {
  struct Case { const char* text; const char* field; };
  // The first text is valid JSON with a refused value, so the message must give the dotted path to
  // the field. The second breaks off before any field can be named, so the parser's complaint is
  // expected instead.
  for (Case c : {Case{R"({"networks": {"max": {"rewarded": {"fillRate": 1.5}}}})", "networks.max.rewarded.fillRate"},
                 Case{R"({"networks": )", "not valid JSON"}}) {
    SCOPED_TRACE(c.text);
    app::Options o = OptionsIn("data");
    o.networksFile = (root / "networks.json").string();
    WriteAll(o.networksFile, c.text);
    app::GameApp game(o);
    game.engine().log().SetEchoLevel(eng::LogLevel::Off);
    std::string error;
    EXPECT_FALSE(game.Boot(error));
    EXPECT_NE(error.find(o.networksFile), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_EQ(ReadAll(o.networksFile), c.text);
  }
}

// Sessions of one process share the parsed profile only while its file stays the same.
TEST_F(BadInputTest, NetworkProfileChangedBetweenSessionsIsReadAgain) {
  app::Options o = OptionsIn("data");
  o.networksFile = (root / "networks.json").string();
  // Lengths differ: a rewrite of the same size within one tick of the file clock looks unchanged.
  for (const char* country : {"DE", "BRA", "BRA"}) {
    SCOPED_TRACE(country);
    WriteAll(o.networksFile, std::string(R"({"country": ")") + country + R"("})");
    app::GameApp game(o);
    game.engine().log().SetEchoLevel(eng::LogLevel::Off);
    std::string error;
    ASSERT_TRUE(game.Boot(error)) << error;
    // The country must match the file as it is now, not as the previous session read it.
    EXPECT_EQ(sdk::adsim::AdSim::Of(game.engine()).profile().country, country);
  }
}

TEST_F(BadInputTest, SceneWithBadFieldIsReportedByValidationAndTheRunKeepsThePreviousScene) {
  fs::path assets = CopyAssets();
  fs::path menu = assets / "scenes" / "mainmenu.json";
  std::string text = ReadAll(menu);
  const std::string field = R"("ScoreText4": "Canvas/MainPanel/Coins/Text")";
  size_t at = text.find(field);
  // Stops here if the scene no longer contains this exact text; replace at npos would throw.
  ASSERT_NE(at, std::string::npos);
  // A number takes the place of an object path. The file stays valid JSON, so the fault shows only
  // when the field itself is read.
  WriteAll(menu, text.replace(at, field.size(), R"("ScoreText4": 42)"));

  app::Options o = OptionsIn("data");
  o.assetsDir = assets.string();
  app::GameApp game(o);
  std::string error;
  // Boot succeeds because scenes are not read yet; the bad field is met by Validate and by the
  // later load.
  ASSERT_TRUE(game.Boot(error)) << error;
  auto problems = game.Validate();
  // One spoilt field gives one problem, and its text must name the file, the object and the field.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("scenes/mainmenu.json"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("'Managers'"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("'ScoreText4'"), std::string::npos) << problems[0];

  // The splash hands over to the menu after its 8 s; the menu fails to load and the splash stays.
  ASSERT_TRUE(game.StartScene0());
  eng::Engine::Scope scope(game.engine());
  game.engine().log().SetEchoLevel(eng::LogLevel::Off);
  // Ten seconds pass the hand-over at eight, leaving time for the failed load to be logged.
  game.engine().RunFor(10, 1.0 / 30);
  ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name, "Splash");
  EXPECT_TRUE(game.engine().log().Contains("Scene 'MainMenu' could not be loaded: scenes/mainmenu.json"));
}

TEST_F(BadInputTest, FirstSceneThatCannotLoadFailsTheStartWithTheLoadError) {
  fs::path assets = CopyAssets();
  // Breaks off after the colon. The splash reaches this file through ads/advertising.json, so the
  // fault lies two files below the scene.
  WriteAll(assets / "config" / "store.json", R"({"type": "StoreConfig", "PackageName": )");
  app::Options o = OptionsIn("data");
  o.assetsDir = assets.string();
  app::GameApp game(o);
  game.engine().log().SetEchoLevel(eng::LogLevel::Off);
  std::string error;
  // The store file plays no part in Boot, so the failure belongs to StartScene0.
  ASSERT_TRUE(game.Boot(error)) << error;
  EXPECT_FALSE(game.StartScene0(&error));
  // The message must carry the whole chain: the scene, the file it includes and, checked next, the
  // file that is broken.
  EXPECT_NE(error.find("Scene 'Splash' could not be loaded: ads/advertising.json"), std::string::npos) << error;
  EXPECT_NE(error.find("config/store.json"), std::string::npos) << error;
}

TEST_F(BadInputTest, MalformedProductCatalogueIsReportedByValidationAndLeftAsItIs) {
  fs::path assets = CopyAssets();
  fs::path catalogue = assets / "catalog" / "products.json";
  const std::string good = ReadAll(catalogue);
  const std::string method = R"("method": "unlockEverything")";
  ASSERT_NE(good.find(method), std::string::npos);
  std::string unknownOperation = good;
  // Only the operation's name changes, so the text still parses and the fault is found when the
  // name is looked up.
  unknownOperation.replace(unknownOperation.find(method), method.size(), R"("method": "unlockNothing")");
  // Three texts fail for different reasons: half a file does not parse, 1e400 exceeds the largest
  // double of about 1.8e308, and the last names an operation that does not exist.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {good.substr(0, good.size() / 2), "parse error"},
      {R"({"products": [], "version": 1e400})", "number overflow"},
      {unknownOperation, "no operation 'unlockNothing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    WriteAll(catalogue, c.text);
    app::Options o = OptionsIn("data");
    o.assetsDir = assets.string();
    app::GameApp game(o);
    std::string error;
    // A broken catalogue does not stop Boot; Validate is what reports it.
    ASSERT_TRUE(game.Boot(error)) << error;
    auto problems = game.Validate();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("IAP catalogue 'catalog/products.json'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    EXPECT_EQ(ReadAll(catalogue), c.text);
  }
  // With the original text back, the same copy gives no problems, so the single problem in each
  // case came from the spoilt catalogue.
  WriteAll(catalogue, good);
  app::Options o = OptionsIn("data");
  o.assetsDir = assets.string();
  app::GameApp game(o);
  std::string error;
  ASSERT_TRUE(game.Boot(error)) << error;
  EXPECT_TRUE(game.Validate().empty());
}

}  // namespace
