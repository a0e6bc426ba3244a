#include "ads/AdsManager.h"
#include "ads/RegisterAds.h"
#include "ads/core/RegisterAdsCore.h"

#include <exception>

#include "ads/RewardedStandIn.h"
#include "ads/StoreConfig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/io/Registry.h"
#include "services/StorePage.h"
#include "services/PopupView.h"
#include "state/Keys.h"
#include "platform/device/Device.h"

namespace {
constexpr const char* kNoAds = "No ads available.";
constexpr const char* kUhOh = "Uh-Oh";
constexpr const char* kNoRewardedShort = "Sorry, no ad is available at the moment.";
constexpr const char* kAttention = "Attention";
constexpr const char* kWatchFull = "Watch the full ad to receive your reward.";
}  // namespace

const char* ToString(AdRequestKind kind) {
  switch (kind) {
    case AdRequestKind::Interstitial: return "Interstitial";
    case AdRequestKind::Rewarded: return "Rewarded";
    case AdRequestKind::AppOpen: return "AppOpen";
    case AdRequestKind::Banner: return "Banner";
    case AdRequestKind::CollapsibleBanner: return "CollapsibleBanner";
    case AdRequestKind::NativeBanner: return "NativeBanner";
    case AdRequestKind::RateUs: return "RateUs";
    case AdRequestKind::MoreGames: return "MoreGames";
    case AdRequestKind::PrivacyPolicy: return "PrivacyPolicy";
    case AdRequestKind::RemoveAds: return "RemoveAds";
    case AdRequestKind::RemoveCrossPromo: return "RemoveCrossPromo";
  }
  return "?";
}

const char* ToString(AdRequestResult result) {
  switch (result) {
    case AdRequestResult::Pending: return "Pending";
    case AdRequestResult::Gated: return "Gated";
    case AdRequestResult::NothingReady: return "NothingReady";
    case AdRequestResult::Shown: return "Shown";
    case AdRequestResult::NotRewarded: return "NotRewarded";
    case AdRequestResult::Done: return "Done";
    case AdRequestResult::Failed: return "Failed";
  }
  return "?";
}

void StoreConfig::OnLoaded(io::LoadContext& ctx) {
  if (PackageName.empty()) ctx.Error("PackageName is empty");
}

AdsManager* AdsManager::Instance() { return dynamic_cast<AdsManager*>(ads::AdsHost::Instance()); }

void AdsManager::Awake() {}

bool AdsManager::HaveMemory() const { return true; }
void AdsManager::LoadAd() { eng::Time::SetTimeScale(1); }
void AdsManager::HideNetworkBanners() {}

void AdsManager::Start() {
  // One manager serves every scene: its object (and the service objects under it) survives loads.
  eng::DontDestroyOnLoad(gameObject());
}

// ---- requests ---------------------------------------------------------------------------------------

uint64_t AdsManager::Record(AdRequestKind kind, bool withRewardAction) {
  AdRequest r;
  r.id = ++lastRequestId_;
  r.kind = kind;
  r.withRewardAction = withRewardAction;
  r.realTime = eng::Time::unscaledTime();
  requests_.push_back(r);
  if (requests_.size() > kKeptRequests) requests_.pop_front();  // a long session keeps a bounded record
  return r.id;
}

void AdsManager::Finish(uint64_t request, AdRequestResult result) {
  // The log may have been cleared meanwhile; a missing entry is simply not updated.
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->id == request) {
      it->result = result;
      return;
    }
}

int AdsManager::RequestCount(AdRequestKind kind) const {
  int n = 0;
  for (const AdRequest& r : requests_) n += r.kind == kind ? 1 : 0;
  return n;
}

void AdsManager::Guarded(const char* operation, uint64_t request, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    eng::Debug::LogError(std::string("orvel => ") + operation + " failed: " + e.what());
    Finish(request, AdRequestResult::Failed);
  } catch (...) {
    eng::Debug::LogError(std::string("orvel => ") + operation + " failed");
    Finish(request, AdRequestResult::Failed);
  }
}

bool AdsManager::NoAdsPurchased() const { return Keys::RemoveAds.Get() != 0; }
bool AdsManager::NoCPPurchased() const { return Keys::RemoveCP.Get() != 0; }

void AdsManager::ShowAds() {
  uint64_t r = Record(AdRequestKind::Interstitial);
  Guarded("ShowAds", r, [&] {
    if (Disable || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    InterstitialAds(r);
  });
}

void AdsManager::ShowRewardedAds() { ShowRewardedAds(RewardAction{}); }

void AdsManager::ShowRewardedAds(RewardAction rewardedAction) {
  uint64_t r = Record(AdRequestKind::Rewarded, static_cast<bool>(rewardedAction));
  Guarded("ShowRewardedAds", r, [&] {
    // Rewarded adverts ignore the purchases.
    if (Disable || !isRewardedON) return Finish(r, AdRequestResult::Gated);
    RewardedAds(r, std::move(rewardedAction));
  });
}

void AdsManager::ShowAppOpenAd() {
  uint64_t r = Record(AdRequestKind::AppOpen);
  Guarded("ShowAppOpenAd", r, [&] {
    if (Disable || !isAppOpenON || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    AppOpenAds(r);
  });
}

void AdsManager::ShowBanner() {
  uint64_t r = Record(AdRequestKind::Banner);
  Guarded("ShowBanner", r, [&] {
    if (Disable || !isBannerON || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    BannerAds(r);
  });
}

void AdsManager::ShowCollapsibleBanner() {
  uint64_t r = Record(AdRequestKind::CollapsibleBanner);
  Guarded("ShowCollapsibleBanner", r, [&] {
    if (Disable || !isBannerON || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    BannerCollapsibleAds(r);
  });
}

void AdsManager::ShowNativeAd() {
  uint64_t r = Record(AdRequestKind::NativeBanner);
  Guarded("ShowNativeAd", r, [&] {
    if (Disable || !isNativeBannerON || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    NativeBannerAds(r);
  });
}

void AdsManager::RateUs() {
  uint64_t r = Record(AdRequestKind::RateUs);
  Guarded("RateUs", r, [&] { OpenStorePage(r); });
}

void AdsManager::MoreGames() {
  uint64_t r = Record(AdRequestKind::MoreGames);
  Guarded("MoreGames", r, [&] { OpenStorePage(r); });
}

void AdsManager::OpenPrivacyPolicy() {
  uint64_t r = Record(AdRequestKind::PrivacyPolicy);
  Guarded("OpenPrivacyPolicy", r, [&] {
    // No address configured: the link has no visible effect.
    if (storeConfig && !storeConfig->PrivacyPolicyURL.empty()) eng::Application::OpenURL(storeConfig->PrivacyPolicyURL);
    Finish(r, AdRequestResult::Done);
  });
}

void AdsManager::RemoveAds() {
  uint64_t r = Record(AdRequestKind::RemoveAds);
  Guarded("RemoveAds", r, [&] { RecordPurchase(r, Keys::RemoveAds); });
}

void AdsManager::RemoveCrossPromo() {
  uint64_t r = Record(AdRequestKind::RemoveCrossPromo);
  Guarded("RemoveCrossPromo", r, [&] { RecordPurchase(r, Keys::RemoveCP); });
}

std::string AdsManager::StorePageAddress(std::string_view host, std::string_view packageName) {
  return ::StorePageAddress(host, packageName);
}

// ---- placement ----------------------------------------------------------------------------------------
// No advertising network is connected yet, so every placement finds nothing ready; the rewarded one
// may be served by the world-side stand-in.

void AdsManager::InterstitialAds(uint64_t request) {
  eng::Debug::Log(kNoAds);
  Finish(request, AdRequestResult::NothingReady);
}

void AdsManager::AppOpenAds(uint64_t request) {
  eng::Debug::Log(kNoAds);
  Finish(request, AdRequestResult::NothingReady);
}

void AdsManager::BannerAds(uint64_t request) { Finish(request, AdRequestResult::NothingReady); }
void AdsManager::BannerCollapsibleAds(uint64_t request) { Finish(request, AdRequestResult::NothingReady); }
void AdsManager::NativeBannerAds(uint64_t request) { Finish(request, AdRequestResult::NothingReady); }

void AdsManager::RewardedAds(uint64_t request, RewardAction rewardedAction) {
  // The action is kept only for this request, and runs at most once.
  auto action = std::make_shared<RewardAction>(std::move(rewardedAction));
  auto* standIn = eng::Engine::Current().TryService<RewardedStandIn>();
  if (standIn && standIn->available) {
    eng::Debug::Log("Trying to show stand-in ad");
    ++standIn->shown;
    if (standIn->outcome == RewardedStandIn::Outcome::FailsToShow) {
      OnRewardedResult(request, action, false);
      return AfterFullScreenAd();
    }
    if (StartCoroutine(WatchStandInRewarded(request, action, standIn->outcome, standIn->watchSeconds))) return;
  }
  if (PopupView* popup = PopupView::Instance()) popup->OnMessagePopUp(kUhOh, kNoRewardedShort);
  eng::Debug::Log(kNoAds);
  Finish(request, AdRequestResult::NothingReady);
}

eng::Routine AdsManager::WatchStandInRewarded(uint64_t request, std::shared_ptr<RewardAction> action,
                                              RewardedStandIn::Outcome outcome, double watchSeconds) {
  // Adverts play over the game, so the watch counts real time.
  co_await eng::WaitRealtime(watchSeconds);
  if (outcome == RewardedStandIn::Outcome::WatchedToEnd) OnRewardedResult(request, action, true);
  else Finish(request, AdRequestResult::NotRewarded);  // closed early: no reward, no popup
  AfterFullScreenAd();
}

void AdsManager::AfterFullScreenAd() {
  // The framework reloads after every full-screen advert that closes or fails to show, and that reload
  // sets the game running again: a caller that paused before asking finds the game running afterwards.
  eng::Time::SetTimeScale(1);
}

void AdsManager::OnRewardedResult(uint64_t request, const std::shared_ptr<RewardAction>& action, bool earned) {
  Guarded("ShowRewardedAds", request, [&] {
    if (!earned) {
      Finish(request, AdRequestResult::NotRewarded);
      WatchCompleteAdPopUp();
      return;
    }
    Finish(request, AdRequestResult::Shown);
    RewardAction run = std::move(*action);
    *action = nullptr;
    if (run) run();
  });
}

void AdsManager::WatchCompleteAdPopUp() {
  if (PopupView* popup = PopupView::Instance()) popup->OnMessagePopUp(kAttention, kWatchFull);
}

// ---- links and purchases ------------------------------------------------------------------------------

void AdsManager::OpenStorePage(uint64_t request) {
  if (!storeConfig || storeConfig->PackageName.empty()) {
    eng::Debug::LogError("orvel => No store package name configured; the store page cannot be opened.");
    return Finish(request, AdRequestResult::Failed);
  }
  eng::Application::OpenURL(StorePageAddress(storeConfig->StoreHost, storeConfig->PackageName));
  Finish(request, AdRequestResult::Done);
}

void AdsManager::RecordPurchase(uint64_t request, const Keys::IntKey& key) {
  key.Set(1);
  Finish(request, AdRequestResult::Done);
  // Whatever the remaining rights allow comes back a second later.
  StartCoroutine(ShowBannerAfterPurchase());
}

eng::Routine AdsManager::ShowBannerAfterPurchase() {
  co_await eng::WaitSeconds(1);
  ShowBanner();
}

// ---- registry -----------------------------------------------------------------------------------------

void RegisterAdsTypes(io::Registry& r) {
  RegisterAdsCoreTypes(r);
  r.AssetType<StoreConfig>("StoreConfig")
      .Field("PackageName", &StoreConfig::PackageName)
      .Field("StoreHost", &StoreConfig::StoreHost)
      .Field("PrivacyPolicyURL", &StoreConfig::PrivacyPolicyURL);
  r.Component<AdsManager>("AdsManager")
      .Field("storeConfig", &AdsManager::storeConfig)
      .Field("Disable", &AdsManager::Disable)
      .Field("DisableCPAds", &AdsManager::DisableCPAds)
      .Field("interstitial_value", &AdsManager::interstitial_value)
      .Field("rewarded_value", &AdsManager::rewarded_value)
      .Field("appOpen_value", &AdsManager::appOpen_value)
      .Field("game_version", &AdsManager::game_version)
      .Field("isBannerON", &AdsManager::isBannerON)
      .Field("isNativeBannerON", &AdsManager::isNativeBannerON)
      .Field("isAppOpenON", &AdsManager::isAppOpenON)
      .Field("isRewardedON", &AdsManager::isRewardedON)
      .Field("isIntertitialRewardedON", &AdsManager::isIntertitialRewardedON)
      .Field("CP_Ads", &AdsManager::CP_Ads)
      .Op("ShowAds", &AdsManager::ShowAds)
      .OpFn("ShowRewardedAds", io::ArgKind::None, [](AdsManager& m, const io::Arg&) { m.ShowRewardedAds(); })
      .Op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd)
      .Op("ShowBanner", &AdsManager::ShowBanner)
      .Op("ShowCollapsibleBanner", &AdsManager::ShowCollapsibleBanner)
      .Op("ShowNativeAd", &AdsManager::ShowNativeAd)
      .Op("RateUs", &AdsManager::RateUs)
      .Op("MoreGames", &AdsManager::MoreGames)
      .Op("OpenPrivacyPolicy", &AdsManager::OpenPrivacyPolicy)
      .Op("RemoveAds", &AdsManager::RemoveAds)
      .Op("RemoveCrossPromo", &AdsManager::RemoveCrossPromo);
}
