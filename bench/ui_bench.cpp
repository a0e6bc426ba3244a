// What the player's look at the screen costs on the real main menu, as the play-through makes one every
// 0.2 s of virtual time: the pressable buttons and their purposes.
// - BM_LookAtMainMenu/moved:0: nothing changed since the last look;
// - BM_LookAtMainMenu/moved:1: a script moved an element since (a RectTransform written between looks).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "app/autoplay/Sight.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace {

void BM_LookAtMainMenu(benchmark::State& state) {
  auto data = std::filesystem::temp_directory_path() / ("lifesim-ui-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  {
    app::Options options;
    options.dataDir = data.string();
    app::GameApp game(options);
    std::string error;
    if (!game.Boot(error) || !game.StartScene0(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    eng::Engine& engine = game.engine();
    engine.log().SetEchoLevel(eng::LogLevel::Off);
    // Played up to the main menu as a person would: consent given, the opening advert sat through.
    autoplay::Player player(engine, {});
    for (int i = 0; i < 30000 && player.screen() != autoplay::Screen::MainMenu; ++i) {
      if (i % 6 == 0) player.Tick();
      engine.Step(1.0 / 30);
    }
    eng::Engine::Scope scope(engine);
    eng::RectTransform* moved = engine.FindObjectOfType<eng::RectTransform>();
    const bool move = state.range(0) != 0;
    if (move && !moved) {
      state.SkipWithError("no element to move");
      return;
    }
    size_t seen = 0;
    for (auto _ : state) {
      if (move) moved->anchoredPosition.x = moved->anchoredPosition.x == 0 ? 1.0f : 0.0f;
      const auto& buttons = autoplay::SeeButtons(engine);
      seen = buttons.size();
      benchmark::DoNotOptimize(seen);
    }
    state.counters["buttons"] = static_cast<double>(seen);
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_LookAtMainMenu)->ArgName("moved")->Arg(0)->Arg(1);

}  // namespace
