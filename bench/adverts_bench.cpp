// The cost of one simulated advert event on its way from the network SDK to the adapter: the core posts
// it to the engine's main-thread queue, the queue runs it at the start of a frame, the AdMob client turns
// it into its vendor event and the adapter's handler runs (a click on the interstitial on screen).
#include <benchmark/benchmark.h>

#include "ads/core/AdsConfig.h"
#include "ads/networks/GoogleAdsManager.h"
#include "platform/sdk/adsim/AdSim.h"
#include "tests/support/GameWorld.h"

namespace {

void BM_AdvertEventToAdapter(benchmark::State& state) {
  testing_support::GameWorld world;
  eng::GameObject* o = world.Create("AdsManager");
  o->AddComponent<ads::AdsConfigSource>()->adsConfigAndroid = std::make_shared<AdsConfigAndroid>();
  GoogleAdsManager* google = o->AddComponent<GoogleAdsManager>();
  auto& sim = sdk::adsim::AdSim::Get();
  world.engine.Step(0.1);
  google->LoadInterstitialAd();
  world.Run(2);
  google->ShowInterstitialAd();
  world.engine.Step(0.1);
  uint64_t id = sim.onScreen().at(0).id;
  int clicks = 0;
  google->interstitial()->OnAdClicked.Add([&] { ++clicks; });
  for (auto _ : state) {
    sim.Click(id);
    world.engine.mainThread()->Drain();
  }
  if (clicks != static_cast<int>(state.iterations())) state.SkipWithError("an event was lost");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdvertEventToAdapter);

}  // namespace
