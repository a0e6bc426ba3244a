#pragma once
// The contract between the advertising manager and the three network adapters: exactly the members the
// manager, the loading routine and the in-house views use. ads/networks/ implements one subclass per
// network (registered under "GoogleAdsManager", "MaxAdsManager", "LevelPlayAdsManager"); tests use the
// scripted ones of tests/support/ScriptedAdapters.h. How they are found: ads/core/AdsHost.h.
//
// Readiness tests return true exactly when an advert of that format is loaded and can be shown now;
// loads request one; shows show the ready advert and do nothing when none is ready.
#include <functional>
#include <memory>

#include "platform/engine/Component.h"

namespace ads {

// Called with true once the user has earned the reward, with false when the advert fails to show; an
// advert closed before the reward is earned calls back nothing.
using RewardCallback = std::function<void(bool)>;

// A loaded advert as the manager sees it: something whose readiness can be tested.
class AdHandle {
 public:
  virtual ~AdHandle() = default;
  virtual bool CanShowAd() const = 0;
};

class GoogleAdsContract : public eng::Component {
 public:
  GoogleAdsContract();
  static GoogleAdsContract* Instance();

  virtual void Init(bool state) = 0;  // called with true; tolerates a second call
  virtual void LoadAppOpenAd() = 0;   // unless one is available
  virtual void LoadInterstitialAd() = 0;
  virtual void LoadRewardedAd() = 0;
  virtual void LoadRewardedInterstitialAd() = 0;
  virtual bool isInterstitialLoaded() = 0;
  virtual void ShowInterstitialAd() = 0;
  // The AdMob adapter also calls back false when none is ready.
  virtual void ShowRewardedAd(RewardCallback callback) = 0;
  virtual bool IsAppOpenAdAvailable() const = 0;  // an unexpired app-open advert is ready
  virtual void ShowAppOpenAd() = 0;
  virtual bool NativeStatus() = 0;  // a native banner exists
  // Show or request the banner of that kind, hiding the in-house banner (or native) slots.
  virtual void ShowBanner() = 0;
  virtual void ShowCollapsibleBanner() = 0;
  virtual void ShowNativeBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void HideNativeBanner() = 0;
  virtual void DestroyBanner() = 0;
  virtual void DestroyNativeBanner() = 0;

  std::shared_ptr<AdHandle> interstitialAd;  // empty, or the last loaded interstitial
  bool RewardedLoaded = false;               // a rewarded advert is ready
  bool RewardedInterstitialLoaded = false;   // a rewarded interstitial is ready
  // The one app-open permission: true lets the next return to the foreground show an app-open advert.
  // The manager and all three adapters set and clear it.
  bool CanShowAppOpen = true;
};

class MaxAdsContract : public eng::Component {
 public:
  MaxAdsContract();
  static MaxAdsContract* Instance();

  virtual void Init() = 0;
  virtual void GetIds() = 0;  // takes the identifiers from the configuration again
  virtual void InitializeInterstitialAds() = 0;
  virtual void InitializeRewardedAds() = 0;
  virtual bool isInterstitialLoaded() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void ShowInterstitialAd() = 0;
  virtual bool isRewardedLoaded() = 0;
  virtual void LoadRewardedAd() = 0;
  virtual void ShowRewardedAd(RewardCallback callback) = 0;
  virtual bool IsHighAppOpenAdAvailable() = 0;
  virtual void LoadHighAppOpenAd() = 0;
  virtual void ShowHighAppOpenAd() = 0;
  virtual bool IsLowAppOpenAdAvailable() = 0;
  virtual void LoadLowAppOpenAd() = 0;
  virtual void HideBanner() = 0;
  virtual void HideNativeBanner() = 0;
  virtual void DestroyBanner() = 0;
  virtual void DestroyNativeBanner() = 0;
};

class LevelPlayAdsContract : public eng::Component {
 public:
  LevelPlayAdsContract();
  static LevelPlayAdsContract* Instance();  // the registered one, never searched

  virtual void Init() = 0;
  virtual bool isInterstitialLoaded() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void ShowInterstitialAd() = 0;
  virtual bool isRewardedLoaded() = 0;
  virtual void LoadRewarded() = 0;
  virtual void ShowRewardedAd(RewardCallback callback) = 0;
  virtual void HideBanner() = 0;
};

// The tracking-authorisation component (consent); the start-up asks it once.
class AppTrackingContract : public eng::Component {
 public:
  AppTrackingContract();
  static AppTrackingContract* Instance();  // the registered one, never searched

  virtual void ShowTracking() = 0;  // nothing on Android
};

}  // namespace ads
