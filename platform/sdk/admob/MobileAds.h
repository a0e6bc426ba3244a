#pragma once
// Simulated Google Mobile Ads client, shaped like the vendor's plugin: initialisation with adapter
// status, the global request configuration, the application-state notifier, the main-thread executor,
// the four full-screen handles (interstitial, rewarded, rewarded interstitial, app open) and banner views.
// Loads, shows and fills come from the shared advertising core (platform/sdk/adsim).
//
// Every completion and event runs on the engine's main thread at the start of a later frame (the vendor's
// plugin raises some of them on its own threads; engine calls from there are what crashes games).
// Full-screen events come in the vendor's order: opened, impression, paid, [reward], closed; or failed.
//
//   sdk::admob::InterstitialAd::Load(unit, sdk::admob::AdRequest(), [](auto ad, auto error) { ... });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/Listeners.h"
#include "platform/sdk/adsim/AdSim.h"

namespace sdk::admob {

// ---- initialisation and configuration ----------------------------------------------------------------

struct AdapterStatus {
  enum class State { NotReady, Ready };
  State InitializationState = State::Ready;
  std::string Description = "Ready";
  int Latency = 0;
};

class InitializationStatus {
 public:
  std::map<std::string, AdapterStatus> getAdapterStatusMap() const { return adapters_; }
  std::map<std::string, AdapterStatus> adapters_;
};

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
enum class TagForUnderAgeOfConsent { Unspecified = -1, False = 0, True = 1 };

struct RequestConfiguration {
  std::vector<std::string> TestDeviceIds;
  admob::TagForChildDirectedTreatment TagForChildDirectedTreatment = admob::TagForChildDirectedTreatment::Unspecified;
  admob::TagForUnderAgeOfConsent TagForUnderAgeOfConsent = admob::TagForUnderAgeOfConsent::Unspecified;
  std::string MaxAdContentRating;
};

class MobileAds {
 public:
  // Completes on the main thread a frame or more later.
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  static void SetRequestConfiguration(const RequestConfiguration& configuration);
  static RequestConfiguration GetRequestConfiguration();
  static void SetiOSAppPauseOnBackground(bool pause);
  static bool initialized();
  static int initializeCalls();
};

// Runs actions in the next frame's update on the main thread.
class MobileAdsEventExecutor {
 public:
  static void ExecuteInUpdate(std::function<void()> action);
};

enum class AppState { Background, Foreground };
const char* AppStateName(AppState s);

// Raises AppStateChanged when the application goes to the background or comes back.
class AppStateEventNotifier {
 public:
  static int AddAppStateChanged(std::function<void(AppState)> fn);
  static void RemoveAppStateChanged(int id);
  static size_t subscribers();
};

// ---- requests, errors, values -------------------------------------------------------------------------

class AdRequest {
 public:
  std::vector<std::string> Keywords;
  std::map<std::string, std::string> Extras;
};

class AdapterResponseInfo {
 public:
  std::string AdSourceName;
  std::string AdapterClassName;
};

class ResponseInfo {
 public:
  std::string GetResponseId() const { return responseId_; }
  std::string GetMediationAdapterClassName() const { return loaded_.AdapterClassName; }
  AdapterResponseInfo GetLoadedAdapterResponseInfo() const { return loaded_; }
  std::string responseId_;
  AdapterResponseInfo loaded_;
};

class AdError {
 public:
  AdError(int code = 0, std::string message = "") : code_(code), message_(std::move(message)) {}
  int GetCode() const { return code_; }
  std::string GetMessage() const { return message_; }
  std::string GetDomain() const { return "com.google.android.gms.ads"; }
 private:
  int code_;
  std::string message_;
};

class LoadAdError : public AdError {
 public:
  using AdError::AdError;
  ResponseInfo GetResponseInfo() const { return {}; }
};

struct AdValue {
  enum class PrecisionType { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
  PrecisionType Precision = PrecisionType::Unknown;
  int64_t Value = 0;  // micros of the currency
  std::string CurrencyCode;
};

struct Reward {
  std::string Type = "Reward";
  double Amount = 1;
};

// ---- full-screen handles ------------------------------------------------------------------------------

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  bool CanShowAd() const;
  void Destroy();
  ResponseInfo GetResponseInfo() const;
  const adsim::AdvertPtr& advert() const { return advert_; }

  sdk::Listeners<> OnAdFullScreenContentOpened;
  sdk::Listeners<> OnAdFullScreenContentClosed;
  sdk::Listeners<AdError> OnAdFullScreenContentFailed;
  sdk::Listeners<> OnAdImpressionRecorded;
  sdk::Listeners<> OnAdClicked;
  sdk::Listeners<AdValue> OnAdPaid;

 protected:
  void ShowWith(std::function<void(Reward)> onReward);
  adsim::AdvertPtr advert_;
  template <class T> friend struct Loader;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::shared_ptr<LoadAdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  void Show();
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::shared_ptr<LoadAdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  void Show(std::function<void(Reward)> userRewardEarnedCallback);
  Reward GetRewardItem() const { return {}; }
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::shared_ptr<LoadAdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  void Show(std::function<void(Reward)> userRewardEarnedCallback);
  Reward GetRewardItem() const { return {}; }
};

class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::shared_ptr<LoadAdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  void Show();
};

// ---- banners ------------------------------------------------------------------------------------------

class AdSize {
 public:
  enum class Type { Standard, AnchoredAdaptive };
  static constexpr int FullWidth = -1;
  AdSize(int width, int height) : width_(width), height_(height) {}
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
  static AdSize IABBanner() { return {468, 60}; }
  static AdSize Leaderboard() { return {728, 90}; }
  // An anchored adaptive banner `width` points wide (FullWidth: the screen's width) for the current
  // orientation; its height follows the width.
  static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
  int Width() const { return width_; }
  int Height() const { return height_; }
  Type AdType() const { return type_; }
  friend bool operator==(const AdSize&, const AdSize&) = default;

 private:
  int width_;
  int height_;
  Type type_ = Type::Standard;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* AdPositionAnchor(AdPosition p);

// A banner view. It shows itself when it loads unless hidden; it stays on screen until hidden or
// destroyed. A request whose extras hold "collapsible" makes a collapsible banner.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);
  ~BannerView();

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool IsCollapsible() const { return collapsible_; }
  AdSize GetAdSize() const { return size_; }
  AdPosition position() const { return position_; }
  const std::string& adUnitId() const { return unit_; }
  bool destroyed() const { return destroyed_; }
  bool visible() const { return screen_ != 0 && !hidden_; }
  ResponseInfo GetResponseInfo() const;

  sdk::Listeners<> OnBannerAdLoaded;
  sdk::Listeners<LoadAdError> OnBannerAdLoadFailed;
  sdk::Listeners<> OnAdFullScreenContentOpened;
  sdk::Listeners<> OnAdFullScreenContentClosed;
  sdk::Listeners<> OnAdImpressionRecorded;
  sdk::Listeners<> OnAdClicked;
  sdk::Listeners<AdValue> OnAdPaid;

 private:
  BannerView(std::string unit, AdSize size, AdPosition position)
      : unit_(std::move(unit)), size_(size), position_(position) {}
  void Place();
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  adsim::AdvertPtr advert_;
  uint64_t screen_ = 0;
  uint64_t loadGeneration_ = 0;
  bool hidden_ = false;
  bool destroyed_ = false;
  bool collapsible_ = false;
};

// Micros, precision and currency of one paid event.
AdValue ToAdValue(const adsim::Advert& advert);
ResponseInfo ToResponseInfo(const adsim::Advert& advert);

}  // namespace sdk::admob
