#pragma once
// Scripted network adapters, cross-promotion slots and tracking for tests: they implement the ads/core
// contracts, record every call in order ("AdMob.ShowInterstitialAd"...) and report ready exactly when the
// test says so. A shown rewarded advert ends as `rewardedOutcome` says.
//
//   auto* admob = go->AddComponent<testing_support::ScriptedGoogle>();
//   admob->interstitialReady = true;
//   ads->ShowAds();  // admob->calls now ends with "AdMob.ShowInterstitialAd"
#include <string>
#include <vector>

#include "ads/core/AdNetworks.h"
#include "ads/core/InHouseSlot.h"

namespace testing_support {

enum class RewardedOutcome { Earned, FailsToShow, ClosedEarly };

// The calls of every scripted component of one test, in order.
struct AdCallLog {
  std::vector<std::string> calls;
  int Count(const std::string& call) const;
  bool Has(const std::string& call) const { return Count(call) > 0; }
};
AdCallLog& Calls();  // of the current engine

class ScriptedGoogle : public ads::GoogleAdsContract {
 public:
  bool interstitialReady = false;
  bool appOpenReady = false;
  bool nativeExists = false;
  RewardedOutcome rewardedOutcome = RewardedOutcome::Earned;

  void Init(bool state) override;
  void LoadAppOpenAd() override;
  void LoadInterstitialAd() override;
  void LoadRewardedAd() override;
  void LoadRewardedInterstitialAd() override;
  bool isInterstitialLoaded() override { return interstitialReady; }
  void ShowInterstitialAd() override;
  void ShowRewardedAd(ads::RewardCallback callback) override;
  bool IsAppOpenAdAvailable() const override { return appOpenReady; }
  void ShowAppOpenAd() override;
  bool NativeStatus() override { return nativeExists; }
  void ShowBanner() override;
  void ShowCollapsibleBanner() override;
  void ShowNativeBanner() override;
  void HideBanner() override;
  void HideNativeBanner() override;
  void DestroyBanner() override;
  void DestroyNativeBanner() override;
};

class ScriptedMax : public ads::MaxAdsContract {
 public:
  bool interstitialReady = false;
  bool rewardedReady = false;
  bool highAppOpenReady = false;
  bool lowAppOpenReady = false;
  RewardedOutcome rewardedOutcome = RewardedOutcome::Earned;

  void Init() override;
  void GetIds() override;
  void InitializeInterstitialAds() override;
  void InitializeRewardedAds() override;
  bool isInterstitialLoaded() override { return interstitialReady; }
  void LoadInterstitial() override;
  void ShowInterstitialAd() override;
  bool isRewardedLoaded() override { return rewardedReady; }
  void LoadRewardedAd() override;
  void ShowRewardedAd(ads::RewardCallback callback) override;
  bool IsHighAppOpenAdAvailable() override { return highAppOpenReady; }
  void LoadHighAppOpenAd() override;
  void ShowHighAppOpenAd() override;
  bool IsLowAppOpenAdAvailable() override { return lowAppOpenReady; }
  void LoadLowAppOpenAd() override;
  void HideBanner() override;
  void HideNativeBanner() override;
  void DestroyBanner() override;
  void DestroyNativeBanner() override;
};

class ScriptedLevelPlay : public ads::LevelPlayAdsContract {
 public:
  bool interstitialReady = false;
  bool rewardedReady = false;
  RewardedOutcome rewardedOutcome = RewardedOutcome::Earned;

  void Init() override;
  bool isInterstitialLoaded() override { return interstitialReady; }
  void LoadInterstitial() override;
  void ShowInterstitialAd() override;
  bool isRewardedLoaded() override { return rewardedReady; }
  void LoadRewarded() override;
  void ShowRewardedAd(ads::RewardCallback callback) override;
  void HideBanner() override;
};

// A slot that records ShowAd / HideInhouseAd under its object's name ("InHouseAd.ShowAd").
class ScriptedSlot : public ads::InHouseSlot {
 public:
  void ShowAd() override;
  void HideInhouseAd() override;
};

class ScriptedInHouse : public ads::InHouseAdsContract {};
class ScriptedListTile : public ads::InHouseListTile {};

class ScriptedTracking : public ads::AppTrackingContract {
 public:
  void ShowTracking() override;
};

}  // namespace testing_support
