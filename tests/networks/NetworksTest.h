#pragma once
// The three adapters on one advertising object, with a stand-in manager (memory switch, the loading
// routine's app-open permission, counts of what the adapters ask of it), the identifier configuration,
// recording in-house slots and the native-slot flags. The simulated networks run in their default profile
// unless a test scripts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/core/AdsConfig.h"
#include "ads/core/AdsHost.h"
#include "ads/core/InHouseSlot.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/networks/GoogleAdsManager.h"
#include "ads/networks/LevelPlayAdsManager.h"
#include "ads/networks/MaxAdsManager.h"
#include "platform/engine/Coroutine.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/sdk/firebase/Analytics.h"
#include "services/LabAnalytics.h"
#include "tests/support/GameWorld.h"

namespace networks_test {

// Counts what the adapters ask of the manager. LoadAd does what the loading routine does to the app-open
// permission: gives it back after 1 s of real time.
class TestHost : public ads::AdsHost {
 public:
  bool memory = true;
  int loadAd = 0, showBanner = 0, showAppOpen = 0;
  bool HaveMemory() const override { return memory; }
  void LoadAd() override {
    ++loadAd;
    StopAllCoroutines();
    StartCoroutine(Loading());
  }
  void ShowBanner() override { ++showBanner; }
  void ShowAppOpenAd() override {
    ++showAppOpen;
    if (auto* g = ads::GoogleAdsContract::Instance())
      if (g->IsAppOpenAdAvailable()) g->ShowAppOpenAd();
  }
  bool NoAdsPurchased() const override { return false; }
  bool NoCPPurchased() const override { return false; }
  void HideNetworkBanners() override {}
  void Init() override {}

 private:
  eng::Routine Loading() {
    co_await eng::WaitRealtime(1);
    if (auto* g = ads::GoogleAdsContract::Instance()) g->CanShowAppOpen = true;
  }
};

class TestSlot : public ads::InHouseSlot {
 public:
  int shown = 0, hidden = 0;
  bool visible = false;
  void ShowAd() override { ++shown; visible = true; }
  void HideInhouseAd() override { ++hidden; visible = false; }
};

class Fixture : public ::testing::Test {
 protected:
  Fixture();

  testing_support::GameWorld world;
  eng::Engine& engine = world.engine;
  sdk::adsim::AdSim& sim = sdk::adsim::AdSim::Get();
  TestHost* host = nullptr;
  GoogleAdsManager* google = nullptr;
  MaxAdsManager* max = nullptr;
  LevelPlayAdsManager* levelplay = nullptr;
  NativeAdsManager* native = nullptr;
  std::shared_ptr<AdsConfigAndroid> ids = std::make_shared<AdsConfigAndroid>();
  TestSlot *bannerInHouse = nullptr, *largeBannerInHouse = nullptr, *nativeInHouse = nullptr;

  void Frame() { engine.Step(1.0 / 30.0); }
  void Run(double seconds) { world.Run(seconds); }
  // Everything that is sent to Firebase Analytics, by name.
  size_t Sent(const std::string& name) const;
  std::vector<std::string> SentNames() const;
  const sdk::firebase::AnalyticsEvent* Last(const std::string& name) const;
  // The one full-screen advert on screen (id 0 when none).
  uint64_t FullScreen() const;
  void WatchToEnd();
  void FailNext(sdk::adsim::Network n, sdk::adsim::Format f, int times = 1);
};

}  // namespace networks_test
