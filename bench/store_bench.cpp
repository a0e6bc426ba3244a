// Settings store: a durable write to a file store and a read from memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

void BM_StoreIntRead(benchmark::State& state) {
  BenchStore bench;
  // A realistic number of entries: a save with every shop item owned has a few hundred.
  for (int c = 0; c < 5; ++c)
    for (int n = 1; n <= 30; ++n) bench.store().SetInt("p" + std::to_string(c) + "hair" + std::to_string(n), 1);
  bench.store().SetInt("Score", 500);
  const std::string key = "Score";
  for (auto _ : state) benchmark::DoNotOptimize(bench.store().GetInt(key));
}
BENCHMARK(BM_StoreIntRead)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
