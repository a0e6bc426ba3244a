/*
 * Prepares the simulated ad networks for tests and plays the person who responds to their
 * full-screen adverts, one pass over the screen per Update.
 */
#include "tests/support/Adverts.h"

#include "ads/core/AdsConfig.h"
#include "ads/networks/GoogleAdsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/adsim/AdSim.h"

namespace testing_support {

namespace adsim = sdk::adsim;

void AdvertPerson::Update() {
  adsim::AdSim& sim = adsim::AdSim::Get();
  for (const adsim::ScreenAdvert& a : sim.onScreen()) {
    if (!a.fullScreen) continue;
    // Counts only answers the simulator accepts; an advert already being watched is not asked for
    // again on later frames.
    if (answer == Answer::Watch && !a.watching && sim.Watch(a.id)) ++answered;
    if (answer == Answer::Close && a.closeOffered && sim.Close(a.id)) ++answered;
  }
}

AdvertPerson* AddSimulatedAdMob(eng::GameObject* adsObject) {
  adsim::Profile quick;
  for (auto& network : quick.formats)
    for (auto& f : network) {
      f.latency = {0, 0};
      f.duration = 1;
      f.closeAfter = 0.5;
    }
  // The profile is set on the shared simulator, not on this object.
  adsim::AdSim::Get().SetProfile(quick);
  auto* source = adsObject->GetComponent<ads::AdsConfigSource>();
  if (!source) source = adsObject->AddComponent<ads::AdsConfigSource>();
  // A configuration the test has already supplied is kept; an empty one fills the gap before the
  // manager is added.
  if (!source->adsConfigAndroid) source->adsConfigAndroid = std::make_shared<AdsConfigAndroid>();
  adsObject->AddComponent<GoogleAdsManager>();
  return adsObject->AddComponent<AdvertPerson>();
}

void LoadRewarded() {
  if (GoogleAdsManager* g = GoogleAdsManager::Instance()) g->LoadRewardedAd();
}

void FailNextRewardedShow() {
  adsim::AdSim::Get().ScriptShow(adsim::Network::AdMob, adsim::Format::Rewarded, adsim::ShowDecision{true});
}

}  // namespace testing_support
