/*
 * Runs interstitials, rewarded video and one banner through the LevelPlay plugin. OnEnable
 * subscribes handlers to the plugin's events and OnDestroy removes them; Init hands over the app
 * key, which is read from the shared Android config. Load and show calls go to the plugin agent,
 * and the outcome comes back through those handlers, which ask for the next ad, answer the stored
 * reward callback, or switch between this banner and the other networks' banners. Impression data
 * is turned into analytics revenue events.
 */
#include "ads/networks/LevelPlayAdsManager.h"

#include <fmt/format.h>

#include "ads/core/AdsConfig.h"
#include "ads/core/AdsHost.h"
#include "ads/networks/DeviceTypeChecker.h"
#include "ads/networks/NetworkCommon.h"
#include "platform/engine/Log.h"
#include "platform/io/Registry.h"
#include "services/LabAnalytics.h"

namespace net = ads::networks;
namespace lp = sdk::levelplay;
using namespace AnalyticsEvent;

namespace {

lp::IronSource& Agent() { return lp::IronSource::Agent(); }

std::string ErrorText(const char* event, const lp::IronSourceError& e) {
  return fmt::format("{} code: {} description: {}", event, e.getCode(), e.getDescription());
}

}  // namespace

// Null when no LevelPlay contract instance exists or when the current one is of another class, so
// callers must check.
LevelPlayAdsManager* LevelPlayAdsManager::Instance() {
  return dynamic_cast<LevelPlayAdsManager*>(ads::LevelPlayAdsContract::Instance());
}

void LevelPlayAdsManager::Logger(const std::string& str) const {
  if (ShowDebug) eng::Debug::Log(str);
}

// Picks up the current config on each call, so a replaced config object takes effect at the next
// operation. If the source or its Android config is absent, the last one held stays in use; the
// result is empty only if none was ever held or its key is empty.
std::string LevelPlayAdsManager::Key() {
  if (ads::AdsConfigSource* src = ads::AdsConfigSource::Instance())
    if (src->adsConfigAndroid) ads = src->adsConfigAndroid;
  return ads ? ads->LevelPlayKey : std::string();
}

// Called for its side effect of filling `ads`; the returned key is not needed here.
void LevelPlayAdsManager::Start() { Key(); }

template <class List, class Fn>
void LevelPlayAdsManager::On(List& list, Fn fn) {
  // The remover captures `id` by value because the local ends with this call, but the list by
  // reference, so the list must still exist when OnDestroy runs.
  int id = list.Add(net::Guard(this, fn));
  unsubscribe_.push_back([&list, id] { list.Remove(id); });
}

void LevelPlayAdsManager::OnEnable() {
  // Once: the component stays enabled for the run, and each plugin event must run its handler once.
  if (registered_) return;
  registered_ = true;
  using Info = const lp::IronSourceAdInfo&;
  using Error = const lp::IronSourceError&;
  using Placement = const lp::IronSourcePlacement&;
  // This and the other event objects are bound by reference, since On keeps the address of their
  // lists; a local copy would leave the removers dangling.
  auto& events = lp::IronSourceEvents::Get();
  On(events.onSdkInitializationCompletedEvent, [](LevelPlayAdsManager& m) { m.SdkInitializationCompletedEvent(); });
  On(events.onImpressionDataReadyEvent, [](LevelPlayAdsManager& m, lp::ImpressionDataPtr d) { m.ImpressionSuccessEvent(d); });

  auto& rv = lp::IronSourceRewardedVideoEvents::Get();
  On(rv.onAdReadyEvent, [](LevelPlayAdsManager&, Info) {});
  On(rv.onAdLoadFailedEvent, [](LevelPlayAdsManager&, Error) {});
  On(rv.onAdOpenedEvent, [](LevelPlayAdsManager&, Info) { net::LogEvent(IS_Rewarded_Shown); });
  // Closing only asks for the next ad; the reward itself is granted in onAdRewardedEvent.
  On(rv.onAdClosedEvent, [](LevelPlayAdsManager&, Info) {
    net::LoadAd();
    net::LogEvent(IS_Rewarded_End);
  });
  // A failed show answers the waiting caller with false, after the next load has been requested.
  On(rv.onAdShowFailedEvent, [](LevelPlayAdsManager& m, Error, Info) {
    net::LoadAd();
    if (m.rewardCallback) m.rewardCallback(false);
    net::LogEvent(IS_Rewarded_Error);
  });
  On(rv.onAdRewardedEvent, [](LevelPlayAdsManager& m, Placement, Info) {
    if (m.rewardCallback) m.rewardCallback(true);
  });
  On(rv.onAdClickedEvent, [](LevelPlayAdsManager&, Placement, Info) {});

  auto& is = lp::IronSourceInterstitialEvents::Get();
  On(is.onAdReadyEvent, [](LevelPlayAdsManager& m, Info) { m.Logger("InterstitialOnAdReadyEvent"); });
  On(is.onAdLoadFailedEvent, [](LevelPlayAdsManager& m, Error e) { m.Logger(ErrorText("InterstitialOnAdLoadFailed", e)); });
  On(is.onAdOpenedEvent, [](LevelPlayAdsManager& m, Info) {
    m.Logger("InterstitialOnAdOpenedEvent");
    net::LogEvent(IS_Inter_Shown);
  });
  On(is.onAdClickedEvent, [](LevelPlayAdsManager& m, Info) { m.Logger("InterstitialOnAdClickedEvent"); });
  On(is.onAdShowSucceededEvent, [](LevelPlayAdsManager&, Info) {});
  On(is.onAdShowFailedEvent, [](LevelPlayAdsManager& m, Error e, Info) {
    m.Logger(ErrorText("InterstitialOnAdShowFailedEvent", e));
    net::LoadAd();
    net::LogEvent(IS_Inter_Error);
  });
  // The banner is asked for again here, once the full-screen ad is gone.
  On(is.onAdClosedEvent, [](LevelPlayAdsManager&, Info) {
    net::LoadAd();
    net::ShowBanner();
    net::LogEvent(IS_Inter_End);
  });

  auto& bn = lp::IronSourceBannerEvents::Get();
  On(bn.onAdLoadedEvent, [](LevelPlayAdsManager& m, Info) {
    eng::Debug::Log("orvel => LevelPlay Banner Loaded");
    m.Logger("BannerOnAdLoadedEvent");
    // The AdMob and in-house banners are hidden only now, so they stay up while a LevelPlay banner
    // is still loading.
    if (auto* g = ads::GoogleAdsContract::Instance()) g->HideBanner();
    net::HideInHouseBanners();
  });
  On(bn.onAdLoadFailedEvent, [](LevelPlayAdsManager& m, Error e) {
    eng::Debug::Log("orvel => LevelPlay Banner Failed");
    m.Logger(ErrorText("BannerOnAdLoadFailedEvent", e));
    m.OnBannerFailed();
  });
  On(bn.onAdClickedEvent, [](LevelPlayAdsManager& m, Info) { m.Logger("BannerOnAdClickedEvent"); });
  On(bn.onAdScreenPresentedEvent, [](LevelPlayAdsManager& m, Info) { m.Logger("BannerOnAdScreenPresentedEvent"); });
  On(bn.onAdScreenDismissedEvent, [](LevelPlayAdsManager& m, Info) { m.Logger("BannerOnAdScreenDismissedEvent"); });
  On(bn.onAdLeftApplicationEvent, [](LevelPlayAdsManager& m, Info) { m.Logger("BannerOnAdLeftApplicationEvent"); });
}

void LevelPlayAdsManager::OnDestroy() {
  // Clearing afterwards makes a second call harmless: each subscription is removed once.
  for (auto& u : unsubscribe_) u();
  unsubscribe_.clear();
}

void LevelPlayAdsManager::Init() {
  lp::IronSource& agent = Agent();
  // Must come before init for the test suite opened by LoadDebugger to work.
  agent.setMetaData("is_test_suite", "enable");
  agent.validateIntegration();
  agent.init(Key());  // also when empty: every other operation then stays idle
}

void LevelPlayAdsManager::SdkInitializationCompletedEvent() { Agent().SetPauseGame(true); }

bool LevelPlayAdsManager::isInterstitialLoaded() { return !Key().empty() && Agent().isInterstitialReady(); }

void LevelPlayAdsManager::LoadInterstitial() {
  if (!Key().empty()) Agent().loadInterstitial();
}

void LevelPlayAdsManager::ShowInterstitialAd() {
  // When nothing is ready the call does nothing, and it starts no load either.
  if (!Key().empty() && isInterstitialLoaded()) Agent().showInterstitial();
}

bool LevelPlayAdsManager::isRewardedLoaded() { return !Key().empty() && Agent().isRewardedVideoAvailable(); }

void LevelPlayAdsManager::LoadRewarded() {
  if (!Key().empty()) Agent().loadRewardedVideo();
}

void LevelPlayAdsManager::ShowRewardedAd(ads::RewardCallback callback) {
  // Nothing available: the callback is neither kept nor called.
  if (Key().empty() || !isRewardedLoaded()) return;
  // Stored before the show, because the rewarded and show-failed handlers read this member. It
  // replaces the callback of an earlier show.
  rewardCallback = std::move(callback);
  Agent().showRewardedVideo();
}

// ---- banner -------------------------------------------------------------------------------------------

lp::IronSourceBannerPosition LevelPlayAdsManager::GetBannerPos() const {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // Top is used for every position other than Bottom, and also when there is no host.
  return host && host->bannerPosition == BannerPosition::Bottom ? lp::IronSourceBannerPosition::BOTTOM
                                                                : lp::IronSourceBannerPosition::TOP;
}

void LevelPlayAdsManager::ShowBanner() {
  if (!net::CanShowBanner()) return;
  // The fall-back waits 0.1 s, so it acts after this method has finished: with an empty key the
  // load below is issued first, then the banner is destroyed and the in-house one is considered.
  if (Key().empty()) OnBannerFailed();  // the load still goes to the plugin
  // Removes the previous banner before the type is examined, so type None, or a missing host,
  // leaves no LevelPlay banner.
  HideBanner();
  ads::AdsHost* host = ads::AdsHost::Instance();
  BannerType type = host ? host->Banner : BannerType::None;
  lp::IronSourceBannerSize size = lp::IronSourceBannerSize::BANNER();
  if (type == BannerType::SmallBanner) {
    // Phones keep the standard BANNER size set above; only tablets get the custom one.
    if (DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet) size = lp::IronSourceBannerSize(468, 90);
  } else if (type == BannerType::LargeBanner) {
    size = lp::IronSourceBannerSize::SMART();
    size.SetAdaptive(true);
    size.SetBannerCustomWidth(-1);
  } else {
    eng::Debug::Log("orvel => Requsting LevelPlay Banner");
    return;
  }
  Agent().loadBanner(size, GetBannerPos());
  eng::Debug::Log("orvel => Requsting LevelPlay Banner");
}

// The banner is destroyed, not just hidden, so showing it again takes a new load through
// ShowBanner.
void LevelPlayAdsManager::HideBanner() { Agent().destroyBanner(); }

void LevelPlayAdsManager::OnBannerFailed() { StartCoroutine(BannerFailed()); }

eng::Routine LevelPlayAdsManager::BannerFailed() {
  co_await eng::WaitRealtime(0.1);
  HideBanner();
  // Permission is checked after the wait because it may have changed in the meantime.
  if (net::CanShowBanner()) net::ShowInHouseBanner();
}

void LevelPlayAdsManager::LoadDebugger() { Agent().launchTestSuite(); }

void LevelPlayAdsManager::AppOpenState(bool status) {
  if (auto* g = ads::GoogleAdsContract::Instance()) g->CanShowAppOpen = status;
}

void LevelPlayAdsManager::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
  Logger(fmt::format("RewardedVideoAvailabilityChangedEvent: {}", canShowAd));
}

void LevelPlayAdsManager::RewardedVideoAdOpenedEvent() {
  Logger("RewardedVideoAdOpenedEvent");
  AppOpenState(false);
}

// ---- revenue --------------------------------------------------------------------------------------------

void LevelPlayAdsManager::ImpressionSuccessEvent(lp::ImpressionDataPtr data) {
  if (!data) return;
  const lp::IronSourceImpressionData& d = *data;
  // Both impression events are sent for every ad unit, before the unit is matched below.
  for (const char* name : {ad_impression, IS_ad_impression})
    net::SendImpression(name, "ironSource", d.adNetwork, d.instanceName, d.adUnit, d.revenue, true);
  eng::Debug::Log(fmt::format("orvel => Levelplay Revneue is: {0} for {1}", d.revenue, d.adNetwork));
  const char* formatEvent = nullptr;
  const char* wideEvent = nullptr;
  if (d.adUnit == "banner") formatEvent = ad_impression_IS_Banner, wideEvent = all_ad_impression_Banner;
  else if (d.adUnit == "interstitial") formatEvent = ad_impression_IS_inter, wideEvent = all_ad_impression_Inter;
  else if (d.adUnit == "rewarded_video") formatEvent = ad_impression_IS_Rewarded, wideEvent = all_ad_impression_Rewarded;
  // An unmatched ad unit sends no value events. A "banner" impression with revenue 0.002 sends
  // that value three times: under ad_impression_IS_Banner, all_ad_impression_Banner and
  // all_ad_impression.
  if (!formatEvent) return;
  AdUnitRevenueCallBack(formatEvent, &d);
  AdUnitRevenueCallBack(wideEvent, &d);
  AllAdsImpression(&d);
}

void LevelPlayAdsManager::AdUnitRevenueCallBack(const std::string& adimpression, const lp::IronSourceImpressionData* d) {
  if (d) net::SendValueEvent(adimpression, d->revenue);
}

void LevelPlayAdsManager::AllAdsImpression(const lp::IronSourceImpressionData* d) {
  if (d) net::SendValueEvent(all_ad_impression, d->revenue);
}

IO_REGISTER(LevelPlayAdsManager) {
  r.Component<LevelPlayAdsManager>("LevelPlayAdsManager")
      IO_FIELDS(LevelPlayAdsManager, ShowDebug)
      IO_OPS(LevelPlayAdsManager, LoadDebugger, ShowBanner, HideBanner);
}
