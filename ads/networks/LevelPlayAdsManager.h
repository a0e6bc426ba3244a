#pragma once
// The ironSource LevelPlay adapter: interstitials and rewarded videos for the advertising manager, the
// banner that is the third step of the main banner chain, and impression-level revenue. An empty
// application key switches it off as a whole. `Logger` writes only with ShowDebug on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/core/AdNetworks.h"
#include "platform/engine/Coroutine.h"
#include "platform/sdk/levelplay/IronSource.h"

class AdsConfigAndroid;

class LevelPlayAdsManager : public ads::LevelPlayAdsContract {
 public:
  static LevelPlayAdsManager* Instance();

  bool ShowDebug = false;
  ads::RewardCallback rewardCallback;
  std::shared_ptr<AdsConfigAndroid> ads;

  // ---- adapter contract ----
  void Init() override;
  bool isInterstitialLoaded() override;
  void LoadInterstitial() override;
  void ShowInterstitialAd() override;
  bool isRewardedLoaded() override;
  void LoadRewarded() override;
  void ShowRewardedAd(ads::RewardCallback callback) override;
  void HideBanner() override;

  // ---- the rest of the adapter ----
  void SdkInitializationCompletedEvent();
  void ShowBanner();
  sdk::levelplay::IronSourceBannerPosition GetBannerPos() const;
  void OnBannerFailed();
  void LoadDebugger();
  void AppOpenState(bool status);
  void Logger(const std::string& str) const;
  void ImpressionSuccessEvent(sdk::levelplay::ImpressionDataPtr impressionData);
  void AdUnitRevenueCallBack(const std::string& adimpression, const sdk::levelplay::IronSourceImpressionData* data);
  void AllAdsImpression(const sdk::levelplay::IronSourceImpressionData* data);
  // Offered handlers that are not registered.
  void RewardedVideoAvailabilityChangedEvent(bool canShowAd);
  void RewardedVideoAdOpenedEvent();

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::string Key();
  template <class List, class Fn> void On(List& list, Fn fn);
  eng::Routine BannerFailed();

  std::vector<std::function<void()>> unsubscribe_;
  bool registered_ = false;
};
