/*
 * Runs the MAX advert formats on one pattern: an Initialize method hooks the SDK's events once,
 * Load and Show methods refresh the unit identifiers from the configuration before asking the SDK,
 * and the hooked events report the outcome to the advertising manager. Init comes first; the SDK's
 * completion event then sets up the high app-open tier, the banner and the medium rectangle, while
 * interstitials and rewarded adverts wait for their own Initialize calls. A failed banner or
 * rectangle gives way to an in-house advert, and paid impressions go out through Revenue.
 */
#include "ads/networks/MaxAdsManager.h"

#include <fmt/format.h>

#include "ads/core/AdsConfig.h"
#include "ads/core/AdsHost.h"
#include "ads/core/InHouseSlot.h"
#include "ads/networks/DeviceTypeChecker.h"
#include "ads/networks/NetworkCommon.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/io/Registry.h"
#include "platform/sdk/max/MaxSdk.h"
#include "services/LabAnalytics.h"

namespace net = ads::networks;
namespace max = sdk::max;
using max::MaxSdk;
using namespace AnalyticsEvent;

namespace {

// The flag lives on the Google adapter, so a MAX advert that covers the screen has to reach across
// to clear it. Without a Google adapter the call does nothing.
void SetCanShowAppOpen(bool value) {
  if (auto* g = ads::GoogleAdsContract::Instance()) g->CanShowAppOpen = value;
}

}  // namespace

// Null both when no MAX adapter is registered and when the registered one is a different
// implementation of the contract, so callers must test the result.
MaxAdsManager* MaxAdsManager::Instance() { return dynamic_cast<MaxAdsManager*>(ads::MaxAdsContract::Instance()); }

void MaxAdsManager::Logger(const std::string& str) const {
  if (ShowDebug) eng::Debug::Log(str);
}

// Guard passes the adapter as the first argument, which lets the handlers be captureless lambdas
// taking `m`, and drops the event once the adapter is gone. The removal closure keeps a reference
// to `list`, so the list must outlive the adapter; a temporary must not be passed here.
template <class List, class Fn>
void MaxAdsManager::On(List& list, Fn fn) {
  int id = list.Add(net::Guard(this, fn));
  unsubscribe_.push_back([&list, id] { list.Remove(id); });
}

// Removes the handlers by the ids that On stored. Clearing the vector afterwards keeps a repeated
// call from removing the same ids again.
void MaxAdsManager::OnDestroy() {
  for (auto& u : unsubscribe_) u();
  unsubscribe_.clear();
}

void MaxAdsManager::GetIds() {
  // A configuration found earlier is kept when the source is absent or still empty, because `ads`
  // is replaced only by a non-null one.
  if (ads::AdsConfigSource* src = ads::AdsConfigSource::Instance())
    if (src->adsConfigAndroid) ads = src->adsConfigAndroid;
  // With no configuration yet the identifiers keep their present values. The methods below test
  // for an empty identifier before using it, so an adapter without configuration asks the SDK for
  // nothing.
  if (!ads) return;
  LowAppOpenAdUnitId = ads->AppLovinLowAppOpenID;
  HighAppOpenAdUnitId = ads->AppLovinHighAppOpenID;
  bannerAdUnitId = ads->AppLovinBannerID;
  adUnitId = ads->AppLovinInterstitialID;
  RewardedadUnitId = ads->AppLovinRewardedID;
  mrecAdUnitId = ads->AppLovinNativeBannerID;
}

// ---- initialisation and handler registration -------------------------------------------------------------
// Each format's handlers are registered once for the adapter's life: a second Init (after the consent
// flow) must not run every event twice, which would report every impression's revenue twice.

void MaxAdsManager::Init() {
  if (!net::HaveMemory()) return;
  GetIds();
  // The handler is attached before InitializeSdk runs, so a completion event raised straight away
  // is still received. The InitializeSdk call stays outside the test and is repeated on a second
  // Init.
  if (!sdkHandler_) {
    sdkHandler_ = true;
    On(max::MaxSdkCallbacks::OnSdkInitializedEvent(), [](MaxAdsManager& m, const max::SdkConfiguration&) {
      // Only this call requests an advert. The banner and rectangle calls just attach handlers;
      // their adverts are requested later by ShowBanner and ShowNativeBanner.
      m.InitializeHighAppOpen();
      m.InitializeBannerAds();
      m.InitializeMRECAds();
    });
  }
  MaxSdk::InitializeSdk();
}

void MaxAdsManager::InitializeHighAppOpen() {
  // The flag covers the registration alone. The load at the end runs on every call, so calling
  // again is a way to ask for a new advert without doubling the handlers. The low tier,
  // interstitial and rewarded methods follow the same shape.
  if (!highAppOpen_) {
    highAppOpen_ = true;
    auto& cb = max::MaxSdkCallbacks::AppOpen();
    On(cb.OnAdLoadedEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo&) { m.Logger("Loaded AppOpen"); });
    On(cb.OnAdLoadFailedEvent, [](MaxAdsManager& m, const std::string&, const max::ErrorInfo& e) {
      // With no app-open advert coming, the manager is asked for its banner at once instead of
      // after the advert closes.
      net::ShowBanner();
      m.Logger(e.ToString());
    });
    On(cb.OnAdClickedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {});
    On(cb.OnAdHiddenEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      // A shown advert is used up, so closing it asks the manager to load again; the same is done
      // after a failed display, here and in the other full-screen formats.
      net::LoadAd();
      net::ShowBanner();
      net::LogEvent(MAX_HAppOpen_End);
    });
    On(cb.OnAdDisplayedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      SetCanShowAppOpen(false);
      net::LogEvent(MAX_HAppOpen_Shown);
    });
    On(cb.OnAdDisplayFailedEvent, [](MaxAdsManager&, const std::string&, const max::ErrorInfo&, const max::AdInfo&) {
      net::LoadAd();
      net::LogEvent(MAX_HAppOpen_Error);
    });
    On(cb.OnAdRevenuePaidEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo& info) {
      m.Revenue(info, ad_impression_MAX_AppOpen, all_ad_impression_AppOpen);
    });
  }
  LoadHighAppOpenAd();
}

void MaxAdsManager::InitializeLowAppOpen() {
  if (!lowAppOpen_) {
    lowAppOpen_ = true;
    auto& cb = max::MaxSdkCallbacks::AppOpen();
    On(cb.OnAdLoadFailedEvent, [](MaxAdsManager& m, const std::string&, const max::ErrorInfo& e) { m.Logger(e.ToString()); });
    On(cb.OnAdHiddenEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      net::LoadAd();
      net::LogEvent(MAX_LAppOpen_End);
    });
    On(cb.OnAdDisplayedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      SetCanShowAppOpen(false);
      net::LogEvent(MAX_LAppOpen_Shown);
    });
    On(cb.OnAdDisplayFailedEvent, [](MaxAdsManager&, const std::string&, const max::ErrorInfo&, const max::AdInfo&) {
      net::LoadAd();
      net::LogEvent(MAX_LAppOpen_Error);
    });
    On(cb.OnAdRevenuePaidEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo& info) {
      m.Revenue(info, ad_impression_MAX_AppOpen, all_ad_impression_AppOpen);
    });
  }
  LoadLowAppOpenAd();
}

void MaxAdsManager::InitializeInterstitialAds() {
  if (!interstitial_) {
    interstitial_ = true;
    auto& cb = max::MaxSdkCallbacks::Interstitial();
    On(cb.OnAdLoadedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      eng::Debug::Log("orvel => Applovin Interstitial ad loaded.");
    });
    On(cb.OnAdLoadFailedEvent, [](MaxAdsManager&, const std::string&, const max::ErrorInfo&) {
      eng::Debug::Log("orvel => Applovin Interstitial ad failed to load.");
    });
    On(cb.OnAdDisplayedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      // Cleared on display, not on request, so an interstitial that never reaches the screen
      // leaves the app-open flag alone.
      SetCanShowAppOpen(false);
      net::LogEvent(MAX_Inter_Shown);
    });
    On(cb.OnAdDisplayFailedEvent, [](MaxAdsManager&, const std::string&, const max::ErrorInfo&, const max::AdInfo&) {
      net::LoadAd();
      net::LogEvent(MAX_Inter_Error);
    });
    On(cb.OnAdHiddenEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      net::LoadAd();
      net::LogEvent(MAX_Inter_End);
    });
    On(cb.OnAdRevenuePaidEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo& info) {
      m.Revenue(info, ad_impression_MAX_inter, all_ad_impression_Inter);
    });
  }
  LoadInterstitial();
}

void MaxAdsManager::InitializeRewardedAds() {
  if (!rewarded_) {
    rewarded_ = true;
    auto& cb = max::MaxSdkCallbacks::Rewarded();
    On(cb.OnAdLoadedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      eng::Debug::Log("orvel => Applovin Rewarded ad loaded.");
    });
    On(cb.OnAdLoadFailedEvent, [](MaxAdsManager& m, const std::string&, const max::ErrorInfo& e) { m.Logger(e.ToString()); });
    On(cb.OnAdDisplayedEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      SetCanShowAppOpen(false);
      net::LogEvent(MAX_Rewarded_Shown);
    });
    On(cb.OnAdDisplayFailedEvent, [](MaxAdsManager& m, const std::string&, const max::ErrorInfo&, const max::AdInfo&) {
      net::LoadAd();
      // A failed display answers the caller with false, so whoever asked for the reward is not
      // left waiting. The test allows for an empty callback.
      if (m.rewardCallback) m.rewardCallback(false);
      net::LogEvent(MAX_Rewarded_Error);
    });
    On(cb.OnAdReceivedRewardEvent, [](MaxAdsManager& m, const std::string&, const max::Reward&, const max::AdInfo&) {
      // The reward is granted by this event, not by the advert closing. Moving it to the hidden
      // handler would also pay for adverts that were closed early.
      if (m.rewardCallback) m.rewardCallback(true);
    });
    On(cb.OnAdHiddenEvent, [](MaxAdsManager&, const std::string&, const max::AdInfo&) {
      net::LoadAd();
      net::LogEvent(MAX_Rewarded_End);
    });
    On(cb.OnAdRevenuePaidEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo& info) {
      m.Revenue(info, ad_impression_MAX_Rewarded, all_ad_impression_Rewarded);
    });
  }
  LoadRewardedAd();
}

void MaxAdsManager::InitializeBannerAds() {
  // Returning early is enough here because, unlike the full-screen formats, there is no load to
  // repeat. InitializeMRECAds does the same.
  if (banner_) return;
  banner_ = true;
  auto& cb = max::MaxSdkCallbacks::Banner();
  On(cb.OnAdLoadedEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo&) {
    eng::Debug::Log("orvel => MAX Banner Loaded ");
    m.Logger("Loaded Banner");
    // The other banners are taken down only once the MAX one has really loaded, so a slow or
    // failed request does not leave the banner place empty. In-house, Google and LevelPlay banners
    // would otherwise overlap it.
    net::HideInHouseBanners();
    if (auto* g = ads::GoogleAdsContract::Instance()) g->HideBanner();
    if (auto* lp = ads::LevelPlayAdsContract::Instance()) lp->HideBanner();
  });
  On(cb.OnAdLoadFailedEvent, [](MaxAdsManager& m, const std::string&, const max::ErrorInfo& e) {
    m.Logger(e.ToString());
    eng::Debug::Log("orvel => MAX Banner Failed ");
    m.OnBannerFailed();
  });
  On(cb.OnAdRevenuePaidEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo& info) {
    m.Revenue(info, ad_impression_MAX_Banner, all_ad_impression_Banner);
  });
}

void MaxAdsManager::InitializeMRECAds() {
  if (mrec_) return;
  mrec_ = true;
  auto& cb = max::MaxSdkCallbacks::MRec();
  On(cb.OnAdLoadedEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo&) {
    m.Logger("Loaded MREC");
    net::HideInHouseNative();
    if (auto* g = ads::GoogleAdsContract::Instance()) g->HideNativeBanner();
  });
  On(cb.OnAdLoadFailedEvent, [](MaxAdsManager& m, const std::string&, const max::ErrorInfo& e) {
    m.Logger(e.ToString());
    // Set at once, because the fallback coroutine waits before it hides the rectangle and
    // NativeStatus would report a visible advert in the meantime.
    m.NativeState = false;
    m.OnNativeFailed();
  });
  On(cb.OnAdRevenuePaidEvent, [](MaxAdsManager& m, const std::string&, const max::AdInfo& info) {
    m.Revenue(info, ad_impression_MAX_MRec, all_ad_impression_MRec);
  });
}

// ---- full-screen formats ------------------------------------------------------------------------------

bool MaxAdsManager::isInterstitialLoaded() {
  // The order matters: an empty identifier stops the test before the SDK is asked. The identifier
  // is the cached one, so methods that need a current answer call GetIds first.
  return net::HaveMemory() && !adUnitId.empty() && MaxSdk::IsInterstitialReady(adUnitId);
}

void MaxAdsManager::LoadInterstitial() {
  if (!net::HaveMemory()) return;
  GetIds();
  // The second test is not redundant. With an empty adUnitId isInterstitialLoaded is false, its
  // negation is true, and only the emptiness test stops a load request without an identifier. An
  // advert that is already waiting is not requested again. The other Load methods use the same
  // pair of tests.
  if (!isInterstitialLoaded() && !adUnitId.empty()) MaxSdk::LoadInterstitial(adUnitId);
}

void MaxAdsManager::ShowInterstitialAd() {
  if (!net::HaveMemory()) return;
  GetIds();
  if (isInterstitialLoaded()) MaxSdk::ShowInterstitial(adUnitId);
}

bool MaxAdsManager::isRewardedLoaded() {
  return net::HaveMemory() && !RewardedadUnitId.empty() && MaxSdk::IsRewardedAdReady(RewardedadUnitId);
}

void MaxAdsManager::LoadRewardedAd() {
  if (!net::HaveMemory()) return;
  GetIds();
  if (!isRewardedLoaded() && !RewardedadUnitId.empty()) MaxSdk::LoadRewardedAd(RewardedadUnitId);
}

void MaxAdsManager::ShowRewardedAd(ads::RewardCallback callback) {
  if (!net::HaveMemory()) return;
  // Stored before the show call so that the display and reward handlers find it. It replaces the
  // previous callback, and a return for lack of memory leaves the previous one in place.
  rewardCallback = std::move(callback);
  GetIds();
  // Nothing ready: nothing happens and nothing is called back.
  if (isRewardedLoaded()) MaxSdk::ShowRewardedAd(RewardedadUnitId);
}

// Shows with whatever callback was stored last, so the reward events go to the earlier caller, or
// nowhere if none was ever set.
void MaxAdsManager::ShowRewardedAd() {
  if (!net::HaveMemory()) return;
  GetIds();
  if (isRewardedLoaded()) MaxSdk::ShowRewardedAd(RewardedadUnitId);
}

// Memory is not tested by the app-open methods themselves; on the way in from Init it has already
// been tested there.
bool MaxAdsManager::IsHighAppOpenAdAvailable() {
  return !HighAppOpenAdUnitId.empty() && MaxSdk::IsAppOpenAdReady(HighAppOpenAdUnitId);
}

bool MaxAdsManager::IsLowAppOpenAdAvailable() {
  return !LowAppOpenAdUnitId.empty() && MaxSdk::IsAppOpenAdReady(LowAppOpenAdUnitId);
}

void MaxAdsManager::LoadHighAppOpenAd() {
  GetIds();
  if (!IsHighAppOpenAdAvailable() && !HighAppOpenAdUnitId.empty()) MaxSdk::LoadAppOpenAd(HighAppOpenAdUnitId);
}

void MaxAdsManager::LoadLowAppOpenAd() {
  GetIds();
  if (!IsLowAppOpenAdAvailable() && !LowAppOpenAdUnitId.empty()) MaxSdk::LoadAppOpenAd(LowAppOpenAdUnitId);
}

void MaxAdsManager::ShowHighAppOpenAd() {
  SetCanShowAppOpen(false);
  GetIds();
  if (IsHighAppOpenAdAvailable()) MaxSdk::ShowAppOpenAd(HighAppOpenAdUnitId);
}

void MaxAdsManager::ShowLowAppOpenAd() {
  GetIds();
  SetCanShowAppOpen(false);
  if (IsLowAppOpenAdAvailable()) MaxSdk::ShowAppOpenAd(LowAppOpenAdUnitId);
}

// ---- main banner (offered) ------------------------------------------------------------------------------

max::AdViewPosition MaxAdsManager::GetBannerPos() const {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // The conditional binds more loosely than `&&`, so a missing host takes the second branch and
  // the banner goes to the top.
  return host && host->bannerPosition == BannerPosition::Bottom ? max::AdViewPosition::BottomCenter
                                                                : max::AdViewPosition::TopCenter;
}

void MaxAdsManager::ShowBanner() {
  if (!net::CanShowBanner() || bannerAdUnitId.empty()) return;
  // Any banner already on screen is hidden under the old identifier before GetIds can change it;
  // the other way round, the hide could miss it.
  HideBanner();
  GetIds();
  ads::AdsHost* host = ads::AdsHost::Instance();
  BannerType type = host ? host->Banner : BannerType::None;
  if (type == BannerType::SmallBanner || type == BannerType::LargeBanner) {
    MaxSdk::CreateBanner(bannerAdUnitId, {GetBannerPos(), false});
    MaxSdk::ShowBanner(bannerAdUnitId);
    // A large banner spans the screen, for example 1080 on a screen whose width is 1080. A small
    // one is 468 wide on a tablet and 320 on any other device.
    float width = type == BannerType::LargeBanner ? static_cast<float>(eng::Screen::width())
                  : DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet ? 468.0f
                                                                                     : 320.0f;
    MaxSdk::SetBannerWidth(bannerAdUnitId, width);
  }
  MaxSdk::StopBannerAutoRefresh(bannerAdUnitId);
  eng::Debug::Log("orvel => Requsting MAX Banner ");
}

void MaxAdsManager::HideBanner() {
  if (net::HaveMemory() && !bannerAdUnitId.empty()) MaxSdk::HideBanner(bannerAdUnitId);
}

void MaxAdsManager::DestroyBanner() {
  if (net::HaveMemory() && !bannerAdUnitId.empty()) MaxSdk::DestroyBanner(bannerAdUnitId);
}

// Refreshes the identifiers first, so the answer follows the current configuration and not the
// last one used.
bool MaxAdsManager::CanLoadBanner() {
  GetIds();
  return !bannerAdUnitId.empty();
}

void MaxAdsManager::OnBannerFailed() { StartCoroutine(BannerFailed()); }

// The permission is read after the wait, so a panel that forbids banners during that tenth of a
// second is respected. The MAX banner is hidden first to make room for the in-house one, and the
// failure is logged whether or not a replacement appears.
eng::Routine MaxAdsManager::BannerFailed() {
  co_await eng::WaitRealtime(0.1);
  HideBanner();
  if (net::CanShowBanner()) net::ShowInHouseBanner();
  net::LogEvent(Banner_Failed);
}

// ---- medium rectangle -----------------------------------------------------------------------------------

max::AdViewPosition MaxAdsManager::GetNativeBannerPos() const {
  ads::AdsHost* host = ads::AdsHost::Instance();
  switch (host ? host->nativeAdsPositions : NativeBannerPosition::Centered) {
    case NativeBannerPosition::Top: return max::AdViewPosition::TopCenter;
    case NativeBannerPosition::Bottom: return max::AdViewPosition::BottomCenter;
    case NativeBannerPosition::TopLeft: return max::AdViewPosition::TopLeft;
    case NativeBannerPosition::TopRight: return max::AdViewPosition::TopRight;
    case NativeBannerPosition::BottomLeft: return max::AdViewPosition::BottomLeft;
    case NativeBannerPosition::BottomRight: return max::AdViewPosition::BottomRight;
    default: return max::AdViewPosition::BottomLeft;
  }
}

void MaxAdsManager::ShowNativeBanner() {
  if (!net::CanShowNative() || mrecAdUnitId.empty()) return;
  GetIds();
  // Must come before NativeState is set below, since hiding sets it to false.
  HideNativeBanner();
  MaxSdk::CreateMRec(mrecAdUnitId, {GetNativeBannerPos(), false});
  MaxSdk::ShowMRec(mrecAdUnitId);
  MaxSdk::StopMRecAutoRefresh(mrecAdUnitId);
  NativeState = true;
}

void MaxAdsManager::HideNativeBanner() {
  if (!net::HaveMemory() || mrecAdUnitId.empty()) return;
  MaxSdk::HideMRec(mrecAdUnitId);
  NativeState = false;
}

// Removes the view instead of hiding it; ShowNativeBanner creates it anew, so it can be shown
// again afterwards.
void MaxAdsManager::DestroyNativeBanner() {
  if (!net::HaveMemory() || mrecAdUnitId.empty()) return;
  MaxSdk::DestroyMRec(mrecAdUnitId);
  NativeState = false;
}

void MaxAdsManager::OnNativeFailed() { StartCoroutine(NativeFailed()); }

eng::Routine MaxAdsManager::NativeFailed() {
  co_await eng::WaitRealtime(0.1);
  HideNativeBanner();
  if (net::CanShowNative()) ads::ShowSlot(&ads::InHouseAdsContract::NativeInHouse);
  net::LogEvent(N_Banner_Failed);
}

void MaxAdsManager::OpenDebugger() { MaxSdk::ShowMediationDebugger(); }
// The one place in this adapter that can turn the flag back on; the advert events and Show methods
// only clear it.
void MaxAdsManager::AppOpenState(bool status) { SetCanShowAppOpen(status); }

// ---- revenue --------------------------------------------------------------------------------------------

void MaxAdsManager::Revenue(const max::AdInfo& info, const char* formatEvent, const char* wideEvent) {
  // One impression makes four records with the same amount. A paid 0.02 goes out as 0.02 in the
  // full record, the format event, the wide event and the overall event, so totals must be taken
  // within one event name and never across them.
  OnAdRevenuePaidEvent(info.AdUnitIdentifier, &info);
  AdUnitRevenueCallBack(formatEvent, &info);
  AdUnitRevenueCallBack(wideEvent, &info);
  AllAdsImpression(&info);
}

void MaxAdsManager::OnAdRevenuePaidEvent(const std::string& unit, const max::AdInfo* info) {
  // Revenue always passes a valid pointer; the null tests here and in the next two methods serve
  // direct callers.
  if (!info) return;
  // The last argument puts the value before the currency in the record.
  net::SendImpression(ad_impression, "AppLovin", info->NetworkName, unit, info->AdFormat, info->Revenue, false);
  eng::Debug::Log(fmt::format("orvel => Applovin MAX Revneue is: {0} for {1}", info->Revenue, info->NetworkName));
}

void MaxAdsManager::AdUnitRevenueCallBack(const std::string& adimpression, const max::AdInfo* info) {
  if (info) net::SendValueEvent(adimpression, info->Revenue);
}

void MaxAdsManager::AllAdsImpression(const max::AdInfo* info) {
  if (info) net::SendValueEvent(all_ad_impression, info->Revenue);
}

IO_REGISTER(MaxAdsManager) {
  // Unit identifiers are not registered as fields, since GetIds fills them from the configuration.
  r.Component<MaxAdsManager>("MaxAdsManager")
      IO_FIELDS(MaxAdsManager, ShowDebug)
      IO_OPS(MaxAdsManager, OpenDebugger, ShowBanner, ShowNativeBanner, HideNativeBanner);
}
