// The decision cost of one interstitial request: the gates and the "AIM" walk over the three scripted
// adapters with nothing ready, through to "No ads available.". Reported as the median of repetitions.
#include <benchmark/benchmark.h>

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "tests/support/GameWorld.h"
#include "tests/support/ScriptedAdapters.h"

namespace {

void BM_InterstitialDecisionNothingReady(benchmark::State& state) {
  testing_support::GameWorld w;
  eng::GameObject* root = w.Create("AdsManager");
  AdsManager* ads = root->AddComponent<AdsManager>();
  w.Create("GoogleAdsManager", &root->transform())->AddComponent<testing_support::ScriptedGoogle>();
  w.Create("MaxAdsManager", &root->transform())->AddComponent<testing_support::ScriptedMax>();
  w.Create("LevelPlayAdsManager", &root->transform())->AddComponent<testing_support::ScriptedLevelPlay>();
  w.engine.RunFor(2, 0.05);  // the start-up has taken the adapters
  w.log().SetEchoLevel(eng::LogLevel::Off);
  for (auto _ : state) {
    ads->ShowAds();
    if (ads->requests().size() > 1024) ads->ClearRequests();
    if (w.log().lines().size() > 1024) w.log().Clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterstitialDecisionNothingReady)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
