#pragma once
// The one component through which the game reaches advertising. Game code asks it for adverts, banners,
// store links and the ad-removal purchases; every request returns at once, never blocks and lets no
// exception escape (whatever fails inside is logged and the call returns):
//
//   AdsManager::Instance()->ShowAds();
//   AdsManager::Instance()->ShowRewardedAds([] { /* runs only after a completed advert */ });
//
// Behind each request: the policy gates (version switch, remote switches, purchases), then a walk over
// the remote priority string ("AIM": AdMob, ironSource LevelPlay, AppLovin MAX) that shows the first
// network advert ready, with the maker's cross-promotion slots as fall-back. The manager reaches the
// adapters and slots only through ads/core contracts. It lives on scene 0's advertising object, which it
// marks to survive scene loads; its start-up is a timed sequence on scaled game time, its loading
// routine counts real time. A null Instance() means no AdsManager is loaded.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/core/AdNetworks.h"
#include "ads/core/AdsHost.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

class StoreConfig;
namespace Keys { struct IntKey; }
namespace sdk::firebase { class Task; }

// What the advert request boundary was asked for, in order (tests and the autoplay player read it).
enum class AdRequestKind {
  Interstitial, Rewarded, AppOpen, Banner, CollapsibleBanner, NativeBanner,
  RateUs, MoreGames, PrivacyPolicy, RemoveAds, RemoveCrossPromo
};
enum class AdRequestResult {
  Pending,       // still being served (a rewarded advert being watched)
  Gated,         // returned at once: switched off, or both purchases owned
  NothingReady,  // no advert could be shown
  Shown,         // an advert was shown (a rewarded one was watched to the end)
  NotRewarded,   // a rewarded advert failed to show or was closed early
  Done,          // a link was opened or a purchase recorded
  Failed         // an exception was caught and logged
};
const char* ToString(AdRequestKind kind);
const char* ToString(AdRequestResult result);

struct AdRequest {
  uint64_t id = 0;
  AdRequestKind kind = AdRequestKind::Interstitial;
  AdRequestResult result = AdRequestResult::Pending;
  bool withRewardAction = false;
  double realTime = 0;  // unscaled seconds since start when asked
  // The priority walk, one entry per position in order: "AdMob: shown", "MAX: not ready", "X: in-house".
  std::vector<std::string> walk;
};

// The answer of an IP-geolocation service.
struct IpApiData {
  std::string country;
};

class AdsManager : public ads::AdsHost {
 public:
  using RewardAction = std::function<void()>;

  // The registered manager; when empty or destroyed, the first one in the loaded scenes (may be null).
  static AdsManager* Instance();

  // ---- requests from game code ---------------------------------------------------------------------
  void ShowAds();  // one interstitial; fire-and-forget
  // One rewarded advert; `rewardedAction` runs at most once, only after the advert was watched to the
  // end. When none can be shown the player is told by the "Uh-Oh" popup and the action never runs.
  void ShowRewardedAds(RewardAction rewardedAction);
  void ShowRewardedAds();
  void ShowAppOpenAd() override;
  void ShowBanner() override;
  void BannerRefresh();  // stops the refresh routine, then ShowBanner
  void ShowCollapsibleBanner();
  void ShowNativeAd();
  void RateUs();  // the game's store page
  void MoreGames();
  void OpenPrivacyPolicy();
  // Purchases: record "RemoveAds" / "RemoveCP" = 1, remove the network banners and the in-house slots
  // the purchase covers, and show what the remaining rights allow a second later.
  void RemoveAds();
  void RemoveCrossPromo();

  // ---- policy ------------------------------------------------------------------------------------------
  void Init() override;  // AdMob (with 1), LevelPlay, MAX; again after the consent dialog
  bool HaveMemory() const override;
  bool NoAdsPurchased() const override;  // "RemoveAds" non-zero
  bool NoCPPurchased() const override;   // "RemoveCP" non-zero
  // Disable = the remote "game_version" is the running version; DisableCPAds = not "CP_Ads".
  void CheckAds();
  // Restarts the loading routine (1 s of real time, then every format not loaded) and sets game time to 1.
  void LoadAd() override;
  void HideNetworkBanners() override;
  void ClearMemory();
  void CheckRemoteConfigValues();
  // Country lookup; nothing in the game starts it (no advert depends on the country).
  void SetCountry();
  // Refuses (with a log) a period that is not above 0 s; the refresh routine never sees one.
  bool SetBannerRefreshTime(float seconds);

  // The game's store page: StoreHost + "/store/apps/details?id=" + the URL-encoded package name.
  static std::string StorePageAddress(std::string_view host, std::string_view packageName);

  // ---- data (scene values; the layout settings and the switches are in ads::AdsHost) ----------------
  std::shared_ptr<StoreConfig> storeConfig;  // store host and privacy-policy address
  bool refreshBannerTimer = false;
  float bannerRefreshTime = 45;  // seconds of game time, above 0
  float timeLeft = 0;
  Ram Memory = Ram::RAM_1024;
  eng::Ref<ads::GoogleAdsContract> googleAdsManager;
  eng::Ref<ads::MaxAdsContract> maxAdsManager;
  eng::Ref<ads::LevelPlayAdsContract> levelPlayAdsManager;
  int32_t deviceMem = 0;        // MB
  int32_t deviceMemNeeded = 0;  // MB
  // Remote values (defaults until a fetch succeeds).
  std::string interstitial_value = "AIM";
  std::string rewarded_value = "AIM";
  std::string appOpen_value = "AM";
  std::string game_version = "0.0.0";
  bool isBannerON = true;
  bool isNativeBannerON = true;
  bool isAppOpenON = true;
  bool isRewardedON = true;
  bool isIntertitialRewardedON = true;  // stored only
  bool CP_Ads = true;

  // ---- observation ---------------------------------------------------------------------------------
  // The most recent requests (at most kKeptRequests), oldest first.
  const std::deque<AdRequest>& requests() const { return requests_; }
  static constexpr size_t kKeptRequests = 4096;
  int RequestCount(AdRequestKind kind) const;
  void ClearRequests() { requests_.clear(); }
  // Whether a country code is one of the listed ones (lower-cased first); consulted by nothing.
  static bool IsListedCountry(std::string_view code);

  void Awake() override;
  void Start() override;

 private:
  // Start-up and remote settings.
  eng::Routine StartUp();
  void GetRam();
  void LoadInterstitialAds();
  void LoadRewardedAds();
  void SetDefaultRemoteConfigValues();
  void FetchComplete(sdk::firebase::Task& fetchTask);
  eng::Routine SetDefualtVlaue();
  eng::Routine CheckNullValue();
  eng::Routine CountryLookup();

  // Placement.
  void InterstitialAds(uint64_t request);
  void ShowAds_RemoteConfig(uint64_t request);
  void ShowAdmobAd();
  void ShowIronsourceAd();
  void ShowMaxAd();
  void RewardedAds(uint64_t request, RewardAction rewardedAction);
  void Rewarded_RemoteConfig(uint64_t request, RewardAction rewardedAction);
  void R_ShowAdmobAd(ads::RewardCallback callback);
  void R_ShowIronsourceAd(ads::RewardCallback callback);
  void R_ShowMaxAd(ads::RewardCallback callback);
  ads::RewardCallback RewardCallbackFor(uint64_t request, RewardAction rewardedAction);
  void WatchCompleteAdPopUp();
  void AppOpenAds(uint64_t request);
  void AppOpen_RemoteConfig(uint64_t request);
  void ShowAppOpenAd_Admob();
  void ShowAppOpenAd_AppLovin();
  void BannerAds(uint64_t request);
  void BannerCollapsibleAds(uint64_t request);
  void InHouseBanner();
  void NativeBannerAds(uint64_t request);
  eng::Routine RefreshBanner();
  eng::Routine LoadingAds();
  void SetCanShowAppOpen(bool value);
  void UhOh(const char* message);
  void LogAnalyticsEvent(const char* name);

  void OpenStorePage(uint64_t request);
  void RecordPurchase(uint64_t request, const Keys::IntKey& key);
  eng::Routine ShowBannerAfterPurchase();
  uint64_t Record(AdRequestKind kind, bool withRewardAction = false);
  void Finish(uint64_t request, AdRequestResult result);
  AdRequestResult ResultOf(uint64_t request) const;
  void Walked(uint64_t request, const char* network, bool ready, bool shownBefore);
  // One walk position naming a network: when nothing was shown yet and its advert is ready, shows it.
  void WalkNetwork(uint64_t request, ads::AdNetwork network, bool& shown, const std::function<bool()>& ready,
                   const std::function<void()>& show, bool logTry = true);
  // Runs `body`, catching and logging anything it throws.
  void Guarded(const char* operation, uint64_t request, const std::function<void()>& body);
  bool BothPurchased() const { return NoAdsPurchased() && NoCPPurchased(); }

  eng::Coroutine bannerRoutine_;   // the running refresh routine
  eng::Coroutine loadingRoutine_;  // the running loading routine
  uint64_t lastRequestId_ = 0;
  std::deque<AdRequest> requests_;
};
