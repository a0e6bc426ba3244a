// Several sessions in one process, one per thread (as the fleet simulator runs them): each boots its own
// game and plays the whole story, shops and rewarded adverts included, through the world side. Run under ThreadSanitizer by `make test-tsan`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "app/autoplay/Summary.h"
#include "platform/engine/Engine.h"
#include "state/Keys.h"
#include "tests/support/GameWorld.h"

namespace {

struct SessionResult {
  std::string error;
  bool finished = false;
  size_t completed = 0;
  int coins = 0;
  int failedWrites = 0;
};

SessionResult PlaySession(int index) {
  SessionResult r;
  std::filesystem::path data = std::filesystem::temp_directory_path() /
                               ("lifesim-sessions-" + std::to_string(getpid()) + "-" + std::to_string(index));
  std::filesystem::remove_all(data);
  {
    app::Options options;
    options.dataDir = data.string();
    options.assetsDir = testing_support::GameWorld::RepoRoot() + "/assets";
    // Half the sessions reach the maker's web host over loopback HTTP, half in process.
    options.webWire = index % 2 ? eng::WebHost::Wire::InProcess : eng::WebHost::Wire::Loopback;
    app::GameApp game(options);
    if (!game.Boot(r.error)) return r;
    game.engine().log().SetEchoLevel(eng::LogLevel::Off);
    if (!game.StartScene0(&r.error)) return r;
    autoplay::PlayOptions play;
    play.visitShops = true;
    play.pressRewarded = true;
    autoplay::Player player(game.engine(), std::move(play));
    autoplay::PlayResult result = player.Run();
    autoplay::Summary summary = autoplay::Summarize(game.engine(), result);
    r.finished = result.finished;
    r.completed = result.completed.size();
    r.coins = summary.coins;
    r.failedWrites = summary.failedWrites;
    if (result.stuck) r.error = result.stuckReport;
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return r;
}

TEST(Sessions, FourSessionsOnFourThreadsPlayAlike) {
  constexpr int kSessions = 4;
  std::vector<SessionResult> results(kSessions);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i) threads.emplace_back([&results, i] { results[i] = PlaySession(i); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kSessions; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].error, "");
    EXPECT_TRUE(results[i].finished);
    EXPECT_EQ(results[i].completed, size_t(Keys::LastStoryLevel + 1));
    EXPECT_EQ(results[i].failedWrites, 0);
    // Sessions share nothing, so the same seed plays the same game, whichever wire it is on.
    EXPECT_EQ(results[i].coins, results[0].coins);
  }
}

}  // namespace
