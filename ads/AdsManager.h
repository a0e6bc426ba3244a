#pragma once
// The one component game code asks for adverts, banners, store links and the ad-removal purchase.
// Every operation returns at once, never blocks and lets no exception escape: whatever fails inside is
// logged and the call returns. The placement behind each request (gates, network priority, fall-backs)
// lives in the private steps, so network adapters slot in there without touching any caller.
//
//   AdsManager::Instance()->ShowAds();
//   AdsManager::Instance()->ShowRewardedAds([] { /* runs only after a completed advert */ });
//
// A null Instance() means no AdsManager is loaded; callers check it like any other instance.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

#include "ads/RewardedStandIn.h"
#include "ads/core/AdsHost.h"
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

class StoreConfig;
namespace Keys { struct IntKey; }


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
};

class AdsManager : public ads::AdsHost {
 public:
  using RewardAction = std::function<void()>;

  // The registered manager; when empty or destroyed, the first one in the loaded scenes (may be null).
  static AdsManager* Instance();

  // ---- requests from game code ---------------------------------------------------------------------
  // One interstitial; fire-and-forget.
  void ShowAds();
  // One rewarded advert; `rewardedAction` runs at most once, only after the advert was watched to the
  // end. When none can be shown the player is told by the "Uh-Oh" popup and the action never runs.
  void ShowRewardedAds(RewardAction rewardedAction);
  void ShowRewardedAds();
  void ShowAppOpenAd() override;
  void ShowBanner() override;
  void ShowCollapsibleBanner();
  void ShowNativeAd();
  // Open the game's store page.
  void RateUs();
  void MoreGames();
  void OpenPrivacyPolicy();
  // Purchases: record "RemoveAds" / "RemoveCP" = 1.
  void RemoveAds();
  void RemoveCrossPromo();

  bool NoAdsPurchased() const override;  // "RemoveAds" non-zero
  bool NoCPPurchased() const override;   // "RemoveCP" non-zero

  // ---- calls back from the adapters and views ---------------------------------------------------------
  bool HaveMemory() const override;
  void LoadAd() override;
  void HideNetworkBanners() override;

  // The game's store page: StoreHost + "/store/apps/details?id=" + the URL-encoded package name.
  static std::string StorePageAddress(std::string_view host, std::string_view packageName);

  // ---- settings (scene and remote values) -----------------------------------------------------------
  std::shared_ptr<StoreConfig> storeConfig;
  std::string interstitial_value = "AIM";
  std::string rewarded_value = "AIM";
  std::string appOpen_value = "AM";
  std::string game_version = "0.0.0";
  bool isBannerON = true;
  bool isNativeBannerON = true;
  bool isAppOpenON = true;
  bool isRewardedON = true;
  bool isIntertitialRewardedON = true;
  bool CP_Ads = true;

  // ---- observation ---------------------------------------------------------------------------------
  // The most recent requests (at most kKeptRequests), oldest first.
  const std::deque<AdRequest>& requests() const { return requests_; }
  static constexpr size_t kKeptRequests = 4096;
  int RequestCount(AdRequestKind kind) const;
  void ClearRequests() { requests_.clear(); }

  void Awake() override;
  void Start() override;

 private:
  // Placement steps behind the operations.
  void InterstitialAds(uint64_t request);
  void RewardedAds(uint64_t request, RewardAction rewardedAction);
  void AppOpenAds(uint64_t request);
  void BannerAds(uint64_t request);
  void BannerCollapsibleAds(uint64_t request);
  void NativeBannerAds(uint64_t request);
  void WatchCompleteAdPopUp();
  // What follows every full-screen advert that closed or failed to show.
  void AfterFullScreenAd();
  // The rewarded advert of `request` reports back: true once the reward was earned, false when the
  // advert failed to show.
  void OnRewardedResult(uint64_t request, const std::shared_ptr<RewardAction>& action, bool earned);
  eng::Routine WatchStandInRewarded(uint64_t request, std::shared_ptr<RewardAction> action,
                                    RewardedStandIn::Outcome outcome, double watchSeconds);

  void OpenStorePage(uint64_t request);
  void RecordPurchase(uint64_t request, const Keys::IntKey& key);
  eng::Routine ShowBannerAfterPurchase();
  uint64_t Record(AdRequestKind kind, bool withRewardAction = false);
  void Finish(uint64_t request, AdRequestResult result);
  // Runs `body`, catching and logging anything it throws.
  void Guarded(const char* operation, uint64_t request, const std::function<void()>& body);
  bool BothPurchased() const { return NoAdsPurchased() && NoCPPurchased(); }

  uint64_t lastRequestId_ = 0;
  std::deque<AdRequest> requests_;
};

