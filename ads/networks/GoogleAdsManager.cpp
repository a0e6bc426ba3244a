/*
 * Runs the AdMob formats: it requests adverts with identifiers from the Android configuration,
 * shows them and turns their events into flags, analytics and follow-up loads. A load picks its
 * unit by memory class or format, receives or creates the advert object and attaches handlers to
 * it; those handlers then drive the next step. Failed banners and native banners are passed on to
 * other networks or to the in-house slot. The full-screen formats share CanShowAppOpen, which
 * keeps a return to the foreground from asking for an app-open advert on top of them.
 */
#include "ads/networks/GoogleAdsManager.h"

#include <fmt/format.h>

#include "ads/core/AdsConfig.h"
#include "ads/core/AdsHost.h"
#include "ads/core/InHouseSlot.h"
#include "ads/networks/DeviceTypeChecker.h"
#include "ads/networks/LevelPlayAdsManager.h"
#include "ads/networks/MaxAdsManager.h"
#include "ads/networks/NetworkCommon.h"
#include "platform/engine/Log.h"
#include "platform/io/Registry.h"
#include "platform/sdk/adsim/AdSim.h"
#include "services/LabAnalytics.h"

namespace net = ads::networks;
namespace admob = sdk::admob;
using namespace AnalyticsEvent;

namespace {

// The contract's view of a loaded interstitial.
struct InterstitialHandle : ads::AdHandle {
  // Shared ownership: a handle still held elsewhere keeps its advert object alive after the
  // manager has moved on to another.
  std::shared_ptr<admob::InterstitialAd> ad;
  bool CanShowAd() const override { return ad && ad->CanShowAd(); }
};

void HideLevelPlayBanner() {
  if (auto* lp = ads::LevelPlayAdsContract::Instance()) lp->HideBanner();
}
void HideMaxBanner() {
  if (auto* m = ads::MaxAdsContract::Instance()) m->HideBanner();
}
void HideMaxNative() {
  if (auto* m = ads::MaxAdsContract::Instance()) m->HideNativeBanner();
}

}  // namespace

// Null when no AdMob contract is found, and also when the one found is a different subclass.
GoogleAdsManager* GoogleAdsManager::Instance() { return dynamic_cast<GoogleAdsManager*>(ads::GoogleAdsContract::Instance()); }

// Messages sent through here appear only with DebugMode on; the direct eng::Debug::Log calls
// further down do not depend on it.
void GoogleAdsManager::Print(const std::string& str) const {
  if (DebugMode) eng::Debug::Log(str);
}

void GoogleAdsManager::ClearMemory() { net::ClearMemory(); }

void GoogleAdsManager::Awake() {}

void GoogleAdsManager::Start() {
  admob::MobileAds::SetiOSAppPauseOnBackground(true);
  RefreshIds();
}

void GoogleAdsManager::OnDestroy() {
  // A subscription value of 0 means there is none. Resetting it keeps a second call from removing
  // the same subscription twice.
  if (appStateSubscription_) admob::AppStateEventNotifier::RemoveAppStateChanged(appStateSubscription_);
  appStateSubscription_ = 0;
}

// Replaces the held asset only when the source has one, so a missing source or an empty reference
// leaves the identifiers of the last successful refresh in use.
void GoogleAdsManager::RefreshIds() {
  if (ads::AdsConfigSource* src = ads::AdsConfigSource::Instance())
    if (src->adsConfigAndroid) ads = src->adsConfigAndroid;
}

// Reads one identifier by pointer to member and returns a copy, so a later overwrite of the
// configuration cannot change a request already being built. Without any configuration the result
// is empty, which callers treat like a format that is switched off.
std::string GoogleAdsManager::Unit(std::string AdsConfigAndroid::*field) {
  RefreshIds();
  return ads ? (*ads).*field : std::string();
}

// ---- initialisation -----------------------------------------------------------------------------------

void GoogleAdsManager::Init(bool state) {
  InitializeAdmob(state);
  InitializeAppOpen();
}

void GoogleAdsManager::InitializeAdmob(bool) {
  admob::RequestConfiguration config;
  config.TestDeviceIds = {"SIMULATOR"};
  config.TagForChildDirectedTreatment = admob::TagForChildDirectedTreatment::Unspecified;
  // Set before Initialize, so the configuration is already in place when the SDK starts.
  admob::MobileAds::SetRequestConfiguration(config);
  admob::MobileAds::Initialize(net::Bind(this, &GoogleAdsManager::HandleInitCompleteAction));
}

void GoogleAdsManager::HandleInitCompleteAction(const admob::InitializationStatus&) {
  Print("Initialization complete.");
  admob::MobileAdsEventExecutor::ExecuteInUpdate([] {});
}

void GoogleAdsManager::InitializeAppOpen() {
  // One subscription for the adapter's life: a second Init (after the consent flow) must not make every
  // return to the foreground ask for two app-open adverts.
  if (appStateSubscription_) return;
  appStateSubscription_ = admob::AppStateEventNotifier::AddAppStateChanged(net::Bind(this, &GoogleAdsManager::OnAppStateChanged));
}

void GoogleAdsManager::OnAppStateChanged(admob::AppState state) {
  Print(std::string("App State is ") + admob::AppStateName(state));
  // The decision waits for the update step, so CanShowAppOpen may change in between: an
  // interstitial that opens after the notification but before this action runs still prevents the
  // app-open advert.
  admob::MobileAdsEventExecutor::ExecuteInUpdate(net::Guard(this, [state](GoogleAdsManager& m) {
    // Read when the action runs, not when the notification came.
    if (state == admob::AppState::Foreground && m.CanShowAppOpen)
      if (ads::AdsHost* host = ads::AdsHost::Instance()) host->ShowAppOpenAd();
  }));
}

// ---- revenue ------------------------------------------------------------------------------------------

void GoogleAdsManager::RevenueReport(const std::string& sentence, const char* formatEvent, const char* wideEvent,
                                     const admob::AdValue& value) {
  Print(fmt::format("{0} (currency: {1}, value: {2}", sentence, value.CurrencyCode, value.Value));
  // One payment goes out as three value events: the two names given by the caller and the common
  // all_ad_impression. Adding the three together would count the same money three times.
  AdUnitRevenueCallBack(formatEvent, &value);
  AdUnitRevenueCallBack(wideEvent, &value);
  AllAdsImpression(&value);
}

namespace {
// AdMob reports money in millionths of the currency unit: a Value of 2500000 becomes 2.5.
float Units(const admob::AdValue& v) { return static_cast<float>(v.Value) / 1000000.0f; }
}  // namespace

void GoogleAdsManager::AdUnitRevenueCallBack(const std::string& adimpression, const admob::AdValue* value) {
  if (!value) return;
  net::SendValueEvent(adimpression, static_cast<double>(Units(*value)));
}

void GoogleAdsManager::AllAdsImpression(const admob::AdValue* value) {
  if (!value) return;
  float units = Units(*value);
  net::SendValueEvent(all_ad_impression, static_cast<double>(units));
  // The source named is the held rewarded advert's, whatever format paid.
  std::string source = rewardedAd ? rewardedAd->GetResponseInfo().GetLoadedAdapterResponseInfo().AdSourceName : "none";
  eng::Debug::Log(fmt::format("orvel => Admob Revneue is: {0} for {1}", units, source));
}

// ---- interstitial -------------------------------------------------------------------------------------

void GoogleAdsManager::SetInterstitial(std::shared_ptr<admob::InterstitialAd> ad) {
  // Keeps the concrete advert and the contract's view of it in step: both are cleared together,
  // and a new advert gets a new handle. A handle given out earlier therefore goes on describing
  // its own advert, not the replacement.
  interstitial_ = std::move(ad);
  if (!interstitial_) {
    interstitialAd = nullptr;
    return;
  }
  auto handle = std::make_shared<InterstitialHandle>();
  handle->ad = interstitial_;
  interstitialAd = handle;
}

void GoogleAdsManager::LoadInterstitialAd() {
  // Unlike the rewarded formats, the interstitial has a unit for devices short of memory, so the
  // check chooses an identifier instead of stopping the load.
  std::string unit = Unit(net::HaveMemory() ? &AdsConfigAndroid::InterstitialID : &AdsConfigAndroid::LowInterstitialID);
  if (unit.empty()) {
    SetInterstitial(nullptr);  // dropped, not destroyed
    return;
  }
  if (interstitial_) interstitial_->Destroy();
  // The answer comes later through this callback. An error and a missing advert are treated as
  // separate failures, and the handlers are attached only to an advert that has been stored.
  admob::InterstitialAd::Load(unit, CreateAdRequest(), net::Guard(this, [](GoogleAdsManager& m, auto ad, auto error) {
    if (error) return m.Print("Interstitial ad failed to load with error: " + error->GetMessage());
    if (!ad) return m.Print("orvel => Admob Interstitial ad failed to load.");
    m.Print("orvel => Admob Interstitial ad loaded.");
    m.SetInterstitial(ad);
    m.SubscribeInterstitial(*ad);
  }));
}

// The handlers belong to one advert object, so a newly loaded advert has to pass through here
// before it is shown.
void GoogleAdsManager::SubscribeInterstitial(admob::InterstitialAd& ad) {
  ad.OnAdFullScreenContentOpened.Add(net::Guard(this, [](GoogleAdsManager& m) {
    m.Print("Interstitial ad opening.");
    m.CanShowAppOpen = false;
    net::LogEvent(ADMOB_Inter_Shown);
  }));
  ad.OnAdFullScreenContentClosed.Add(net::Guard(this, [](GoogleAdsManager& m) {
    m.Print("Interstitial ad closed.");
    // A full-screen advert serves for one showing, so its closing starts the next load. The
    // failure handler below does the same; otherwise one failed show would end the supply.
    net::LoadAd();
    net::LogEvent(ADMOB_Inter_End);
  }));
  ad.OnAdFullScreenContentFailed.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdError& e) {
    m.Print("Interstitial ad failed to show with error: " + e.GetMessage());
    net::LoadAd();
    net::LogEvent(ADMOB_Inter_Error);
  }));
  ad.OnAdImpressionRecorded.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("Interstitial ad recorded an impression."); }));
  ad.OnAdClicked.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("Interstitial ad recorded a click."); }));
  ad.OnAdPaid.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdValue& v) {
    m.RevenueReport("Interstitial ad received a paid event.", ad_impression_Admob_inter, all_ad_impression_Inter, v);
  }));
}

bool GoogleAdsManager::isInterstitialLoaded() { return interstitial_ && interstitial_->CanShowAd(); }

// Does nothing when no advert is ready. There is no callback to tell the caller, who can ask
// isInterstitialLoaded first.
void GoogleAdsManager::ShowInterstitialAd() {
  if (isInterstitialLoaded()) interstitial_->Show();
}

// ---- rewarded and rewarded interstitial -----------------------------------------------------------------

void GoogleAdsManager::LoadRewardedAd() {
  // The configuration has no low-memory unit for either rewarded format, so a device below its
  // memory class requests none.
  if (!net::HaveMemory()) return;
  rewardedAd = nullptr;  // dropped, not destroyed; RewardedLoaded stays as it is
  std::string unit = Unit(&AdsConfigAndroid::RewardedID);
  if (unit.empty()) return;
  admob::RewardedAd::Load(unit, CreateAdRequest(), net::Guard(this, [](GoogleAdsManager& m, auto ad, auto error) {
    if (error) {
      m.Print("Rewarded ad failed to load with error: " + error->GetMessage());
      m.RewardedLoaded = false;
      return;
    }
    if (!ad) {
      m.Print("orvel => Admob Rewarded ad failed to load.");
      m.RewardedLoaded = false;
      return;
    }
    m.Print("orvel => Admob Rewarded ad loaded.");
    // The advert and its flag are set together because ShowRewardedAd requires both. The flag
    // alone is not enough: it can still be true while a reload has left rewardedAd empty.
    m.rewardedAd = ad;
    m.RewardedLoaded = true;
    m.SubscribeRewarded(*ad, false);
  }));
}

// The held advert stays in place while its replacement loads, whereas LoadRewardedAd drops its own
// first. An empty unit lowers the flag, and that makes ShowRewardedInterstitialAd refuse the
// advert even though it is still held.
void GoogleAdsManager::LoadRewardedInterstitialAd() {
  if (!net::HaveMemory()) return;
  std::string unit = Unit(&AdsConfigAndroid::RewardedInterstitial);
  if (unit.empty()) {
    RewardedInterstitialLoaded = false;
    return;
  }
  admob::RewardedInterstitialAd::Load(unit, CreateAdRequest(), net::Guard(this, [](GoogleAdsManager& m, auto ad, auto error) {
    if (error) {
      m.Print("Rewarded intersitial ad failed to load with error: " + error->GetMessage());
      m.RewardedInterstitialLoaded = false;
      return;
    }
    if (!ad) {
      m.Print("Rewarded intersitial ad failed to load.");
      m.RewardedInterstitialLoaded = false;
      return;
    }
    m.Print("Rewarded interstitial ad loaded.");
    m.rewardedInterstitialAd = ad;
    m.RewardedInterstitialLoaded = true;
    m.SubscribeRewarded(*ad, true);
  }));
}

// Takes the base type, so one set of handlers serves both formats; inter must match the advert
// passed in, or the wrong flag and revenue events are used.
void GoogleAdsManager::SubscribeRewarded(admob::FullScreenAd& ad, bool inter) {
  // The two rewarded formats differ only in their texts, their flag and their revenue events.
  std::string name = inter ? "Rewarded intersitial ad" : "Rewarded ad";
  // A pointer to member lets the handlers change the right flag later: with inter true, m.*flag =
  // false lowers RewardedInterstitialLoaded and leaves RewardedLoaded alone. Name and flag are
  // captured by value because the handlers run after this method has returned.
  bool GoogleAdsManager::*flag = inter ? &GoogleAdsManager::RewardedInterstitialLoaded : &GoogleAdsManager::RewardedLoaded;
  ad.OnAdFullScreenContentOpened.Add(net::Guard(this, [name, flag](GoogleAdsManager& m) {
    m.Print(name + " opening.");
    // Lowered as soon as the advert opens, so a second show request while it is on screen is
    // answered with false instead of showing the same advert again.
    m.*flag = false;
    m.CanShowAppOpen = false;
    net::LogEvent(ADMOB_Rewarded_Shown);
  }));
  ad.OnAdFullScreenContentClosed.Add(net::Guard(this, [name, flag](GoogleAdsManager& m) {
    m.Print(name + " closed.");
    m.*flag = false;
    net::LoadAd();
    net::LogEvent(ADMOB_Rewarded_End);
  }));
  ad.OnAdFullScreenContentFailed.Add(net::Guard(this, [name, flag](GoogleAdsManager& m, const admob::AdError& e) {
    m.Print(name + " failed to show with error: " + e.GetMessage());
    m.*flag = false;
    // A failed show reports false here; the reward handler passed to Show reports true. The
    // callback is tested first because a caller may pass an empty one.
    if (m.rewardCallback) m.rewardCallback(false);
    net::LoadAd();
    net::LogEvent(ADMOB_Reward_Error);
  }));
  ad.OnAdImpressionRecorded.Add(net::Guard(this, [name](GoogleAdsManager& m) { m.Print(name + " recorded an impression."); }));
  ad.OnAdClicked.Add(net::Guard(this, [name](GoogleAdsManager& m) { m.Print(name + " recorded a click."); }));
  ad.OnAdPaid.Add(net::Guard(this, [name, inter](GoogleAdsManager& m, const admob::AdValue& v) {
    if (inter)
      m.RevenueReport(name + " received a paid event.", ad_impression_Admob_Rewrded_inter, all_ad_impression_Rewrded_inter, v);
    else
      m.RevenueReport(name + " received a paid event.", ad_impression_Admob_Rewarded, all_ad_impression_Rewarded, v);
  }));
}

void GoogleAdsManager::ShowRewardedAd(ads::RewardCallback callback) {
  if (!net::HaveMemory()) return;
  // One callback field serves both rewarded formats, and a new show request replaces the previous
  // caller's. It is stored before the readiness test, so the handlers of a show that follows find
  // the current caller.
  rewardCallback = callback;
  if (!rewardedAd || !RewardedLoaded) {
    if (callback) callback(false);
    return;
  }
  // Runs when the reward is granted, an event separate from closing: the next load is started by
  // the closing handler, not here.
  rewardedAd->Show(net::Guard(this, [](GoogleAdsManager& m, admob::Reward reward) {
    if (m.rewardCallback) m.rewardCallback(true);
    m.Print(fmt::format("Rewarded ad granted a reward: {}", reward.Amount));
  }));
}

void GoogleAdsManager::ShowRewardedInterstitialAd(ads::RewardCallback callback) {
  if (!net::HaveMemory()) return;
  rewardCallback = callback;
  // Both conditions are needed: the pointer survives a finished showing, and the lowered flag is
  // what marks that advert as used.
  if (rewardedInterstitialAd && RewardedInterstitialLoaded) {
    rewardedInterstitialAd->Show(net::Guard(this, [](GoogleAdsManager& m, admob::Reward reward) {
      if (m.rewardCallback) m.rewardCallback(true);
      m.Print(fmt::format("Rewarded interstitial granded a reward: {}", reward.Amount));
    }));
    return;
  }
  if (callback) callback(false);
  Print("Rewarded Interstitial ad is not ready yet.");
}

// ---- app open -----------------------------------------------------------------------------------------

bool GoogleAdsManager::IsAppOpenAdAvailable() const {
  // The null test comes first because the next condition uses the advert. The expiry time itself
  // is already too late: an advert loaded at 10:00 is available until just before 10:00 plus
  // APPOPEN_TIMEOUT.
  return appOpenAd && appOpenAd->CanShowAd() && sdk::adsim::AdSim::Get().LocalNow() < appOpenExpireTime;
}

void GoogleAdsManager::LoadAppOpenAd() {
  Print("Requesting App Open ad.");
  eng::Debug::Log("orvel => Requsting...AppOpenAd");
  ClearMemory();
  if (IsAppOpenAdAvailable()) return;  // the valid advert is kept
  // Reached only when nothing usable is held, so what is destroyed here is an expired or
  // unshowable advert, or nothing at all.
  DestroyAppOpenAd();
  std::string unit = Unit(net::HaveMemory() ? &AdsConfigAndroid::AppOpenID : &AdsConfigAndroid::LowAppOpenID);
  if (unit.empty()) return;
  admob::AppOpenAd::Load(unit, CreateAdRequest(), net::Guard(this, [](GoogleAdsManager& m, auto ad, auto error) {
    if (error) return m.Print("App open ad failed to load with error: " + error->GetMessage());
    if (!ad) return m.Print("App open ad failed to load.");
    m.Print("App Open ad loaded. Please background the app and return.");
    m.appOpenAd = ad;
    // The lifetime counts from the arrival of the advert, not from the request, and uses the same
    // clock that IsAppOpenAdAvailable compares against.
    m.appOpenExpireTime = sdk::adsim::AdSim::Get().LocalNow() + APPOPEN_TIMEOUT;
    m.SubscribeAppOpen(*ad);
  }));
}

void GoogleAdsManager::SubscribeAppOpen(admob::AppOpenAd& ad) {
  ad.OnAdFullScreenContentOpened.Add(net::Guard(this, [](GoogleAdsManager& m) {
    m.Print("App open ad opened.");
    m.CanShowAppOpen = false;
    // Takes the AdMob and LevelPlay banners off the screen while the app-open advert covers it;
    // the closing handler brings a banner back through net::ShowBanner.
    m.HideBanner();
    HideLevelPlayBanner();
    eng::Debug::Log("orvel => Banner Hide");
    net::LogEvent(ADMOB_AppOpen_Shown);
    eng::Debug::Log("orvel => AppOpen Loaded And Open");
  }));
  ad.OnAdFullScreenContentClosed.Add(net::Guard(this, [](GoogleAdsManager& m) {
    eng::Debug::Log("orvel => Loading...AppOpen Closed");
    // Goes through the normal load, which replaces the advert only if it is no longer available.
    // Raising the flag afterwards lets the next return to the foreground ask for an app-open
    // advert again.
    m.LoadAppOpenAd();
    m.CanShowAppOpen = true;
    net::ShowBanner();
    net::LogEvent(ADMOB_AppOpen_End);
  }));
  ad.OnAdFullScreenContentFailed.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdError& e) {
    eng::Debug::Log("orvel => Loading...AppOpen Failed");
    m.Print("App open ad failed to show with error: " + e.GetMessage());
    // A failed show follows the closing path as far as the reload and the banner, so neither
    // depends on the advert having been seen.
    m.LoadAppOpenAd();
    net::ShowBanner();
    net::LogEvent(ADMOB_AppOpen_Error);
  }));
  ad.OnAdImpressionRecorded.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("App open ad recorded an impression."); }));
  ad.OnAdClicked.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("App open ad recorded a click."); }));
  ad.OnAdPaid.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdValue& v) {
    m.RevenueReport("App open ad received a paid event.", ad_impression_Admob_AppOpen, all_ad_impression_AppOpen, v);
  }));
}

void GoogleAdsManager::ShowAppOpenAd() {
  // Lowered before Show, so a foreground notification that arrives while the advert is up does not
  // ask for a second one.
  CanShowAppOpen = false;
  if (IsAppOpenAdAvailable()) appOpenAd->Show();
}

void GoogleAdsManager::DestroyAppOpenAd() {
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd = nullptr;
}

// ---- banners: sizes and positions -----------------------------------------------------------------------

bool GoogleAdsManager::BannerSize(BannerType type, admob::AdSize& out) {
  // Returns false for None and leaves out untouched, which tells the caller to make no banner. The
  // device rule needs more than size: 2048 x 1536 at 264 dpi is about 9.7 inches with a whole
  // ratio of 1, a tablet, so a small banner is 468 x 90; 2400 x 1080 at 400 dpi is about 6.58
  // inches but has a ratio of 2, a phone, so the standard banner is used.
  bool tablet = DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet;
  switch (type) {
    case BannerType::SmallBanner: out = tablet ? admob::AdSize(468, 90) : admob::AdSize::Banner(); return true;
    case BannerType::LargeBanner:
      // The width is fixed to the full screen, and the SDK derives the height for the current
      // orientation.
      out = admob::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(admob::AdSize::FullWidth);
      return true;
    case BannerType::None: return false;
  }
  return false;
}

admob::AdSize GoogleAdsManager::NativeSize() {
  // The native slot is filled by an ordinary banner view of rectangular size, which is why the
  // native code below works with BannerView and its events.
  return DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet ? admob::AdSize(400, 400)
                                                                          : admob::AdSize::MediumRectangle();
}

admob::AdPosition GoogleAdsManager::GetBannerPos() const {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // Without a host the banner goes to the top.
  return host && host->bannerPosition == BannerPosition::Bottom ? admob::AdPosition::Bottom : admob::AdPosition::Top;
}

admob::AdPosition GoogleAdsManager::GetNativeBannerPos() const {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // The cast relies on both enumerations numbering their first six positions alike: BottomRight is
  // 5 and passes through as 5, while Centered is 6 and takes the fallback.
  int p = host ? static_cast<int>(host->nativeAdsPositions) : static_cast<int>(NativeBannerPosition::BottomLeft);
  // Centered, and anything past it, sits bottom-left.
  return p >= 0 && p <= 5 ? static_cast<admob::AdPosition>(p) : admob::AdPosition::BottomLeft;
}

// ---- main banner ----------------------------------------------------------------------------------------

void GoogleAdsManager::ShowBanner() {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // Without a host the behaviour is DestroyBanner, so showing means requesting a new banner.
  BannerBehavior behaviour = host ? host->BannerBehaviourOnHide : BannerBehavior::DestroyBanner;
  ShowOrRequest(bannerView, behaviour == BannerBehavior::HideBanner, behaviour == BannerBehavior::DestroyBanner,
                &GoogleAdsManager::RequestBanner);
  net::HideInHouseBanners();
}

// Decides between reusing a view and asking for one. With showHeld, a held view is simply shown
// and a missing one is requested; with fresh, a request is made even if a view is held, and the
// request replaces it. With neither, nothing happens. For example, HideBanner with a view in
// bannerView costs no new request.
void GoogleAdsManager::ShowOrRequest(const std::shared_ptr<admob::BannerView>& view, bool showHeld, bool fresh,
                                     void (GoogleAdsManager::*request)()) {
  if (showHeld) {
    if (view) view->Show();
    else (this->*request)();
  } else if (fresh) {
    (this->*request)();
  }
}

void GoogleAdsManager::RequestBanner() {
  // First step of the banner chain. If this unit fails to load, the LowBanner unit is tried; if
  // that fails too, BannerFailed turns to LevelPlay. On a device short of memory both steps use
  // LowBanner.
  MakeBanner(Unit(net::HaveMemory() ? &AdsConfigAndroid::BannerID : &AdsConfigAndroid::LowBanner), false);
}

void GoogleAdsManager::RequestSecondBanner() { MakeBanner(Unit(&AdsConfigAndroid::LowBanner), true); }

void GoogleAdsManager::MakeBanner(const std::string& unit, bool second) {
  // Checked before anything is torn down, so a refused request leaves the present banner as it is.
  if (!net::CanShowBanner()) return;
  // The fallback waits 0.1 seconds before it acts, so it finds the view created below and removes
  // that one.
  if (unit.empty()) OnBannerFailed();  // the request still goes ahead
  if (!second) ClearMemory();
  // The old view goes before a new one is stored; otherwise it would stay on screen with no
  // reference left to hide it by. This also comes before the size test, so a host set to None
  // loses its banner and gets no other.
  DestroyBanner();
  ads::AdsHost* host = ads::AdsHost::Instance();
  admob::AdSize size = admob::AdSize::Banner();
  if (!host || !BannerSize(host->Banner, size)) return;
  bannerView = admob::BannerView::Create(unit, size, GetBannerPos());
  eng::Debug::Log(second ? "orvel => Requsting Admob Second Banner" : "orvel => Requsting Admob First Banner");
  // Handlers are attached before LoadAd, so an answer cannot arrive unheard.
  SubscribeBanner(*bannerView, second);
  bannerView->LoadAd(CreateAdRequest());
}

void GoogleAdsManager::SubscribeBanner(admob::BannerView& view, bool second) {
  view.OnBannerAdLoaded.Add(net::Guard(this, [second](GoogleAdsManager& m) {
    m.Print("Banner ad loaded.");
    if (second) eng::Debug::Log("orvel => Admob Second Banner Loaded");
    // Other banners are taken down only once this one has loaded, so they can fill the space while
    // the request is under way.
    net::HideInHouseBanners();
    HideMaxBanner();
    HideLevelPlayBanner();
    if (!second) eng::Debug::Log("orvel => Admob First Banner Loaded");
  }));
  // The captured value tells which attempt failed: the first leads to RequestSecondBanner, the
  // second ends the AdMob attempts.
  view.OnBannerAdLoadFailed.Add(net::Guard(this, [second](GoogleAdsManager& m, const admob::LoadAdError& e) {
    if (second) {
      eng::Debug::Log("orvel => Admob Second Banner Failed");
      m.Print("Banner ad failed to load with error: " + e.GetMessage());
      m.OnBannerFailed();
    } else {
      m.Print("Banner ad failed to load with error: " + e.GetMessage());
      eng::Debug::Log("orvel => Admob First Banner Failed");
      m.RequestSecondBanner();
    }
  }));
  view.OnAdFullScreenContentOpened.Add(net::Guard(this, [second](GoogleAdsManager& m) {
    m.Print("Banner ad opening.");
    eng::Debug::Log(second ? "orvel => Admob Second Banner Show" : "orvel =>Admob First Banner Showed");
  }));
  view.OnAdFullScreenContentClosed.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("Banner ad closed."); }));
  view.OnAdPaid.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdValue& v) {
    m.RevenueReport("Banner ad received a paid event.", ad_impression_Admob_Banner, all_ad_impression_Banner, v);
  }));
}

void GoogleAdsManager::OnBannerFailed() { StartCoroutine(BannerFailed()); }

eng::Routine GoogleAdsManager::BannerFailed() {
  // The wait lets the failure handler return before its view is destroyed. Afterwards the routine
  // removes whichever view is held at that moment, not necessarily the one that failed.
  co_await eng::WaitRealtime(0.1);
  HideBanner();
  if (bannerView) bannerView->Destroy();
  bannerView = nullptr;
  if (auto* lp = LevelPlayAdsManager::Instance()) lp->ShowBanner();
}

// The view is kept, so ShowBanner can bring it back without a request when the behaviour is
// HideBanner.
void GoogleAdsManager::HideBanner() {
  if (bannerView) bannerView->Hide();
  net::HideInHouseBanners();
}

void GoogleAdsManager::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
  // Clearing the reference makes the next ShowOrRequest see no view and request one.
  bannerView = nullptr;
  net::HideInHouseBanners();
}

// ---- collapsible banner ---------------------------------------------------------------------------------

void GoogleAdsManager::ShowCollapsibleBanner() {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // The collapsible banner has no behaviour setting of its own and follows the main banner's.
  BannerBehavior behaviour = host ? host->BannerBehaviourOnHide : BannerBehavior::DestroyBanner;
  ShowOrRequest(bannercollapsible, behaviour == BannerBehavior::HideBanner, behaviour == BannerBehavior::DestroyBanner,
                &GoogleAdsManager::RequestCollapsibleBanner);
  net::HideInHouseBanners();
}

void GoogleAdsManager::RequestCollapsibleBanner() {
  if (!net::CanShowBanner()) return;
  std::string unit = Unit(&AdsConfigAndroid::CollapsibleBannerID);
  // Starts the delayed clean-up, which removes the view created below and, unlike a load failure,
  // does not turn to the main banner.
  if (unit.empty()) OnBannerCollapsibleFailed();
  ClearMemory();
  DestroyCollapsibleBanner();
  ads::AdsHost* host = ads::AdsHost::Instance();
  admob::AdSize size = admob::AdSize::Banner();
  if (!host || !BannerSize(host->collapsibleBanner, size)) return;
  int position = static_cast<int>(host->collapsibleBannerPosition);
  // Positions 0 to 6 are cast directly, so Center, 6, still passes; any other value becomes
  // Bottom.
  bannercollapsible = admob::BannerView::Create(
      unit, size, position >= 0 && position <= 6 ? static_cast<admob::AdPosition>(position) : admob::AdPosition::Bottom);
  eng::Debug::Log("orvel => Requsting Admob Collapsible Banner");
  SubscribeCollapsible(*bannercollapsible);
  admob::AdRequest request = CreateAdRequest();
  // Asks AdMob for the collapsible form, with the expanded advert aligned to the bottom of the
  // collapsed one. It is set on this request alone, so ordinary banners are unaffected.
  request.Extras["collapsible"] = "bottom";
  bannercollapsible->LoadAd(request);
}

void GoogleAdsManager::SubscribeCollapsible(admob::BannerView& view) {
  view.OnBannerAdLoaded.Add(net::Guard(this, [](GoogleAdsManager& m) {
    m.Print("Collapsible Banner ad loaded.");
    net::HideInHouseBanners();
    HideLevelPlayBanner();
    eng::Debug::Log("orvel => Admob Collapsible Banner Loaded");
  }));
  view.OnBannerAdLoadFailed.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::LoadAdError& e) {
    m.Print("Collapsible Banner ad failed to load with error: " + e.GetMessage());
    eng::Debug::Log("orvel => Admob Collapsible Banner Failed");
    // A collapsible banner that fails to load is replaced by the main banner, which then has its
    // own chain of fallbacks.
    m.RequestBanner();
  }));
  view.OnAdFullScreenContentOpened.Add(net::Guard(this, [](GoogleAdsManager& m) {
    m.Print("Banner ad opening.");
    eng::Debug::Log("orvel =>Admob Collapsible Banner Showed");
  }));
  view.OnAdFullScreenContentClosed.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("Collapsible Banner ad closed."); }));
  view.OnAdPaid.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdValue& v) {
    m.RevenueReport("Banner ad received a paid event.", ad_impression_Admob_Collapsible_Banner,
                    all_ad_impression_Collapsible_Banner, v);
  }));
}

void GoogleAdsManager::OnBannerCollapsibleFailed() { StartCoroutine(CollapsibleFailed()); }

// Only removes the view after the wait; the main banner and the other networks are not asked from
// here.
eng::Routine GoogleAdsManager::CollapsibleFailed() {
  co_await eng::WaitRealtime(0.1);
  HideCollapsibleBanner();
  if (bannercollapsible) bannercollapsible->Destroy();
  bannercollapsible = nullptr;
}

void GoogleAdsManager::HideCollapsibleBanner() {
  if (bannercollapsible) bannercollapsible->Hide();
  net::HideInHouseBanners();
}

void GoogleAdsManager::DestroyCollapsibleBanner() {
  if (bannercollapsible) bannercollapsible->Destroy();
  bannercollapsible = nullptr;
  net::HideInHouseBanners();
}

// ---- native banner --------------------------------------------------------------------------------------

void GoogleAdsManager::ShowNativeBanner() {
  ads::AdsHost* host = ads::AdsHost::Instance();
  // The native banner follows its own behaviour setting, so it can be kept on hiding while the
  // main banner is destroyed, or the reverse.
  NativeBehavior behaviour = host ? host->NativeBehaviourOnHide : NativeBehavior::DestroyNative;
  ShowOrRequest(nativeBanner, behaviour == NativeBehavior::HideNative, behaviour == NativeBehavior::DestroyNative,
                &GoogleAdsManager::RequestNativeBanner);
  net::HideInHouseNative();
}

void GoogleAdsManager::RequestNativeBanner() {
  // The memory class picks the unit once. A load failure is not retried with LowNativeBanner but
  // goes straight to NativeFailed.
  MakeNativeBanner(Unit(net::HaveMemory() ? &AdsConfigAndroid::NativeBanner : &AdsConfigAndroid::LowNativeBanner));
}

void GoogleAdsManager::RequestSecondNativeBanner() { MakeNativeBanner(Unit(&AdsConfigAndroid::LowNativeBanner)); }

void GoogleAdsManager::MakeNativeBanner(const std::string& unit) {
  if (!net::CanShowNative()) return;
  if (unit.empty()) OnNativeFailed();
  DestroyNativeBanner();
  // Needs no host: size comes from the device and position falls back to bottom-left, so there is
  // no early return as in MakeBanner.
  nativeBanner = admob::BannerView::Create(unit, NativeSize(), GetNativeBannerPos());
  SubscribeNative(*nativeBanner);
  nativeBanner->LoadAd(CreateAdRequest());
}

void GoogleAdsManager::SubscribeNative(admob::BannerView& view) {
  view.OnBannerAdLoaded.Add(net::Guard(this, [](GoogleAdsManager& m) {
    m.Print("Banner ad loaded.");
    HideMaxNative();
    net::HideInHouseNative();
  }));
  view.OnBannerAdLoadFailed.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::LoadAdError& e) {
    m.Print("Banner ad failed to load with error: " + e.GetMessage());
    m.OnNativeFailed();
  }));
  view.OnAdFullScreenContentOpened.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("Banner ad opening."); }));
  view.OnAdFullScreenContentClosed.Add(net::Guard(this, [](GoogleAdsManager& m) { m.Print("Banner ad closed."); }));
  view.OnAdPaid.Add(net::Guard(this, [](GoogleAdsManager& m, const admob::AdValue& v) {
    m.RevenueReport("Banner ad received a paid event.", ad_impression_Admob_N_Banner, all_ad_impression_N_Banner, v);
  }));
}

void GoogleAdsManager::OnNativeFailed() { StartCoroutine(NativeFailed()); }

eng::Routine GoogleAdsManager::NativeFailed() {
  co_await eng::WaitRealtime(0.1);
  // Must come before the fallback below, because it also hides the in-house native slot that the
  // last branch may show.
  HideNativeBanner();
  if (nativeBanner) nativeBanner->Destroy();
  nativeBanner = nullptr;
  MaxAdsManager* max = MaxAdsManager::Instance();
  // MAX is chosen when it has a unit for this format; without the adapter or the unit, the
  // in-house slot takes over. The permission is asked again for that slot because it may have been
  // withdrawn during the wait.
  if (max && !max->mrecAdUnitId.empty()) max->ShowNativeBanner();
  else if (net::CanShowNative()) ads::ShowSlot(&ads::InHouseAdsContract::NativeInHouse);
}

void GoogleAdsManager::HideNativeBanner() {
  if (nativeBanner) nativeBanner->Hide();
  net::HideInHouseNative();
}

// MakeNativeBanner calls this before creating a view, so at most one native view is held; the
// in-house native advert is hidden along with it.
void GoogleAdsManager::DestroyNativeBanner() {
  if (nativeBanner) nativeBanner->Destroy();
  nativeBanner = nullptr;
  net::HideInHouseNative();
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(GoogleAdsManager) {
  // The two fields can be set from scene data, and the listed operations become available by name;
  // they take no arguments, unlike the rewarded shows, which need a callback.
  r.Component<GoogleAdsManager>("GoogleAdsManager")
      IO_FIELDS(GoogleAdsManager, DebugMode, CanShowAppOpen)
      IO_OPS(GoogleAdsManager, ShowBanner, HideBanner, ShowCollapsibleBanner, ShowNativeBanner,
                               HideNativeBanner, LoadInterstitialAd, ShowInterstitialAd, LoadAppOpenAd,
                               ShowAppOpenAd);
}
