// A whole play-through on the virtual clock: how much faster than real time it runs and how much memory
// the process needs at its peak, with the networks' adverts on (every full-screen advert watched to its
// end). Goal: all 28 levels at least 1000x real time, peak RSS under 64 MB.
// Run alone for a clean peak: benchmarks --benchmark_filter=Autoplay
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "platform/sdk/adsim/AdSim.h"

namespace {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Play(benchmark::State& state, const char* levels) {
  double simulated = 0, wall = 0;
  int64_t completed = 0, frames = 0, adverts = 0;
  bool finished = true;
  int run = 0;
  for (auto _ : state) {
    std::filesystem::path data = std::filesystem::temp_directory_path() /
                                 ("lifesim-autoplay-bench-" + std::to_string(getpid()) + "-" + std::to_string(run++));
    std::filesystem::remove_all(data);
    {
      app::Options options;
      options.dataDir = data.string();
      app::GameApp game(options);
      std::string error;
      if (!game.Boot(error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      game.engine().log().SetEchoLevel(eng::LogLevel::Off);
      game.StartScene0();
      autoplay::PlayOptions play;
      autoplay::ParseLevels(levels, play.levels, error);
      autoplay::Player player(game.engine(), play);
      autoplay::PlayResult r = player.Run();
      simulated += r.simulatedSeconds;
      wall += r.wallSeconds;
      frames += r.frames;
      completed += static_cast<int64_t>(r.completed.size());
      // The default network profile fills every format: the player watches each full-screen advert.
      namespace adsim = sdk::adsim;
      for (int n = 0; n < adsim::kNetworks; ++n)
        for (int f = 0; f < adsim::kFormats; ++f)
          if (adsim::IsFullScreen(adsim::Format(f)))
            adverts += adsim::AdSim::Of(game.engine()).stats(adsim::Network(n), adsim::Format(f)).impressions;
      finished = finished && r.finished;
    }
    std::filesystem::remove_all(data);
  }
  if (!finished) state.SkipWithError("the play-through did not complete every level (run game autoplay to see where)");
  double n = static_cast<double>(state.iterations());
  state.counters["simulated_s"] = simulated / n;
  state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["levels"] = static_cast<double>(completed) / n;
  state.counters["adverts_watched"] = static_cast<double>(adverts) / n;
  state.counters["peak_rss_MB"] = PeakRssMb();
}

void BM_AutoplayAllLevels(benchmark::State& state) { Play(state, "0-27"); }
BENCHMARK(BM_AutoplayAllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AutoplayFirstLevel(benchmark::State& state) { Play(state, "0"); }
BENCHMARK(BM_AutoplayFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
