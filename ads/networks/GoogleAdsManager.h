#pragma once
// The AdMob adapter: interstitials, rewarded adverts, rewarded interstitials and app-open adverts for the
// advertising manager, the three AdMob banner slots (main, collapsible, native) with their fall-back
// chain, the revenue reports, and the one app-open permission `CanShowAppOpen`.
//
// Plain diagnostics (Print) are written only with DebugMode on; "orvel => " lines always. Every SDK
// callback reaches it on the main thread; callbacks that arrive after the component is destroyed are
// dropped.
#include <memory>
#include <string>

#include "ads/core/AdNetworks.h"
#include "ads/core/AdsTypes.h"
#include "platform/engine/Coroutine.h"
#include "platform/sdk/admob/MobileAds.h"

class AdsConfigAndroid;

class GoogleAdsManager : public ads::GoogleAdsContract {
 public:
  static GoogleAdsManager* Instance();

  // ---- settings and state ----
  bool DebugMode = false;
  ads::RewardCallback rewardCallback;
  std::shared_ptr<AdsConfigAndroid> ads;
  std::shared_ptr<sdk::admob::BannerView> bannerView, bannercollapsible, nativeBanner;
  std::shared_ptr<sdk::admob::RewardedAd> rewardedAd;
  std::shared_ptr<sdk::admob::RewardedInterstitialAd> rewardedInterstitialAd;
  std::shared_ptr<sdk::admob::AppOpenAd> appOpenAd;
  static constexpr double APPOPEN_TIMEOUT = 4 * 60 * 60;  // seconds
  double appOpenExpireTime = 0;                           // local clock, seconds since the epoch
  // The typed interstitial behind the contract's `interstitialAd`.
  std::shared_ptr<sdk::admob::InterstitialAd> interstitial() const { return interstitial_; }

  // ---- adapter contract ----
  void Init(bool state) override;
  void LoadAppOpenAd() override;
  void LoadInterstitialAd() override;
  void LoadRewardedAd() override;
  void LoadRewardedInterstitialAd() override;
  bool isInterstitialLoaded() override;
  void ShowInterstitialAd() override;
  void ShowRewardedAd(ads::RewardCallback callback) override;
  bool IsAppOpenAdAvailable() const override;
  void ShowAppOpenAd() override;
  bool NativeStatus() override { return nativeBanner != nullptr; }
  void ShowBanner() override;
  void ShowCollapsibleBanner() override;
  void ShowNativeBanner() override;
  void HideBanner() override;
  void HideNativeBanner() override;
  void DestroyBanner() override;
  void DestroyNativeBanner() override;

  // ---- the rest of the adapter ----
  void InitializeAdmob(bool state);
  void InitializeAppOpen();
  void HandleInitCompleteAction(const sdk::admob::InitializationStatus& status);
  void OnAppStateChanged(sdk::admob::AppState state);
  bool isRewardedLoaded() const { return RewardedLoaded; }
  void ShowRewardedInterstitialAd(ads::RewardCallback callback);
  bool isRewardedInterLoaded() const { return RewardedInterstitialLoaded; }
  void DestroyAppOpenAd();
  sdk::admob::AdRequest CreateAdRequest() const { return {}; }
  void Print(const std::string& str) const;
  void ClearMemory();
  void AdUnitRevenueCallBack(const std::string& adimpression, const sdk::admob::AdValue* value);
  void AllAdsImpression(const sdk::admob::AdValue* value);

  // Banners.
  void RequestBanner();
  void RequestSecondBanner();
  sdk::admob::AdPosition GetBannerPos() const;
  void OnBannerFailed();
  void RequestCollapsibleBanner();
  void HideCollapsibleBanner();
  void DestroyCollapsibleBanner();
  void OnBannerCollapsibleFailed();
  void RequestNativeBanner();
  void RequestSecondNativeBanner();
  sdk::admob::AdPosition GetNativeBannerPos() const;
  void OnNativeFailed();
  // The main or collapsible banner size for `type`; false for None.
  static bool BannerSize(BannerType type, sdk::admob::AdSize& out);
  static sdk::admob::AdSize NativeSize();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::string Unit(std::string AdsConfigAndroid::*field);
  void RefreshIds();
  void SetInterstitial(std::shared_ptr<sdk::admob::InterstitialAd> ad);
  void RevenueReport(const std::string& sentence, const char* formatEvent, const char* wideEvent,
                     const sdk::admob::AdValue& value);
  void SubscribeInterstitial(sdk::admob::InterstitialAd& ad);
  void SubscribeRewarded(sdk::admob::FullScreenAd& ad, bool interstitial);
  void SubscribeAppOpen(sdk::admob::AppOpenAd& ad);
  void SubscribeBanner(sdk::admob::BannerView& view, bool second);
  void SubscribeCollapsible(sdk::admob::BannerView& view);
  void SubscribeNative(sdk::admob::BannerView& view);
  // The first or second main-banner request for `unit`.
  void MakeBanner(const std::string& unit, bool second);
  void MakeNativeBanner(const std::string& unit);
  // The slot's held view shown again (showHeld; a request when none is held), or a fresh request.
  void ShowOrRequest(const std::shared_ptr<sdk::admob::BannerView>& view, bool showHeld, bool fresh,
                     void (GoogleAdsManager::*request)());
  eng::Routine BannerFailed();
  eng::Routine CollapsibleFailed();
  eng::Routine NativeFailed();

  std::shared_ptr<sdk::admob::InterstitialAd> interstitial_;
  int appStateSubscription_ = 0;
};
