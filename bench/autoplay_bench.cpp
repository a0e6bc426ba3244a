// Whole sessions on the virtual clock.
// - a play-through of every level with the networks' adverts on (every full-screen advert watched to its
//   end): simulated seconds per wall second (goal: at least 40,000x), peak RSS (goal: under 64 MB);
// - fresh install -> menu -> level 0 completed, one after another in one process: sessions per core-second
//   (goal: at least 500), and the same as a fleet, N sessions on T threads, each on its own data folder;
// - peak memory per extra concurrent session (goal: under 2 MB).
// Run alone for clean figures: benchmarks --benchmark_filter=Autoplay|Session|Fleet
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "platform/sdk/adsim/AdSim.h"

namespace {

double PeakRssMb() {
  // VmHWM can be reset (see ResetPeakRss); ru_maxrss cannot.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Starts a new peak: the high-water mark drops to the memory in use now.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The data folders of the sessions a benchmark plays. Removing them is the uninstall, not part of a
// session, so it happens outside the measured part: at Clear or when the list goes.
class Installs {
 public:
  Installs() = default;
  Installs(const Installs&) = delete;
  Installs& operator=(const Installs&) = delete;
  ~Installs() { Clear(); }

  // A folder that does not exist yet: the session starts from a fresh install.
  std::filesystem::path Fresh(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("lifesim-bench-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::lock_guard lock(mutex_);
    folders_.push_back(dir);
    return dir;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    for (const auto& dir : folders_) std::filesystem::remove_all(dir);
    folders_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

// Full-screen adverts the session's networks showed.
int64_t AdvertsWatched(eng::Engine& engine) {
  namespace adsim = sdk::adsim;
  int64_t adverts = 0;
  for (int n = 0; n < adsim::kNetworks; ++n)
    for (int f = 0; f < adsim::kFormats; ++f)
      if (adsim::IsFullScreen(adsim::Format(f)))
        adverts += adsim::AdSim::Of(engine).stats(adsim::Network(n), adsim::Format(f)).impressions;
  return adverts;
}

// One session from a fresh install in a folder of `installs`: boot, scene 0, play `levels`.
using Wire = eng::WebHost::Wire;

bool PlaySession(const char* levels, Installs& installs, autoplay::PlayResult& result, std::string& error,
                 int64_t* adverts = nullptr, Wire wire = Wire::Loopback) {
  app::Options options;
  options.dataDir = installs.Fresh("session").string();
  options.webWire = wire;
  app::GameApp game(options);
  if (!game.Boot(error)) return false;
  game.engine().log().SetEchoLevel(eng::LogLevel::Off);
  if (!game.StartScene0(&error)) return false;
  autoplay::PlayOptions play;
  autoplay::ParseLevels(levels, play.levels, error);
  autoplay::Player player(game.engine(), play);
  result = player.Run();
  if (adverts) *adverts += AdvertsWatched(game.engine());
  if (!result.finished) error = "the play-through did not complete every level (run game autoplay to see where)";
  return result.finished;
}

// The argument is the web host's wire (0 loopback, 1 in process). The first run also parses the documents
// and decodes the textures of the process; the second finds them in the process's caches.
void BM_AutoplayAllLevels(benchmark::State& state) {
  const Wire wire = state.range(0) ? Wire::InProcess : Wire::Loopback;
  Installs installs;
  double simulated = 0, wall = 0;
  int64_t completed = 0, frames = 0, adverts = 0;
  for (auto _ : state) {
    autoplay::PlayResult r;
    std::string error;
    // The default network profile fills every format: the player watches each full-screen advert.
    if (!PlaySession("0-27", installs, r, error, &adverts, wire)) {
      state.SkipWithError(error.c_str());
      return;
    }
    simulated += r.simulatedSeconds;
    wall += r.wallSeconds;
    frames += r.frames;
    completed += static_cast<int64_t>(r.completed.size());
    state.PauseTiming();
    installs.Clear();
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["simulated_s"] = simulated / n;
  state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["levels"] = static_cast<double>(completed) / n;
  state.counters["adverts_watched"] = static_cast<double>(adverts) / n;
  state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_AutoplayAllLevels)->ArgName("in_process")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fresh install -> menu -> level 0 completed, sessions one after another on this thread; the argument is
// the web host's wire (0 loopback, 1 in process). The first session of a process also pays for start-up
// (documents parsed, textures decoded), so it is played before the measured ones.
void BM_SessionsPerCoreSecond(benchmark::State& state) {
  const Wire wire = state.range(0) ? Wire::InProcess : Wire::Loopback;
  Installs installs;
  std::string error;
  autoplay::PlayResult r;
  if (!PlaySession("0", installs, r, error, nullptr, wire)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpu = 0;
  for (auto _ : state) {
    double before = ProcessCpuSeconds();
    if (!PlaySession("0", installs, r, error, nullptr, wire)) {
      state.SkipWithError(error.c_str());
      return;
    }
    cpu += ProcessCpuSeconds() - before;
    installs.Clear();
  }
  state.counters["sessions_per_core_s"] = cpu > 0 ? static_cast<double>(state.iterations()) / cpu : 0;
}
BENCHMARK(BM_SessionsPerCoreSecond)->ArgName("in_process")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Runs `sessions` level-0 sessions on `threads` threads (each thread takes the next session when it is
// free); false with the first error.
bool RunFleet(int sessions, int threads, Installs& installs, std::string& error, Wire wire = Wire::Loopback) {
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::string firstError;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < sessions && !failed; i = next++) {
        autoplay::PlayResult r;
        std::string e;
        if (!PlaySession("0", installs, r, e, nullptr, wire) && !failed.exchange(true)) firstError = e;
      }
    });
  for (auto& th : pool) th.join();
  error = firstError;
  return !failed;
}

// A fleet in one process: args are {sessions, threads, wire (0 loopback, 1 in process)}.
void BM_Fleet(benchmark::State& state) {
  const int sessions = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  const Wire wire = state.range(2) ? Wire::InProcess : Wire::Loopback;
  Installs installs;
  std::string error;
  autoplay::PlayResult r;
  if (!PlaySession("0", installs, r, error, nullptr, wire)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpu = 0;
  for (auto _ : state) {
    double before = ProcessCpuSeconds();
    if (!RunFleet(sessions, threads, installs, error, wire)) {
      state.SkipWithError(error.c_str());
      return;
    }
    cpu += ProcessCpuSeconds() - before;
    state.PauseTiming();
    installs.Clear();
    state.ResumeTiming();
  }
  state.counters["sessions_per_core_s"] =
      cpu > 0 ? static_cast<double>(state.iterations()) * sessions / cpu : 0;
}
BENCHMARK(BM_Fleet)->ArgNames({"sessions", "threads", "in_process"})->Args({32, 4, 0})->Args({32, 1, 1})->Args({32, 2, 1})->Args({32, 4, 1})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Peak memory with one session, then with 1 + `extra` sessions at the same time; the difference per extra
// session is what each further session of a fleet costs.
void BM_SessionPeakMemory(benchmark::State& state) {
  const int extra = static_cast<int>(state.range(0));
  Installs installs;
  std::string error;
  autoplay::PlayResult r;
  double single = 0, concurrent = 0;
  for (auto _ : state) {
    if (!PlaySession("0", installs, r, error)) {  // caches and start-up costs belong to the first session
      state.SkipWithError(error.c_str());
      return;
    }
    ResetPeakRss();
    if (!PlaySession("0", installs, r, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    single = PeakRssMb();
    ResetPeakRss();
    if (!RunFleet(1 + extra, 1 + extra, installs, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    concurrent = PeakRssMb();
  }
  state.counters["peak_one_MB"] = single;
  state.counters["peak_concurrent_MB"] = concurrent;
  state.counters["MB_per_extra_session"] = (concurrent - single) / extra;
}
BENCHMARK(BM_SessionPeakMemory)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
