// Settings store: a durable write to a file store, a read from memory against an unordered_map lookup of
// the same keys (goal: at most 2x), and the disk syncs of creating a fresh store (goal: one).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/store/Store.h"

namespace {

// A store file in a fresh folder of the temporary directory, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    dir_ = std::filesystem::temp_directory_path() / ("lifesim-store-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::string error;
    store_ = eng::Store::Open((dir_ / "prefs.sqlite").string(), error);
    if (!store_) throw std::runtime_error(error);
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  eng::Store& store() { return *store_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<eng::Store> store_;
};

void BM_StoreDurableIntWrite(benchmark::State& state) {
  BenchStore bench;
  int n = 0;
  for (auto _ : state) bench.store().SetInt("Score", ++n);
  if (!bench.store().lastWriteError().empty()) state.SkipWithError(bench.store().lastWriteError().c_str());
}
BENCHMARK(BM_StoreDurableIntWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A realistic number of entries: a save with every shop item owned has a few hundred.
template <class Put>
void FillLikeASave(Put&& put) {
  for (int c = 0; c < 5; ++c)
    for (int n = 1; n <= 30; ++n) put("p" + std::to_string(c) + "hair" + std::to_string(n), 1);
  put("Score", 500);
}

void BM_StoreIntRead(benchmark::State& state) {
  BenchStore bench;
  FillLikeASave([&](const std::string& k, int v) { bench.store().SetInt(k, v); });
  const std::string key = "Score";
  for (auto _ : state) benchmark::DoNotOptimize(bench.store().GetInt(key));
}
BENCHMARK(BM_StoreIntRead)->Repetitions(5)->ReportAggregatesOnly(true);

// The yardstick of the read: the same lookup in a plain unordered_map.
void BM_UnorderedMapRead(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  FillLikeASave([&](const std::string& k, int v) { map[k] = v; });
  const std::string key = "Score";
  for (auto _ : state) {
    auto it = map.find(key);
    benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
  }
}
BENCHMARK(BM_UnorderedMapRead)->Repetitions(5)->ReportAggregatesOnly(true);

// What a level-0 session asks of its store: a fresh file, 21 writes of a dozen keys (some written again,
// one string), and the close with its checkpoint. CPU time is the figure: the disk's wait is not.
void BM_StoreSession(benchmark::State& state) {
  static const char* const keys[] = {"Session", "Volume", "EnableAds", "OpneLevels", "CurrentLevel", "GotOriginals",
                                     "OriginalResolutionWidth", "OriginalResolutionHeight", "SelectedShoes",
                                     "ClothChange", "Score", "Score", "Score", "Score", "Score", "Score", "Score",
                                     "Score", "OpneLevels", "EnableAds", "CurrentLevel"};
  for (auto _ : state) {
    BenchStore bench;
    int n = 0;
    for (const char* key : keys) bench.store().SetInt(key, ++n);
    bench.store().SetString("RewardsCompletionDateTime", "2026-12-24 08:00:00");
    if (!bench.store().lastWriteError().empty()) state.SkipWithError(bench.store().lastWriteError().c_str());
  }
}
BENCHMARK(BM_StoreSession)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// Disk syncs of this process, counted by standing in front of the C library's.
namespace {
std::atomic<int> gSyncs{0};
template <class Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
}  // namespace
extern "C" int fsync(int fd) {
  ++gSyncs;
  static auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}
extern "C" int fdatasync(int fd) {
  ++gSyncs;
  static auto next = Next<int (*)(int)>("fdatasync");
  return next(fd);
}

namespace {

// Opening a fresh store and closing it again; the first write after it is counted apart, since every run's
// first write pays for starting the write-ahead log, fresh store or not.
void BM_FreshStoreSyncs(benchmark::State& state) {
  int syncs = 0;
  int firstWrite = 0;
  for (auto _ : state) {
    int before = gSyncs;
    { BenchStore bench; }
    syncs = gSyncs - before;
    BenchStore bench;
    before = gSyncs;
    bench.store().SetInt("Score", 1);
    firstWrite = gSyncs - before;
  }
  state.counters["disk_syncs"] = syncs;
  state.counters["first_write_syncs"] = firstWrite;
}
BENCHMARK(BM_FreshStoreSyncs)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
