// Frame cost over many updating components against plain loops of virtual calls, and routine costs.
// Goal: a frame over 10,000 updating components at most 2x a plain loop over 10,000 heap objects of the
// same size, with the component base under 64 bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

struct Spinner : eng::Component {
  float angle = 0;
  void Update() override { angle += 0.5f; benchmark::DoNotOptimize(angle); }
};

constexpr int kObjects = 10000;

void BM_FrameWith10kUpdates(benchmark::State& state) {
  eng::Engine e;
  eng::Engine::Scope scope(e);
  for (int i = 0; i < kObjects; ++i) e.CreateGameObject("s")->AddComponent<Spinner>();
  e.Step(0.016);
  for (auto _ : state) e.Step(0.016);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_FrameWith10kUpdates);

// A plain loop of virtual calls over the same component objects (where the engine put them).
void BM_PlainVirtualLoop10k(benchmark::State& state) {
  eng::Engine e;
  eng::Engine::Scope scope(e);
  std::vector<eng::Component*> list;
  for (int i = 0; i < kObjects; ++i) list.push_back(e.CreateGameObject("s")->AddComponent<Spinner>());
  for (auto _ : state)
    for (eng::Component* c : list) c->Update();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainVirtualLoop10k);

// The baseline: a plain loop of virtual calls over 10,000 heap objects of a component's size, allocated
// one after another.
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct Plain : PlainBase {
  char pad[sizeof(Spinner) - sizeof(PlainBase) - sizeof(float)];
  float angle = 0;
  void Update() override { angle += 0.5f; benchmark::DoNotOptimize(angle); }
};
static_assert(sizeof(Plain) == sizeof(Spinner));

void BM_PlainSameSizeLoop10k(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> list;
  for (int i = 0; i < kObjects; ++i) list.push_back(std::make_unique<Plain>());
  for (auto _ : state)
    for (auto& p : list) p->Update();
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["component_base_bytes"] = sizeof(eng::Component);
  state.counters["object_bytes"] = sizeof(Spinner);
}
BENCHMARK(BM_PlainSameSizeLoop10k);

struct Holder : eng::Component {};

eng::Routine Forever(int& n) {
  for (;;) {
    co_await eng::NextFrame();
    ++n;
  }
}

// Cost of one frame that resumes N waiting routines, per routine.
void BM_ResumeWaitingRoutine(benchmark::State& state) {
  eng::Engine e;
  eng::Engine::Scope scope(e);
  auto* h = e.CreateGameObject("h")->AddComponent<Holder>();
  int n = 0;
  const int routines = 1000;
  for (int i = 0; i < routines; ++i) h->StartCoroutine(Forever(n));
  e.Step(0.016);
  for (auto _ : state) e.Step(0.016);
  state.SetItemsProcessed(state.iterations() * routines);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_ResumeWaitingRoutine);

eng::Routine Once() { co_return; }

void BM_StartRoutine(benchmark::State& state) {
  eng::Engine e;
  eng::Engine::Scope scope(e);
  auto* h = e.CreateGameObject("h")->AddComponent<Holder>();
  for (auto _ : state) h->StartCoroutine(Once());
}
BENCHMARK(BM_StartRoutine);

}  // namespace
