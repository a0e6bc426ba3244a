#pragma once
// Simulated ironSource LevelPlay client, shaped like the vendor's plugin: one agent initialised by app
// key, integration validation, metadata (the test suite), interstitial and rewarded-video events, a
// banner loaded at a size and position, and impression-data records. The client holds at most one
// interstitial, one rewarded video and one banner. Fills come from the shared core (platform/sdk/adsim).
//
// Without a successful init (an empty app key) loads fail and nothing is shown. Every event runs on the
// engine's main thread at the start of a later frame, in the vendor's order: opened, impression data,
// show succeeded, [rewarded], closed; or show failed. With SetPauseGame(true) the game's time scale is
// held at 0 while a full-screen advert is up.
//
//   sdk::levelplay::IronSourceEvents::Get().onImpressionDataReadyEvent.Add([](auto data) { ... });
//   sdk::levelplay::IronSource::Agent().init(appKey);
#include <memory>
#include <string>

#include "platform/sdk/Listeners.h"

namespace sdk::levelplay {

struct IronSourceError {
  int code = 0;
  std::string description;
  int getCode() const { return code; }
  std::string getDescription() const { return description; }
};

struct IronSourceAdInfo {
  std::string instanceId;
  std::string adUnit;  // "interstitial", "rewarded_video", "banner"
  std::string adNetwork;
  std::string instanceName;
  double revenue = 0;
};

struct IronSourcePlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "Reward";
  int rewardAmount = 1;
};

// One impression and what it paid.
struct IronSourceImpressionData {
  std::string auctionId;
  std::string adUnit;  // "banner", "interstitial", "rewarded_video"
  std::string country;
  std::string adNetwork;
  std::string instanceName;
  std::string instanceId;
  std::string placement;
  std::string precision;
  double revenue = 0;
};
using ImpressionDataPtr = std::shared_ptr<const IronSourceImpressionData>;

class IronSourceBannerSize {
 public:
  static IronSourceBannerSize BANNER() { return {"BANNER", 320, 50}; }
  static IronSourceBannerSize LARGE() { return {"LARGE", 320, 90}; }
  static IronSourceBannerSize RECTANGLE() { return {"RECTANGLE", 300, 250}; }
  // 320 x 50 on phones, 728 x 90 on tablets; adaptive when set so.
  static IronSourceBannerSize SMART() { return {"SMART", 0, 0}; }
  IronSourceBannerSize(int width, int height) : description_("CUSTOM"), width_(width), height_(height) {}
  void SetAdaptive(bool adaptive) { adaptive_ = adaptive; }
  bool IsAdaptiveEnabled() const { return adaptive_; }
  // -1: no custom width.
  void SetBannerCustomWidth(int width) { customWidth_ = width; }
  int customWidth() const { return customWidth_; }
  const std::string& Description() const { return description_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  IronSourceBannerSize(std::string d, int w, int h) : description_(std::move(d)), width_(w), height_(h) {}
  std::string description_;
  int width_;
  int height_;
  bool adaptive_ = false;
  int customWidth_ = -1;
};

enum class IronSourceBannerPosition { TOP = 1, BOTTOM = 2 };

struct IronSourceEvents {
  static IronSourceEvents& Get();
  sdk::Listeners<> onSdkInitializationCompletedEvent;
  sdk::Listeners<ImpressionDataPtr> onImpressionDataReadyEvent;
};

struct IronSourceInterstitialEvents {
  static IronSourceInterstitialEvents& Get();
  sdk::Listeners<IronSourceAdInfo> onAdReadyEvent;
  sdk::Listeners<IronSourceError> onAdLoadFailedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdOpenedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdClickedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdShowSucceededEvent;
  sdk::Listeners<IronSourceError, IronSourceAdInfo> onAdShowFailedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdClosedEvent;
};

struct IronSourceRewardedVideoEvents {
  static IronSourceRewardedVideoEvents& Get();
  sdk::Listeners<IronSourceAdInfo> onAdReadyEvent;
  sdk::Listeners<IronSourceError> onAdLoadFailedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdOpenedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdClosedEvent;
  sdk::Listeners<IronSourceError, IronSourceAdInfo> onAdShowFailedEvent;
  sdk::Listeners<IronSourcePlacement, IronSourceAdInfo> onAdRewardedEvent;
  sdk::Listeners<IronSourcePlacement, IronSourceAdInfo> onAdClickedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdAvailableEvent;
  sdk::Listeners<> onAdUnavailableEvent;
};

struct IronSourceBannerEvents {
  static IronSourceBannerEvents& Get();
  sdk::Listeners<IronSourceAdInfo> onAdLoadedEvent;
  sdk::Listeners<IronSourceError> onAdLoadFailedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdClickedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdScreenPresentedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdScreenDismissedEvent;
  sdk::Listeners<IronSourceAdInfo> onAdLeftApplicationEvent;
};

class IronSource {
 public:
  // The agent of the current engine.
  static IronSource& Agent();

  void init(const std::string& appKey);
  bool initialized() const;
  int initCalls() const;
  void validateIntegration();
  int integrationValidations() const;
  void setMetaData(const std::string& key, const std::string& value);
  std::string metaData(const std::string& key) const;
  void launchTestSuite();
  int testSuitesLaunched() const;
  void SetPauseGame(bool pause);
  bool pauseGame() const;

  void loadInterstitial();
  bool isInterstitialReady();
  void showInterstitial(const std::string& placement = "");
  void loadRewardedVideo();
  bool isRewardedVideoAvailable();
  void showRewardedVideo(const std::string& placement = "");

  void loadBanner(IronSourceBannerSize size, IronSourceBannerPosition position);
  void displayBanner();
  void hideBanner();
  void destroyBanner();

  struct State;
  std::shared_ptr<State> state_;
  IronSource();
};

}  // namespace sdk::levelplay
