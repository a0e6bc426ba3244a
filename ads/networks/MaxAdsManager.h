#pragma once
// The AppLovin MAX adapter: interstitials, rewarded adverts and two tiers of app-open advert for the
// advertising manager, the medium rectangle behind the native slot, an offered main banner, and the
// MAX revenue reports. Without enough device memory it is never initialised and its memory-tested
// operations do nothing. `Logger` writes only with ShowDebug on; "orvel => " lines always.
#include <functional>
#include <string>
#include <vector>

#include "ads/core/AdNetworks.h"
#include "platform/engine/Coroutine.h"

class AdsConfigAndroid;
namespace sdk::max { struct AdInfo; struct ErrorInfo; enum class AdViewPosition; }

class MaxAdsManager : public ads::MaxAdsContract {
 public:
  static MaxAdsManager* Instance();

  bool ShowDebug = false;
  ads::RewardCallback rewardCallback;
  std::shared_ptr<AdsConfigAndroid> ads;
  std::string LowAppOpenAdUnitId, HighAppOpenAdUnitId, bannerAdUnitId, adUnitId, RewardedadUnitId, mrecAdUnitId;
  bool NativeState = false;

  // ---- adapter contract ----
  void Init() override;
  void GetIds() override;
  void InitializeInterstitialAds() override;
  void InitializeRewardedAds() override;
  bool isInterstitialLoaded() override;
  void LoadInterstitial() override;
  void ShowInterstitialAd() override;
  bool isRewardedLoaded() override;
  void LoadRewardedAd() override;
  void ShowRewardedAd(ads::RewardCallback callback) override;
  bool IsHighAppOpenAdAvailable() override;
  void LoadHighAppOpenAd() override;
  void ShowHighAppOpenAd() override;
  bool IsLowAppOpenAdAvailable() override;
  void LoadLowAppOpenAd() override;
  void HideBanner() override;
  void HideNativeBanner() override;
  void DestroyBanner() override;
  void DestroyNativeBanner() override;

  // ---- the rest of the adapter ----
  void InitializeHighAppOpen();
  void InitializeLowAppOpen();
  void InitializeBannerAds();
  void InitializeMRECAds();
  void ShowRewardedAd();
  void ShowLowAppOpenAd();
  void ShowBanner();
  sdk::max::AdViewPosition GetBannerPos() const;
  bool CanLoadBanner();
  void OnBannerFailed();
  void ShowNativeBanner();
  sdk::max::AdViewPosition GetNativeBannerPos() const;
  bool CanLoadNativeBanner() const { return !mrecAdUnitId.empty(); }
  bool NativeStatus() const { return NativeState; }
  void OnNativeFailed();
  void OpenDebugger();
  void AppOpenState(bool status);
  void Logger(const std::string& str) const;
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const sdk::max::AdInfo* impressionData);
  void AdUnitRevenueCallBack(const std::string& adimpression, const sdk::max::AdInfo* impressionData);
  void AllAdsImpression(const sdk::max::AdInfo* impressionData);

  void OnDestroy() override;

 private:
  // One revenue report: the six-parameter record, then the format's two events and the overall one.
  void Revenue(const sdk::max::AdInfo& info, const char* formatEvent, const char* wideEvent);
  template <class List, class Fn> void On(List& list, Fn fn);
  eng::Routine BannerFailed();
  eng::Routine NativeFailed();

  std::vector<std::function<void()>> unsubscribe_;
  bool sdkHandler_ = false, highAppOpen_ = false, lowAppOpen_ = false, interstitial_ = false, rewarded_ = false,
       banner_ = false, mrec_ = false;
};
