// HTTP client against the loopback server: a burst of 1,000 concurrent GETs of a 10 KB document, and one
// GET at a time. Times run from Get() to the completion seen on the main thread. After each benchmark the
// client's thread and connections must be gone (the run fails otherwise).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/Http.h"
#include "platform/net/testserver/TestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t CountEntries(const char* folder) {
  size_t n = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

struct Resources {
  size_t threads = CountEntries("/proc/self/task");
  size_t files = CountEntries("/proc/self/fd");
  bool operator==(const Resources&) const = default;
};

// The server closes its side of idle connections a moment after the client has gone.
bool SettlesBackTo(const Resources& before) {
  for (int i = 0; i < 200; ++i) {
    if (Resources{} == before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Starts `count` GETs and steps the engine until all have completed; returns each one's latency (ms).
std::vector<double> Burst(eng::Engine& e, eng::HttpClient& http, const std::string& url, int count,
                          int& failures) {
  std::vector<double> latencies;
  latencies.reserve(static_cast<size_t>(count));
  std::vector<std::shared_ptr<eng::HttpRequest>> requests;
  requests.reserve(static_cast<size_t>(count));
  int done = 0;
  for (int i = 0; i < count; ++i) {
    auto started = Clock::now();
    auto req = http.Get(url);
    req->OnCompleted([&, started](eng::AsyncOperation& op) {
      auto& r = static_cast<eng::HttpRequest&>(op);
      if (r.result() != eng::HttpResult::Success || r.text().size() != 10 * 1024) ++failures;
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
      ++done;
    });
    requests.push_back(std::move(req));
  }
  while (done < count) {
    e.Step(0);
    std::this_thread::yield();
  }
  return latencies;
}

void RunGets(benchmark::State& state, int perIteration) {
  eng::TestServer server;
  server.Serve("/doc.json", std::string(10 * 1024, 'x'), "application/json");
  const Resources before;

  std::vector<double> medians;
  int failures = 0;
  double totalMs = 0;
  {
    eng::Engine e;
    eng::Engine::Scope scope(e);
    auto& http = e.EnsureService<eng::HttpClient>();
    const std::string url = server.Url("/doc.json");
    Burst(e, http, url, 10, failures);  // connections up
    auto start = Clock::now();
    for (auto _ : state) medians.push_back(Median(Burst(e, http, url, perIteration, failures)));
    totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  if (failures > 0) state.SkipWithError("some requests failed");
  if (!SettlesBackTo(before)) state.SkipWithError("threads or connections left behind");
  state.SetItemsProcessed(state.iterations() * perIteration);
  state.counters["median_latency_ms"] = Median(medians);
  state.counters["ms_per_request"] = totalMs / static_cast<double>(state.iterations() * perIteration);
}

void BM_Http1000ConcurrentGets10KB(benchmark::State& state) { RunGets(state, 1000); }
BENCHMARK(BM_Http1000ConcurrentGets10KB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_HttpOneGet10KB(benchmark::State& state) { RunGets(state, 1); }
BENCHMARK(BM_HttpOneGet10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
