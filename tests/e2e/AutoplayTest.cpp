// End to end: the player plays the shipped game from a fresh data folder through the world side only,
// and the settings entries and analytics events it leaves behind follow the game's rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "app/autoplay/Summary.h"
#include "platform/engine/Engine.h"
#include "platform/store/Store.h"
#include "tests/support/GameWorld.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("lifesim-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path() const { return path_.string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name) << text;
  }

 private:
  std::filesystem::path path_;
};

struct Played {
  autoplay::PlayResult result;
  autoplay::Summary summary;
  std::vector<std::string> intents;
  std::vector<std::string> errors;  // error lines the game logged
  int Entry(const std::string& key) const {
    for (const auto& e : summary.entries)
      if (e.key == key) return e.i;
    return -1;
  }
  int Events(const std::string& name) const {
    auto it = summary.events.find(name);
    return it == summary.events.end() ? 0 : it->second;
  }
  bool Intended(const std::string& fragment) const {
    return std::any_of(intents.begin(), intents.end(),
                       [&](const std::string& i) { return i.find(fragment) != std::string::npos; });
  }
};

Played Play(const std::string& levels, bool visitShops = false, const std::string& assets = {},
            double stuckSeconds = 300, const std::string& remoteFile = {}) {
  TempFolder data;
  app::Options options;
  options.dataDir = data.path();
  options.assetsDir = assets.empty() ? testing_support::GameWorld::RepoRoot() + "/assets" : assets;
  options.remoteFile = remoteFile;
  app::GameApp game(options);
  std::string error;
  EXPECT_TRUE(game.Boot(error)) << error;
  Played played;
  eng::Engine& engine = game.engine();
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  engine.log().AddListener([&](const eng::LogLine& line) {
    if (line.level == eng::LogLevel::Error) played.errors.push_back(line.text);
  });
  game.StartScene0();
  autoplay::PlayOptions play;
  EXPECT_TRUE(autoplay::ParseLevels(levels, play.levels, error)) << error;
  play.visitShops = visitShops;
  play.stuckSeconds = stuckSeconds;
  play.trace = [&](const std::string& line) { played.intents.push_back(line); };
  autoplay::Player player(engine, play);
  played.result = player.Run();
  played.summary = autoplay::Summarize(engine, played.result);
  return played;
}

// Levels 0 to 2 (2 is the trumpet set-piece), the skip past 3 to 5, and driving level 6.
TEST(Autoplay, PlaysSetPieceAndDrivingLevelsFromAFreshInstall) {
  Played p = Play("0-2,6");
  ASSERT_TRUE(p.result.finished) << p.result.stuckReport;
  EXPECT_EQ(p.result.completed, (std::vector<int>{0, 1, 2, 6}));
  EXPECT_EQ(p.result.skipped, 3);
  EXPECT_TRUE(p.errors.empty()) << p.errors.front();

  // Three next-level presses and three skips each raise "OpneLevels" by one; only completing level 0,
  // the highest unlocked level at the time, raises it once more.
  EXPECT_EQ(p.Entry("OpneLevels"), 7);
  EXPECT_EQ(p.Entry("CurrentLevel"), 6);
  EXPECT_EQ(p.Entry("Session"), 1);
  // 200 per completion and per skip, 50 per task started, plus pickups.
  EXPECT_GE(p.Entry("Score"), 4 * 200 + 3 * 200);
  EXPECT_EQ(p.summary.coins, p.Entry("Score"));

  for (int level : {0, 1, 2, 6}) EXPECT_EQ(p.Events("level_Complete_" + std::to_string(level)), 1) << level;
  for (int level : {4, 5, 6}) EXPECT_EQ(p.Events("_skiplevel" + std::to_string(level)), 1) << level;
  EXPECT_EQ(p.Events("level_Complete_3"), 0);
  EXPECT_EQ(p.Events("Session_1"), 1);
  EXPECT_EQ(p.Events("mainmenu"), 1);
  EXPECT_EQ(p.Events("levelselection"), 1);

  // It got there by playing: the trumpet's buttons in level 2, the car in level 6.
  EXPECT_TRUE(p.Intended("press the task button of level 2"));
  EXPECT_TRUE(p.Intended("drive to the marker of task 1 (Levels/Level6/"));
  EXPECT_GE(p.result.simulatedSeconds, 60.0);
}

// 28 is reached only through the skip from 27, so after completing 27 the player goes back through the
// menu, finds level 27 in the third mode's panel and skips it.
TEST(Autoplay, ReachesTheLastLevelThroughTheSkipFrom27) {
  Played p = Play("27-28");
  ASSERT_TRUE(p.result.finished) << p.result.stuckReport;
  EXPECT_EQ(p.result.completed, (std::vector<int>{27, 28}));
  EXPECT_EQ(p.Entry("CurrentLevel"), 28);
  EXPECT_EQ(p.Events("level_Complete_27"), 1);
  EXPECT_EQ(p.Events("level_Complete_28"), 1);
  EXPECT_EQ(p.Events("_skiplevel28"), 1);
  EXPECT_EQ(p.Events("mainmenu"), 2);
  EXPECT_TRUE(p.Intended("start level 27 to skip on to level 28"));
  EXPECT_TRUE(p.errors.empty()) << p.errors.front();
}

TEST(Autoplay, VisitsTheRewardBoxAndShopsOnRequest) {
  Played p = Play("0", true);
  ASSERT_TRUE(p.result.finished) << p.result.stuckReport;
  EXPECT_EQ(p.Entry("CurrentRewardIndex"), 6);  // all six rewards of the box taken
  EXPECT_GT(p.Entry("Gems"), 0);
  EXPECT_TRUE(p.Intended("visit the shops: btnPlayerSelecitonPet"));
  EXPECT_TRUE(p.errors.empty()) << p.errors.front();
}

// The interstitial order "AX" shows AdMob's interstitial and then the maker's own on the same request;
// the network advert lies above every canvas, so the player answers it before the in-house one under it.
TEST(Autoplay, AnswersTheNetworkAdvertAboveTheInHouseOne) {
  TempFolder remote;
  remote.Write("remote.json", R"({"parameters": {"interstitial": {"defaultValue": {"value": "AX"}}}})");
  Played p = Play("0", false, {}, 60, remote.path() + "/remote.json");
  ASSERT_TRUE(p.result.finished) << p.result.stuckReport;
  EXPECT_GE(p.Events("Inter_Failed"), 1);
  EXPECT_GE(p.Events("ADMOB_Inter_End"), 1);
  EXPECT_TRUE(p.Intended("close the in-house advert"));
}

// A game whose menu offers nothing the player recognises: the run stops and says where and what it was
// trying, with the buttons on screen.
TEST(Autoplay, ADeadEndIsReportedAsStuck) {
  TempFolder assets;
  assets.Write("scenes/build.json",
               R"({"scenes": ["Start", "Menu"], "files": {"Start": "scenes/start.json", "Menu": "scenes/menu.json"}})");
  assets.Write("scenes/start.json", R"({"objects": [{"name": "Logo", "components": [{"type": "Splash"}]}]})");
  assets.Write("scenes/menu.json",
               R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
                   "children": [{"name": "Odd", "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
  Played p = Play("0", false, assets.path(), 20);
  EXPECT_FALSE(p.result.finished);
  ASSERT_TRUE(p.result.stuck);
  EXPECT_NE(p.result.stuckReport.find("no progress for 20 s"), std::string::npos) << p.result.stuckReport;
  EXPECT_NE(p.result.stuckReport.find("scene Menu, screen loading: wait while the screen loads"), std::string::npos)
      << p.result.stuckReport;
  EXPECT_NE(p.result.stuckReport.find("Canvas/Odd [unknown]"), std::string::npos) << p.result.stuckReport;
  EXPECT_LT(p.result.simulatedSeconds, 8 + 21);
}

}  // namespace
