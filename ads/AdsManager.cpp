/*
 * Decides which advert, if any, answers a request, and keeps a short record of how each request
 * ended. A public call records the request, then runs its checks inside Guarded, which turns
 * exceptions into a logged failure. Requests that pass go to in-house slots or walk a string of
 * network letters, showing the first network that is ready. Those strings and the on/off switches
 * come from remote settings, with in-app defaults behind them. StartUp brings the networks up in
 * timed stages, and LoadAd refills whatever has been used, one second after the latest call.
 */
#include "ads/AdsManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>

#include "ads/StoreConfig.h"
#include "ads/core/AdsConfig.h"
#include "ads/core/InHouseSlot.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/net/Http.h"
#include "platform/sdk/firebase/RemoteConfig.h"
#include "services/LabAnalytics.h"
#include "services/PopupView.h"
#include "services/StorePage.h"
#include "state/Keys.h"

namespace {
constexpr const char* kNoAds = "No ads available.";
constexpr const char* kUhOh = "Uh-Oh";
constexpr const char* kNoRewardedShort = "Sorry, no ad is available at the moment.";
constexpr const char* kNoRewardedLong = "Sorry, no ad is available at the moment. Please try again later.";
constexpr const char* kAttention = "Attention";
constexpr const char* kWatchFull = "Watch the full ad to receive your reward.";

// The remote keys with their in-app defaults: the one list, also applied by the fall-back.
constexpr const char* kDefaultInterstitial = "AIM";
constexpr const char* kDefaultRewarded = "AIM";
constexpr const char* kDefaultAppOpen = "AM";
// CheckAds compares this with the running application's version, so the default leaves adverts
// enabled for a build numbered anything but 0.0.0.
constexpr const char* kDefaultGameVersion = "0.0.0";

// True for an empty string as well, because all_of holds on an empty range. The unsigned char
// parameter matters: passing a negative char to isspace is undefined.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

using Slot = eng::Ref<ads::InHouseSlot> ads::InHouseAdsContract::*;
}  // namespace

// There is no default label, so a compiler can warn when a new enumerator lacks a name. A value
// outside the enumeration yields "?".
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
  // PackageName is the fallback that OpenStorePage uses when the Android configuration names no
  // package, so an empty one is reported at load time.
  if (PackageName.empty()) ctx.Error("PackageName is empty");
}

// Null when there is no host or when the host is another type, as the AdsConfigLoader expects when
// it tests the result.
AdsManager* AdsManager::Instance() { return dynamic_cast<AdsManager*>(ads::AdsHost::Instance()); }

// ---- creation and start-up ------------------------------------------------------------------------------

void AdsManager::Awake() {
  // Defaults are registered before the fetch begins, so the keys already have values however the
  // fetch ends.
  SetDefaultRemoteConfigValues();
  CheckRemoteConfigValues();
}

void AdsManager::Start() { StartCoroutine(StartUp()); }

// Counted from the start, the networks are initialised at 1.5 s, the banner comes at 2 s,
// interstitials load at 5 s, the app-open advert is tried at 8 s and rewarded adverts load at 12
// s. Each stage has its own Guarded block because a plain lambda cannot hold co_await, and this
// also lets later stages run when an earlier one throws.
eng::Routine AdsManager::StartUp() {
  Guarded("StartUp", 0, [&] {
    eng::Device::Current().SetSleepTimeout(eng::SleepTimeout::NeverSleep);
    eng::DontDestroyOnLoad(gameObject());
    GetRam();
    // Keeps AppOpenAds from using the networks until the 5 s stage sets this back to 1. The key is
    // reset on each start, so a value left from an earlier run does not open the gate early.
    Keys::EnableAds.Set(0);
    // The adapters are looked up once and kept. Until this has run the pointers may be null, which
    // is why most later uses test them.
    googleAdsManager = ads::GoogleAdsContract::Instance();
    maxAdsManager = ads::MaxAdsContract::Instance();
    levelPlayAdsManager = ads::LevelPlayAdsContract::Instance();
  });
  co_await eng::WaitSeconds(1.5);
  Guarded("StartUp", 0, [&] {
    if (ads::AppTrackingContract* tracking = ads::AppTrackingContract::Instance()) tracking->ShowTracking();
    Init();
    // Init comes before any load call, and CheckAds settles Disable before the first ShowBanner
    // reads it.
    CheckAds();
  });
  co_await eng::WaitSeconds(0.5);
  Guarded("StartUp", 0, [&] {
    if (googleAdsManager) googleAdsManager->LoadAppOpenAd();
    ShowBanner();
  });
  co_await eng::WaitSeconds(3);
  Guarded("StartUp", 0, [&] {
    LoadInterstitialAds();
    Keys::EnableAds.Set(1);
  });
  co_await eng::WaitSeconds(3);
  // Needs no Guarded block here, since ShowAppOpenAd wraps its own work and records its own
  // failure.
  ShowAppOpenAd();
  co_await eng::WaitSeconds(4);
  Guarded("StartUp", 0, [&] { LoadRewardedAds(); });
}

// The adapters share one guard, so if one throws, those after it in this order are not initialised
// during this call.
void AdsManager::Init() {
  Guarded("Init", 0, [&] {
    if (googleAdsManager) googleAdsManager->Init(true);
    if (levelPlayAdsManager) levelPlayAdsManager->Init();
    if (maxAdsManager) maxAdsManager->Init();
    eng::Debug::Log("orvel => Ads Init");
  });
}

// Must run before HaveMemory is consulted. With RAM_1024 selected, a device reporting 1900 MB
// passes the 1500 limit, while one reporting 950 MB does not.
void AdsManager::GetRam() {
  deviceMem = eng::Device::Current().systemMemorySize();
  // The thresholds sit above the class names: a "1 GB" device reports less than 1024 MB.
  switch (Memory) {
    case Ram::None: deviceMemNeeded = 0; break;
    case Ram::RAM_1024: deviceMemNeeded = 1500; break;
    case Ram::RAM_2048: deviceMemNeeded = 2500; break;
    case Ram::RAM_3072: deviceMemNeeded = 3500; break;
  }
}

bool AdsManager::HaveMemory() const { return deviceMem >= deviceMemNeeded; }
bool AdsManager::NoAdsPurchased() const { return Keys::RemoveAds.Get() != 0; }
bool AdsManager::NoCPPurchased() const { return Keys::RemoveCP.Get() != 0; }

// Takes a snapshot: a later change to game_version or CP_Ads reaches Disable and DisableCPAds at
// the next call. A game_version equal to the running version switches adverts off for exactly that
// release, and any values loaded into the two flags are overwritten.
void AdsManager::CheckAds() {
  Disable = game_version == eng::Application::version();
  DisableCPAds = !CP_Ads;
}

// First load of the start-up, made without asking what is already loaded. LoadingAds does the
// later refills and skips adverts that are still ready.
void AdsManager::LoadInterstitialAds() {
  eng::Debug::Log("orvel => Interstitial Ads Is Loading");
  if (googleAdsManager) googleAdsManager->LoadInterstitialAd();
  if (levelPlayAdsManager) levelPlayAdsManager->LoadInterstitial();
  if (maxAdsManager) maxAdsManager->InitializeInterstitialAds();
}

void AdsManager::LoadRewardedAds() {
  eng::Debug::Log("orvel => Rewarded Ads Is Loadind");
  if (googleAdsManager) googleAdsManager->LoadRewardedAd();
  if (levelPlayAdsManager) levelPlayAdsManager->LoadRewarded();
  if (maxAdsManager) maxAdsManager->InitializeRewardedAds();
}

void AdsManager::ClearMemory() {
  // Assets stay loaded for the whole run by design (shared materials keep their changes), so there is
  // nothing unreferenced to release here.
}

bool AdsManager::SetBannerRefreshTime(float seconds) {
  // Written as a negated comparison so that NaN is refused too, since NaN > 0 is false. The second
  // test stops infinity, which would never count down. On refusal the old period stays.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    eng::Debug::LogError("orvel => bannerRefreshTime " + std::to_string(seconds) +
                         " refused: the refresh period must be above 0 seconds");
    return false;
  }
  bannerRefreshTime = seconds;
  return true;
}

// ---- remote settings ------------------------------------------------------------------------------------

void AdsManager::SetDefaultRemoteConfigValues() {
  // The key spellings, including "isIntertitialRewardedON", must match those read back in
  // FetchComplete; a key changed in one place would lose its default.
  std::map<std::string, sdk::firebase::DefaultValue> defaults = {
      {"interstitial", kDefaultInterstitial}, {"rewarded", kDefaultRewarded},
      {"appOpen_value", kDefaultAppOpen},     {"game_version", kDefaultGameVersion},
      {"isBannerON", true},                   {"isNativeBannerON", true},
      {"isAppOpenON", true},                  {"isRewardedON", true},
      {"isIntertitialRewardedON", true},      {"CP_Ads", true},
  };
  sdk::firebase::RemoteConfig::Get().SetDefaults(defaults);
}

void AdsManager::CheckRemoteConfigValues() {
  eng::Debug::Log("Remote => Fetching data...");
  // The fetch can outlast this component. The callback therefore holds a Ref and does nothing when
  // it no longer resolves to a manager.
  eng::Ref<AdsManager> self(this);
  sdk::firebase::RemoteConfig::Get().FetchAsync(0)->ContinueWithOnMainThread([self](sdk::firebase::Task& task) {
    if (AdsManager* m = self.get()) m->FetchComplete(task);
  });
}

void AdsManager::FetchComplete(sdk::firebase::Task& fetchTask) {
  // Both failure exits start the same fallback routine, so the settings end up at the in-app
  // defaults rather than at a mix of old and new values.
  if (!fetchTask.isCompleted()) {
    eng::Debug::LogError("Remote => Retrieval hasn't finished.");
    StartCoroutine(SetDefualtVlaue());
    return;
  }
  auto& remote = sdk::firebase::RemoteConfig::Get();
  const sdk::firebase::ConfigInfo& info = remote.Info();
  if (info.lastFetchStatus != sdk::firebase::LastFetchStatus::Success) {
    eng::Debug::LogError(std::string("Remote => FetchComplete was unsuccessful\nLastFetchStatus: ") +
                         sdk::firebase::LastFetchStatusName(info.lastFetchStatus));
    StartCoroutine(SetDefualtVlaue());
    return;
  }
  eng::Ref<AdsManager> self(this);
  // Fetched values become visible to GetValue only once they are activated, so all reading waits
  // for this second task.
  remote.ActivateAsync()->ContinueWithOnMainThread([self](sdk::firebase::Task&) {
    AdsManager* m = self.get();
    if (!m) return;
    auto& rc = sdk::firebase::RemoteConfig::Get();
    eng::Debug::Log("Remote => Remote data loaded and ready for use. Last fetch time " + rc.Info().FetchTimeText() + ".");
    m->interstitial_value = rc.GetValue("interstitial").StringValue();
    m->rewarded_value = rc.GetValue("rewarded").StringValue();
    m->appOpen_value = rc.GetValue("appOpen_value").StringValue();
    m->game_version = rc.GetValue("game_version").StringValue();
    m->isBannerON = rc.GetValue("isBannerON").BooleanValue();
    m->isNativeBannerON = rc.GetValue("isNativeBannerON").BooleanValue();
    m->isAppOpenON = rc.GetValue("isAppOpenON").BooleanValue();
    m->isRewardedON = rc.GetValue("isRewardedON").BooleanValue();
    m->isIntertitialRewardedON = rc.GetValue("isIntertitialRewardedON").BooleanValue();
    m->CP_Ads = rc.GetValue("CP_Ads").BooleanValue();
    // Text values are taken as they come and corrected afterwards; a key that exists remotely but
    // is blank would otherwise replace a usable default.
    m->StartCoroutine(m->CheckNullValue());
  });
}

eng::Routine AdsManager::SetDefualtVlaue() {
  // Waits in real time, so a paused game does not delay the fallback.
  co_await eng::WaitRealtime(0.5);
  interstitial_value = kDefaultInterstitial;
  rewarded_value = kDefaultRewarded;
  isBannerON = isNativeBannerON = isAppOpenON = isRewardedON = isIntertitialRewardedON = CP_Ads = true;
  appOpen_value = kDefaultAppOpen;
  game_version = kDefaultGameVersion;
}

eng::Routine AdsManager::CheckNullValue() {
  co_await eng::WaitRealtime(0.5);
  // An empty list would make the walk visit no network at all, so each blank string is replaced by
  // its default. The strings are checked separately, and good remote values survive beside a
  // repaired one.
  if (Blank(rewarded_value)) {
    rewarded_value = kDefaultRewarded;
    eng::Debug::Log("Remote => Rewarded Defualt Called");
  }
  if (Blank(interstitial_value)) {
    interstitial_value = kDefaultInterstitial;
    eng::Debug::Log("Remote => interstitial Defualt Called");
  }
  if (Blank(appOpen_value)) {
    appOpen_value = kDefaultAppOpen;
    eng::Debug::Log("Remote => AppOpen Defualt Called");
  }
  if (Blank(game_version)) {
    game_version = kDefaultGameVersion;
    eng::Debug::Log(std::string("Remote => Game Version is ") + kDefaultGameVersion);
  }
}

// ---- country lookup -------------------------------------------------------------------------------------
// Left unstarted, as nothing in the game depends on the country; the address is a scene-free constant
// of the maker's web host so that a run never reaches a third-party service.

void AdsManager::SetCountry() { StartCoroutine(CountryLookup()); }

eng::Routine AdsManager::CountryLookup() {
  co_await eng::WaitRealtime(1);
  auto request = eng::Engine::Current().EnsureService<eng::HttpClient>().Get("http://maker.test/geo/country.json");
  co_await eng::Await(request);
  io::Data doc;
  std::string error;
  // The order of the tests matters: the body is parsed only after a successful request, and its
  // kind is looked at only after a successful parse.
  if (request->result() != eng::HttpResult::Success || !io::Data::Parse(request->text(), doc, error) ||
      !doc.isObject()) {
    eng::Debug::LogError("Failed to get country data");
    co_return;
  }
  IpApiData data;
  data.country = doc.GetString("country");
  (void)IsListedCountry(data.country);  // the result is not kept
}

// Compares without regard to case by lowering a copy first, so "IR" matches "ir". An empty code
// matches nothing. The cast to unsigned char keeps tolower defined for bytes above 127.
bool AdsManager::IsListedCountry(std::string_view code) {
  std::string lower(code);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* listed : {"ru", "cu", "ir", "kp", "sd", "sy", "ua"})
    if (lower == listed) return true;
  return false;
}

// ---- requests -------------------------------------------------------------------------------------------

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

// Searches from the newest entry, where a live request normally sits. A later call overwrites an
// earlier result, which the rewarded flow relies on when a reward callback arrives after LoadAd
// has already marked the request.
void AdsManager::Finish(uint64_t request, AdRequestResult result) {
  // The log may have been cleared meanwhile; a missing entry is simply not updated.
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->id == request) {
      it->result = result;
      return;
    }
}

// Adds one step to the request's trail. Being skipped takes precedence over readiness: for a walk
// where the first network is not ready, the second is and a third follows, the trail reads "not
// ready", "shown", "skipped".
void AdsManager::Walked(uint64_t request, const char* network, bool ready, bool shownBefore) {
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->id == request) {
      it->walk.push_back(std::string(network) + (shownBefore ? ": skipped" : ready ? ": shown" : ": not ready"));
      return;
    }
}

// An id that is no longer in the log is reported as Done, so a caller polling an old request does
// not wait on it forever.
AdRequestResult AdsManager::ResultOf(uint64_t request) const {
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->id == request) return it->result;
  return AdRequestResult::Done;
}

// Counts entries still in the log, not requests over the whole session; the number can fall as old
// entries are dropped.
int AdsManager::RequestCount(AdRequestKind kind) const {
  int n = 0;
  for (const AdRequest& r : requests_) n += r.kind == kind ? 1 : 0;
  return n;
}

// Runs the body and stops exceptions here, so a throwing adapter does not reach the game code that
// asked for the advert. A request id of 0 means the work belongs to no request, and the failure is
// then only logged.
void AdsManager::Guarded(const char* operation, uint64_t request, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    eng::Debug::LogError(std::string("orvel => ") + operation + " failed: " + e.what());
    if (request) Finish(request, AdRequestResult::Failed);
  } catch (...) {
    eng::Debug::LogError(std::string("orvel => ") + operation + " failed");
    if (request) Finish(request, AdRequestResult::Failed);
  }
}

void AdsManager::ShowAds() {
  uint64_t r = Record(AdRequestKind::Interstitial);
  Guarded("ShowAds", r, [&] {
    // Having bought only one of the two removals does not stop the request here; InterstitialAds
    // chooses between network and in-house adverts.
    if (Disable || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    InterstitialAds(r);
  });
}

// The empty action is allowed: the callback tests it before running, and the request is recorded
// as having no reward action.
void AdsManager::ShowRewardedAds() { ShowRewardedAds(RewardAction{}); }

void AdsManager::ShowRewardedAds(RewardAction rewardedAction) {
  // Whether an action was given is recorded here, before the action is moved into the walk and can
  // no longer be tested.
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
    // The start-up flag is not tested here but in AppOpenAds, so in-house app-open adverts are not
    // held back by it.
    if (Disable || !isAppOpenON || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    AppOpenAds(r);
  });
}

void AdsManager::ShowBanner() {
  uint64_t r = Record(AdRequestKind::Banner);
  Guarded("ShowBanner", r, [&] {
    if (Disable || !isBannerON || BothPurchased()) return Finish(r, AdRequestResult::Gated);
    BannerAds(r);
    if (!refreshBannerTimer) return;
    // Repeats the check of SetBannerRefreshTime because the field can also be assigned directly.
    // With a zero period the routine would refresh the banner every second.
    if (!(bannerRefreshTime > 0) || !std::isfinite(bannerRefreshTime)) {
      eng::Debug::LogError("orvel => Banner refresh not started: bannerRefreshTime " + std::to_string(bannerRefreshTime) +
                           " is not above 0 seconds");
      return;
    }
    // The old timer is stopped first so that two never run side by side. Calling ShowBanner by
    // hand therefore restarts the countdown from the full period.
    if (bannerRoutine_) StopCoroutine(bannerRoutine_);
    bannerRoutine_ = StartCoroutine(RefreshBanner());
  });
}

void AdsManager::BannerRefresh() {
  Guarded("BannerRefresh", 0, [&] {
    if (bannerRoutine_) StopCoroutine(bannerRoutine_);
    // Cleared so that ShowBanner does not stop the same routine again. If ShowBanner is then
    // gated, no new timer starts and refreshing ends until a later ShowBanner passes the checks.
    bannerRoutine_ = {};
    ShowBanner();
  });
}

void AdsManager::ShowCollapsibleBanner() {
  uint64_t r = Record(AdRequestKind::CollapsibleBanner);
  Guarded("ShowCollapsibleBanner", r, [&] {
    // Shares the isBannerON switch with the ordinary banner, but starts no refresh timer.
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
  // Same action as MoreGames; the two differ only in the kind that is recorded and in the name
  // used for a logged failure.
  Guarded("RateUs", r, [&] { OpenStorePage(r); });
}

void AdsManager::MoreGames() {
  uint64_t r = Record(AdRequestKind::MoreGames);
  Guarded("MoreGames", r, [&] { OpenStorePage(r); });
}

void AdsManager::OpenPrivacyPolicy() {
  uint64_t r = Record(AdRequestKind::PrivacyPolicy);
  Guarded("OpenPrivacyPolicy", r, [&] {
    // No address configured: the link opens nothing, and says so.
    if (storeConfig && !storeConfig->PrivacyPolicyURL.empty()) eng::Application::OpenURL(storeConfig->PrivacyPolicyURL);
    else eng::Debug::Log("OpenPrivacyPolicy: no privacy-policy address configured");
    // Reached with or without an address, so Done means the request was handled, not that a page
    // opened.
    Finish(r, AdRequestResult::Done);
  });
}

void AdsManager::RemoveAds() {
  uint64_t r = Record(AdRequestKind::RemoveAds);
  // Takes effect at once and is also what a purchase flow has to call: the key is set here without
  // any check that something was paid.
  Guarded("RemoveAds", r, [&] { RecordPurchase(r, Keys::RemoveAds); });
}

void AdsManager::RemoveCrossPromo() {
  uint64_t r = Record(AdRequestKind::RemoveCrossPromo);
  Guarded("RemoveCrossPromo", r, [&] { RecordPurchase(r, Keys::RemoveCP); });
}

std::string AdsManager::StorePageAddress(std::string_view host, std::string_view packageName) {
  // The leading :: selects the free function of the same name. Without it this member would call
  // itself without end.
  return ::StorePageAddress(host, packageName);
}

// ---- shared steps of the placements -----------------------------------------------------------------------

void AdsManager::SetCanShowAppOpen(bool value) {
  if (googleAdsManager) googleAdsManager->CanShowAppOpen = value;
  else if (ads::GoogleAdsContract* g = ads::GoogleAdsContract::Instance()) g->CanShowAppOpen = value;
}

void AdsManager::UhOh(const char* message) {
  if (PopupView* popup = PopupView::Instance()) popup->OnMessagePopUp(kUhOh, message);
}

void AdsManager::LogAnalyticsEvent(const char* name) {
  if (LabAnalytics* analytics = LabAnalytics::Instance()) analytics->LogEvent(name);
}

void AdsManager::HideNetworkBanners() {
  if (googleAdsManager) googleAdsManager->HideBanner();
  if (levelPlayAdsManager) levelPlayAdsManager->HideBanner();
}

// ---- interstitial ---------------------------------------------------------------------------------------

void AdsManager::InterstitialAds(uint64_t request) {
  // Lowered before anything is shown, so an app-open advert does not land on top of the
  // interstitial.
  SetCanShowAppOpen(false);
  // Network adverts are walked unless their removal was bought. After that purchase the in-house
  // slot takes over, as long as cross-promotion has not been removed as well.
  if (!NoAdsPurchased()) return ShowAds_RemoteConfig(request);
  if (!NoCPPurchased()) {
    ads::ShowSlot(&ads::InHouseAdsContract::InHouseAd);
    SetCanShowAppOpen(true);
  }
  Finish(request, AdRequestResult::Shown);
}

void AdsManager::ShowAds_RemoteConfig(uint64_t request) {
  bool shown = false;
  // The walk goes on after an advert is shown: later letters are skipped, later unknown characters still
  // run their fall-back.
  for (char c : std::string(interstitial_value)) {
    switch (ads::NetworkOf(c)) {
      case ads::AdNetwork::Max:
        WalkNetwork(request, ads::AdNetwork::Max, shown,
                    [&] { return maxAdsManager && maxAdsManager->isInterstitialLoaded(); }, [&] { ShowMaxAd(); });
        break;
      case ads::AdNetwork::LevelPlay:
        WalkNetwork(request, ads::AdNetwork::LevelPlay, shown,
                    [&] { return levelPlayAdsManager && levelPlayAdsManager->isInterstitialLoaded(); },
                    [&] { ShowIronsourceAd(); });
        break;
      case ads::AdNetwork::AdMob:
        WalkNetwork(request, ads::AdNetwork::AdMob, shown,
                    [&] { return googleAdsManager && googleAdsManager->isInterstitialLoaded(); }, [&] { ShowAdmobAd(); });
        break;
      case ads::AdNetwork::None:
        eng::Debug::LogError(std::string("Unknown ad network: ") + c);
        // Logged as shown in the trail, yet the local flag stays false: an in-house fallback does
        // not stop a later network from being tried and does not turn the request's result into
        // Shown.
        Walked(request, "in-house", true, false);
        ads::ShowSlot(&ads::InHouseAdsContract::InHouseAd);
        if (googleAdsManager) {
          googleAdsManager->HideNativeBanner();
          googleAdsManager->HideBanner();
        }
        if (maxAdsManager) {
          maxAdsManager->HideBanner();
          maxAdsManager->HideNativeBanner();
        }
        if (levelPlayAdsManager) levelPlayAdsManager->HideBanner();
        SetCanShowAppOpen(true);
        // Schedules a refill one second from now, giving networks that were not ready another
        // chance before the next request.
        LoadAd();
        LogAnalyticsEvent(AnalyticsEvent::Inter_Failed);
        break;
    }
  }
  if (!shown) eng::Debug::Log(kNoAds);
  Finish(request, shown ? AdRequestResult::Shown : AdRequestResult::NothingReady);
}

void AdsManager::WalkNetwork(uint64_t request, ads::AdNetwork network, bool& shown, const std::function<bool()>& ready,
                             const std::function<void()>& show, bool logTry) {
  // Once an advert is shown, later network letters are skipped without asking for readiness.
  const bool go = !shown && ready();
  // Expects Max, LevelPlay or AdMob; anything else would be labelled AdMob, so the callers handle
  // unknown letters before coming here.
  const char* name = network == ads::AdNetwork::Max ? "MAX" : network == ads::AdNetwork::LevelPlay ? "LevelPlay" : "AdMob";
  // Must precede the assignment below, because the trail needs to know whether an earlier network
  // had already shown something.
  Walked(request, name, go, shown);
  if (!go) return;
  if (logTry) {
    eng::Debug::Log(network == ads::AdNetwork::Max         ? "Trying to show Max ad"
                    : network == ads::AdNetwork::LevelPlay ? "Trying to show Ironsource ad"
                                                           : "Trying to show Admob ad");
  }
  shown = true;  // set first: a reward callback may arrive inside the show
  show();
}

// Dereferences the adapter without a test. That holds because WalkNetwork calls it only after a
// readiness check that includes the pointer; a direct caller has to make sure of the same. The two
// methods below have the same precondition.
void AdsManager::ShowAdmobAd() { googleAdsManager->ShowInterstitialAd(); }
void AdsManager::ShowIronsourceAd() { levelPlayAdsManager->ShowInterstitialAd(); }
void AdsManager::ShowMaxAd() { maxAdsManager->ShowInterstitialAd(); }

// ---- rewarded -------------------------------------------------------------------------------------------

void AdsManager::RewardedAds(uint64_t request, RewardAction rewardedAction) {
  // Stays lowered while the advert plays; LoadingAds raises it again once LoadAd has been called.
  SetCanShowAppOpen(false);
  Rewarded_RemoteConfig(request, std::move(rewardedAction));
}

ads::RewardCallback AdsManager::RewardCallbackFor(uint64_t request, RewardAction rewardedAction) {
  // One per show; the action is kept only for this request and runs at most once.
  auto action = std::make_shared<RewardAction>(std::move(rewardedAction));
  // The callback may be copied and may outlive this component. The copies share one action through
  // the shared pointer, and the Ref makes a late call harmless once the manager is gone.
  eng::Ref<AdsManager> self(this);
  return [self, request, action](bool earned) {
    AdsManager* m = self.get();
    if (!m) return;
    m->Guarded("ShowRewardedAds", request, [&] {
      // The result is written before the popup or the action runs. If the action then throws,
      // Guarded replaces Shown with Failed.
      if (!earned) {
        m->Finish(request, AdRequestResult::NotRewarded);
        m->WatchCompleteAdPopUp();
        return;
      }
      m->Finish(request, AdRequestResult::Shown);
      // Moved out and emptied before it runs, so a second call, even one made from inside the
      // action, finds nothing to run.
      RewardAction run = std::move(*action);
      *action = nullptr;
      if (run) run();
    });
  };
}

void AdsManager::Rewarded_RemoteConfig(uint64_t request, RewardAction rewardedAction) {
  // One callback serves the whole walk. Since at most one network is shown, handing copies to each
  // branch cannot pay the reward twice.
  ads::RewardCallback callback = RewardCallbackFor(request, std::move(rewardedAction));
  bool shown = false;
  for (char c : std::string(rewarded_value)) {
    switch (ads::NetworkOf(c)) {
      case ads::AdNetwork::Max:
        WalkNetwork(request, ads::AdNetwork::Max, shown,
                    [&] { return maxAdsManager && maxAdsManager->isRewardedLoaded(); }, [&] { R_ShowMaxAd(callback); });
        break;
      case ads::AdNetwork::LevelPlay:
        WalkNetwork(request, ads::AdNetwork::LevelPlay, shown,
                    [&] { return levelPlayAdsManager && levelPlayAdsManager->isRewardedLoaded(); },
                    [&] { R_ShowIronsourceAd(callback); });
        break;
      case ads::AdNetwork::AdMob:
        WalkNetwork(request, ads::AdNetwork::AdMob, shown,
                    [&] { return googleAdsManager && googleAdsManager->RewardedLoaded; },
                    [&] { R_ShowAdmobAd(callback); });
        break;
      case ads::AdNetwork::None:
        eng::Debug::LogError(std::string("Unknown ad network: ") + c);
        Walked(request, "popup", true, false);
        // Unlike the interstitial walk there is no in-house advert to fall back on, so the player
        // gets a message and the reward action is not run.
        UhOh(kNoRewardedLong);
        SetCanShowAppOpen(true);
        LoadAd();
        LogAnalyticsEvent(AnalyticsEvent::Rewarded_Failed);
        break;
    }
  }
  // Leaves the request pending on purpose. It is closed by the reward callback, or by LoadAd when
  // the advert ended without one.
  if (shown) return;  // the request ends with the advert's callback
  UhOh(kNoRewardedShort);
  eng::Debug::Log(kNoAds);
  // Comes after the walk, so it also replaces the NotRewarded that LoadAd may have set on this
  // request in the unknown-letter branch.
  Finish(request, AdRequestResult::NothingReady);
}

void AdsManager::R_ShowAdmobAd(ads::RewardCallback callback) { googleAdsManager->ShowRewardedAd(std::move(callback)); }
void AdsManager::R_ShowIronsourceAd(ads::RewardCallback callback) { levelPlayAdsManager->ShowRewardedAd(std::move(callback)); }
void AdsManager::R_ShowMaxAd(ads::RewardCallback callback) { maxAdsManager->ShowRewardedAd(std::move(callback)); }

void AdsManager::WatchCompleteAdPopUp() {
  if (PopupView* popup = PopupView::Instance()) popup->OnMessagePopUp(kAttention, kWatchFull);
}

// ---- app open -------------------------------------------------------------------------------------------

void AdsManager::AppOpenAds(uint64_t request) {
  // Checked before the start-up flag, so a player who bought the removal of network adverts can
  // see the in-house one from the beginning.
  if (NoAdsPurchased()) {
    if (!NoCPPurchased()) ads::ShowSlot(&ads::InHouseAdsContract::AppOpen);
    return Finish(request, AdRequestResult::Shown);
  }
  // Network app-open adverts wait for the start-up to allow them.
  if (Keys::EnableAds.Get() != 1) return Finish(request, AdRequestResult::Gated);
  // Takes down an in-house advert left from an earlier request, so it does not stay under or over
  // the network's.
  ads::HideSlot(&ads::InHouseAdsContract::AppOpen);
  AppOpen_RemoteConfig(request);
}

void AdsManager::AppOpen_RemoteConfig(uint64_t request) {
  bool shown = false;
  for (char c : std::string(appOpen_value)) {
    // Uses its own letter mapping, separate from the one for interstitial and rewarded adverts. A
    // letter that maps to anything but Max or AdMob, LevelPlay included, lands in the default
    // branch.
    switch (ads::AppOpenNetworkOf(c)) {
      case ads::AdNetwork::Max:
        WalkNetwork(request, ads::AdNetwork::Max, shown,
                    [&] { return maxAdsManager && maxAdsManager->IsHighAppOpenAdAvailable(); },
                    [&] { ShowAppOpenAd_AppLovin(); }, /*logTry=*/false);
        break;
      case ads::AdNetwork::AdMob:
        WalkNetwork(request, ads::AdNetwork::AdMob, shown,
                    [&] { return googleAdsManager && googleAdsManager->IsAppOpenAdAvailable(); },
                    [&] { ShowAppOpenAd_Admob(); }, /*logTry=*/false);
        break;
      default:
        Walked(request, "in-house", true, false);
        // The in-house advert is held back while the Google adapter's NativeStatus is true;
        // without that adapter it is shown.
        if (!(googleAdsManager && googleAdsManager->NativeStatus())) ads::ShowSlot(&ads::InHouseAdsContract::AppOpen);
        SetCanShowAppOpen(true);
        LogAnalyticsEvent(AnalyticsEvent::AppOpen_Failed);
        break;
    }
  }
  if (!shown) eng::Debug::Log(kNoAds);
  Finish(request, shown ? AdRequestResult::Shown : AdRequestResult::NothingReady);
}

void AdsManager::ShowAppOpenAd_Admob() {
  // Availability is asked again right before showing, since an app-open advert can expire.
  if (googleAdsManager->IsAppOpenAdAvailable()) googleAdsManager->ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd_AppLovin() {
  if (maxAdsManager->IsHighAppOpenAdAvailable()) maxAdsManager->ShowHighAppOpenAd();
}

// ---- banners --------------------------------------------------------------------------------------------

void AdsManager::InHouseBanner() {
  // With BannerType::None neither branch applies and nothing is shown.
  if (Banner == BannerType::SmallBanner) ads::ShowSlot(&ads::InHouseAdsContract::BannerInHouse);
  else if (Banner == BannerType::LargeBanner) ads::ShowSlot(&ads::InHouseAdsContract::LargeBannerInHouse);
}

void AdsManager::BannerAds(uint64_t request) {
  // Other networks' banners come only through the AdMob adapter's own fall-back chain.
  if (NoAdsPurchased()) InHouseBanner();
  else if (Banner != BannerType::None && googleAdsManager) googleAdsManager->ShowBanner();
  // Done regardless of the branch taken, because the banner may still be loading and its arrival
  // is not reported back here.
  Finish(request, AdRequestResult::Done);
}

void AdsManager::BannerCollapsibleAds(uint64_t request) {
  // The in-house replacement follows the main banner's size.
  if (NoAdsPurchased()) InHouseBanner();
  else if (collapsibleBanner != BannerType::None && googleAdsManager) googleAdsManager->ShowCollapsibleBanner();
  Finish(request, AdRequestResult::Done);
}

void AdsManager::NativeBannerAds(uint64_t request) {
  // Three outcomes: the network's native banner without a purchase, the in-house one when only
  // network adverts were removed, and nothing when both were.
  if (!NoAdsPurchased()) {
    if (googleAdsManager) googleAdsManager->ShowNativeBanner();
  } else if (!NoCPPurchased()) {
    ads::ShowSlot(&ads::InHouseAdsContract::NativeInHouse);
  }
  Finish(request, AdRequestResult::Done);
}

eng::Routine AdsManager::RefreshBanner() {
  // Whole seconds of game time: the banner is not refreshed while the game is paused.
  timeLeft = bannerRefreshTime;
  eng::Debug::Log("Banner Refreshing");
  for (;;) {
    co_await eng::WaitSeconds(1);
    timeLeft -= 1;
    // The period is effectively rounded up to whole seconds. With 2.5 the remainder goes 1.5, 0.5,
    // -0.5, so the refresh comes after the third second.
    if (timeLeft > 0) continue;
    timeLeft = 0;
    BannerRefresh();  // stops this routine at its next wait and starts a fresh one
    eng::Debug::Log("Banner Refreshed..........");
    timeLeft = bannerRefreshTime;
    eng::Debug::Log("Banner Refreshing");
  }
}

// ---- loading ----------------------------------------------------------------------------------------------

void AdsManager::LoadAd() {
  Guarded("LoadAd", 0, [&] {
    // Every full-screen advert ends here; a rewarded one closed before its reward never calls back.
    for (AdRequest& r : requests_)
      if (r.kind == AdRequestKind::Rewarded && r.result == AdRequestResult::Pending) r.result = AdRequestResult::NotRewarded;
    // Replaces a refill that is still waiting. Calls at 0 s and 0.6 s therefore give a single
    // loading pass at 1.6 s.
    if (loadingRoutine_) StopCoroutine(loadingRoutine_);
    loadingRoutine_ = StartCoroutine(LoadingAds());
    // A caller that paused the game before asking for an advert finds it running again.
    eng::Time::SetTimeScale(1);
  });
}

eng::Routine AdsManager::LoadingAds() {
  ClearMemory();
  // Real time is used so that the refill happens even if the game sets its time scale to zero
  // again.
  co_await eng::WaitRealtime(1);
  Guarded("LoadingAds", 0, [&] {
    // Ends the block that the full-screen flows set. It comes before the loading calls, so one
    // that throws cannot leave app-open adverts blocked.
    SetCanShowAppOpen(true);
    // The purchase stops interstitial and app-open loading only. Rewarded adverts are refilled in
    // either case, because ShowRewardedAds ignores purchases.
    const bool noAds = NoAdsPurchased();
    if (ads::GoogleAdsContract* g = googleAdsManager.get()) {
      // A missing advert object and one that can no longer be shown, such as one already used,
      // both count as empty.
      if ((!g->interstitialAd || !g->interstitialAd->CanShowAd()) && !noAds) g->LoadInterstitialAd();
      if (!g->RewardedInterstitialLoaded) g->LoadRewardedInterstitialAd();
      if (!g->RewardedLoaded) g->LoadRewardedAd();
      if (!g->IsAppOpenAdAvailable() && !noAds) g->LoadAppOpenAd();
    }
    if (ads::LevelPlayAdsContract* lp = levelPlayAdsManager.get()) {
      if (!lp->isInterstitialLoaded() && !noAds) lp->LoadInterstitial();
      if (!lp->isRewardedLoaded()) lp->LoadRewarded();
    }
    ads::MaxAdsContract* max = maxAdsManager.get();
    // Max refills are skipped on devices below the memory class chosen in the settings. The other
    // two networks are not limited this way.
    if (max && HaveMemory()) {
      if (!max->isInterstitialLoaded() && !noAds) max->LoadInterstitial();
      if (!max->isRewardedLoaded()) max->LoadRewardedAd();
      if (!max->IsLowAppOpenAdAvailable() && !noAds) max->LoadLowAppOpenAd();
      if (!max->IsHighAppOpenAdAvailable() && !noAds) max->LoadHighAppOpenAd();
    }
  });
}

// ---- links and purchases ------------------------------------------------------------------------------

void AdsManager::OpenStorePage(uint64_t request) {
  // The store page is the Android configuration's package; the store host comes from StoreConfig.
  std::string package;
  if (ads::AdsConfigSource* source = ads::AdsConfigSource::Instance())
    if (source->adsConfigAndroid) package = source->adsConfigAndroid->PackageName;
  // "default" is treated as a placeholder, the same as an empty name. The package comes from the
  // Android configuration first, then from StoreConfig, and if neither gives a real name the
  // request fails without opening anything.
  if ((package.empty() || package == "default") && storeConfig) package = storeConfig->PackageName;
  if (package.empty() || package == "default") {
    eng::Debug::LogError("orvel => No store package name configured; the store page cannot be opened.");
    return Finish(request, AdRequestResult::Failed);
  }
  eng::Application::OpenURL(StorePageAddress(storeConfig ? storeConfig->StoreHost : std::string(kStoreHost), package));
  Finish(request, AdRequestResult::Done);
}

void AdsManager::RecordPurchase(uint64_t request, const Keys::IntKey& key) {
  // Stored before the banners are torn down, so anything that asks for an advert from here on
  // already sees the purchase.
  key.Set(1);
  if (googleAdsManager) {
    googleAdsManager->DestroyBanner();
    googleAdsManager->DestroyNativeBanner();
  }
  if (maxAdsManager) {
    maxAdsManager->DestroyBanner();
    maxAdsManager->DestroyNativeBanner();
  }
  // LevelPlay's banner is hidden rather than destroyed, unlike those of the other two networks.
  if (levelPlayAdsManager) levelPlayAdsManager->HideBanner();
  // Clears in-house adverts whichever right was bought. Slots that are also list tiles are removed
  // entirely, so no empty tile remains in the list.
  for (ads::InHouseSlot* slot : eng::FindObjectsOfType<ads::InHouseSlot>()) {
    slot->HideInhouseAd();
    if (slot->gameObject()->GetComponent<ads::InHouseListTile>()) eng::Destroy(slot->gameObject());
  }
  Finish(request, AdRequestResult::Done);
  // Whatever the remaining rights allow comes back a second later.
  StartCoroutine(ShowBannerAfterPurchase());
}

eng::Routine AdsManager::ShowBannerAfterPurchase() {
  // After RemoveAds alone, the ShowBanner below brings the in-house banner; after RemoveCrossPromo
  // alone, it brings the network banner; with both bought it is gated. The wait is in game time,
  // so a paused game delays it.
  co_await eng::WaitSeconds(1);
  ShowBanner();
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(StoreConfig) {
  // The registered names are what asset data uses to reach these fields, so renaming a member
  // changes the key expected there.
  r.AssetType<StoreConfig>("StoreConfig")
      IO_FIELDS(StoreConfig, PackageName, StoreHost, PrivacyPolicyURL);
}

IO_REGISTER(AdsManager) {
  // Kept in a variable because bannerRefreshTime is added by hand below, with a reader that can
  // reject a value.
  auto m = r.Component<AdsManager>("AdsManager");
  m IO_FIELDS(AdsManager, storeConfig, Banner, bannerPosition, showCollapsibleBanner, collapsibleBanner,
                          collapsibleBannerPosition, refreshBannerTimer, nativeAdsPositions,
                          BannerBehaviourOnHide, NativeBehaviourOnHide, Memory, Disable, DisableCPAds,
                          interstitial_value, rewarded_value, appOpen_value, game_version, isBannerON,
                          isNativeBannerON, isAppOpenON, isRewardedON, isIntertitialRewardedON, CP_Ads)
      IO_OPS(AdsManager, ShowAds)
      .OpFn("ShowRewardedAds", io::ArgKind::None, [](AdsManager& a, const io::Arg&) { a.ShowRewardedAds(); })
      IO_OPS(AdsManager, ShowAppOpenAd, ShowBanner, BannerRefresh, ShowCollapsibleBanner, ShowNativeAd,
                         RateUs, MoreGames, OpenPrivacyPolicy, RemoveAds, RemoveCrossPromo, LoadAd, Init);
  // The refresh period is refused where it is set: the routine never sees one that is not above 0.
  m.info().fields.push_back({"bannerRefreshTime", [](void* obj, const io::Data& d, io::LoadContext& ctx) {
                               float seconds = 0;
                               // A value that cannot be read as a number is refused here, before
                               // the field is touched, so the member keeps its initial period.
                               if (!io::ReadFloat(d, seconds, ctx)) return false;
                               if (!(seconds > 0) || !std::isfinite(seconds)) {
                                 ctx.Error("bannerRefreshTime must be above 0 seconds");
                                 return false;
                               }
                               // The void pointer is turned back into an eng::Component first and
                               // only then narrowed to AdsManager. Casting straight to AdsManager
                               // could give a wrong address if the base does not sit at the start
                               // of the object.
                               static_cast<AdsManager*>(static_cast<eng::Component*>(obj))->bannerRefreshTime = seconds;
                               return true;
                             }});
}
