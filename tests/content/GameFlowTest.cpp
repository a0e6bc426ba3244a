// The whole story from a fresh install, played through the world side only: splash, main menu, mode and
// level choice, every level's tasks, its completion panel and the next level, from level 0 to level 27.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "platform/engine/Engine.h"
#include "state/Keys.h"
#include "tests/support/GameWorld.h"

namespace {

TEST(GameFlowTest, EveryStoryLevelIsCompletedInOrderFromTheMenu) {
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("lifesim-content-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::vector<std::string> errors;
  {
    app::Options options;
    options.dataDir = data.string();
    options.assetsDir = testing_support::GameWorld::RepoRoot() + "/assets";
    app::GameApp game(options);
    std::string error;
    ASSERT_TRUE(game.Boot(error)) << error;
    eng::Engine& engine = game.engine();
    engine.log().SetEchoLevel(eng::LogLevel::Off);
    engine.log().AddListener([&](const eng::LogLine& line) {
      if (line.level == eng::LogLevel::Error) errors.push_back(line.text);
    });
    game.StartScene0();
    autoplay::PlayOptions play;  // levels 0 to 27
    autoplay::Player player(engine, play);
    autoplay::PlayResult result = player.Run();

    ASSERT_TRUE(result.finished) << result.stuckReport;
    std::vector<int> story(28);
    std::iota(story.begin(), story.end(), 0);
    EXPECT_EQ(result.completed, story);
    EXPECT_EQ(result.skipped, 0);
    eng::Engine::Scope scope(engine);
    EXPECT_EQ(Keys::OpneLevels.Get(), 28);
    // 200 per level and 50 per task started, at the least.
    EXPECT_GE(Keys::Score.Get(), 28 * (200 + 2 * 50));
  }
  std::filesystem::remove_all(data);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
