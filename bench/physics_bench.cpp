// One fixed step of trigger physics with 10 / 100 / 1,000 colliders: box triggers on a floor grid (the
// markers and pick-ups of a level) and one moving body for every ten of them, so contacts begin, stay and
// end every step. Goal: under 50 us at 1,000 colliders, growing about linearly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

namespace {

struct Counter : eng::Component {
  int contacts = 0;
  void OnTriggerEnter(eng::Collider&) override { ++contacts; }
  void OnTriggerExit(eng::Collider&) override { --contacts; }
};

void BM_FixedStepTriggers(benchmark::State& state) {
  const int colliders = static_cast<int>(state.range(0));
  const int bodies = std::max(1, colliders / 10);
  const int triggers = colliders - bodies;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triggers))));
  const float spacing = 2;
  eng::Engine e;
  eng::Engine::Scope scope(e);
  for (int i = 0; i < triggers; ++i) {
    eng::GameObject* go = e.CreateGameObject("trigger");
    go->transform().localPosition = {spacing * static_cast<float>(i % side), 0, spacing * static_cast<float>(i / side)};
    go->AddComponent<eng::BoxCollider>()->isTrigger = true;
    go->AddComponent<Counter>();
  }
  std::vector<eng::Rigidbody*> moving;
  for (int i = 0; i < bodies; ++i) {
    eng::GameObject* go = e.CreateGameObject("body");
    int cell = (i * 7) % std::max(1, triggers);
    go->transform().localPosition = {spacing * static_cast<float>(cell % side), 0, spacing * static_cast<float>(cell / side)};
    go->AddComponent<eng::SphereCollider>()->radius = 0.4f;
    auto* rb = go->AddComponent<eng::Rigidbody>();
    rb->isKinematic = true;
    moving.push_back(rb);
  }
  const float dt = e.time().fixedDeltaTime;
  e.Step(dt);
  int64_t step = 0;
  for (auto _ : state) {
    // Half a cell along x each step: in a trigger, between two, in the next one...
    float dx = (step++ % 8) < 4 ? spacing / 2 : -spacing / 2;
    for (eng::Rigidbody* rb : moving) rb->MovePosition(rb->transform().position() + eng::Vec3{dx, 0, 0});
    e.Step(dt);
  }
  state.counters["colliders"] = colliders;
}
BENCHMARK(BM_FixedStepTriggers)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
