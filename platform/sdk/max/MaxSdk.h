#pragma once
// Simulated AppLovin MAX client, shaped like the vendor's plugin: initialisation with its configuration,
// per-format static event lists that carry the ad unit and an ad-info record, load / ready / show by ad
// unit, and banners and medium rectangles (create, show, hide, destroy, stop auto-refresh, width). The
// client keeps one loaded advert per ad unit. Fills come from the shared core (platform/sdk/adsim).
//
// Every event runs on the engine's main thread at the start of a later frame, in the vendor's order:
// displayed, revenue paid, [received reward], hidden; or display failed.
//
//   sdk::max::MaxSdkCallbacks::Interstitial().OnAdLoadedEvent.Add([](const std::string& unit, const sdk::max::AdInfo&) {});
//   sdk::max::MaxSdk::LoadInterstitial(unit);
#include <functional>
#include <string>

#include "platform/sdk/Listeners.h"

namespace sdk::max {

struct AdInfo {
  std::string AdUnitIdentifier;
  std::string AdFormat;      // "INTER", "REWARDED", "APPOPEN", "BANNER", "MREC"
  std::string NetworkName;
  std::string NetworkPlacement;
  std::string Placement;
  std::string CreativeIdentifier;
  double Revenue = 0;        // USD per impression
  std::string RevenuePrecision;
};

struct ErrorInfo {
  int Code = 0;
  std::string Message;
  std::string ToString() const { return "[ErrorInfo code: " + std::to_string(Code) + ", message: " + Message + "]"; }
};

struct Reward {
  std::string Label = "Reward";
  int Amount = 1;
};

struct SdkConfiguration {
  bool IsSuccessfullyInitialized = true;
  std::string CountryCode;
};

enum class AdViewPosition { TopLeft = 0, TopCenter = 1, TopRight = 2, Centered = 3, CenterLeft = 4, CenterRight = 5,
                            BottomLeft = 6, BottomCenter = 7, BottomRight = 8 };

struct AdViewConfiguration {
  AdViewPosition Position = AdViewPosition::BottomCenter;
  bool IsAdaptive = true;
};

using UnitInfo = sdk::Listeners<std::string, AdInfo>;
using UnitError = sdk::Listeners<std::string, ErrorInfo>;

struct FullScreenCallbacks {
  UnitInfo OnAdLoadedEvent;
  UnitError OnAdLoadFailedEvent;
  UnitInfo OnAdDisplayedEvent;
  sdk::Listeners<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  UnitInfo OnAdClickedEvent;
  UnitInfo OnAdHiddenEvent;
  UnitInfo OnAdRevenuePaidEvent;
  sdk::Listeners<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;  // rewarded only
};

struct AdViewCallbacks {
  UnitInfo OnAdLoadedEvent;
  UnitError OnAdLoadFailedEvent;
  UnitInfo OnAdClickedEvent;
  UnitInfo OnAdRevenuePaidEvent;
  UnitInfo OnAdExpandedEvent;
  UnitInfo OnAdCollapsedEvent;
};

// The static event lists of the current engine's client.
struct MaxSdkCallbacks {
  static sdk::Listeners<SdkConfiguration>& OnSdkInitializedEvent();
  static FullScreenCallbacks& Interstitial();
  static FullScreenCallbacks& Rewarded();
  static FullScreenCallbacks& AppOpen();
  static AdViewCallbacks& Banner();
  static AdViewCallbacks& MRec();
};

class MaxSdk {
 public:
  static void SetSdkKey(const std::string& key);
  // Initialises with the key from the client's own settings; OnSdkInitializedEvent follows.
  static void InitializeSdk();
  static bool IsInitialized();
  static int initializeCalls();

  static void LoadInterstitial(const std::string& adUnitId);
  static bool IsInterstitialReady(const std::string& adUnitId);
  static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "", const std::string& customData = "");

  static void LoadRewardedAd(const std::string& adUnitId);
  static bool IsRewardedAdReady(const std::string& adUnitId);
  static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "", const std::string& customData = "");

  static void LoadAppOpenAd(const std::string& adUnitId);
  static bool IsAppOpenAdReady(const std::string& adUnitId);
  static void ShowAppOpenAd(const std::string& adUnitId, const std::string& placement = "", const std::string& customData = "");

  // A created banner loads at once and shows after ShowBanner.
  static void CreateBanner(const std::string& adUnitId, AdViewConfiguration configuration);
  static void ShowBanner(const std::string& adUnitId);
  static void HideBanner(const std::string& adUnitId);
  static void DestroyBanner(const std::string& adUnitId);
  static void StopBannerAutoRefresh(const std::string& adUnitId);
  static void SetBannerWidth(const std::string& adUnitId, float widthPoints);

  static void CreateMRec(const std::string& adUnitId, AdViewConfiguration configuration);
  static void ShowMRec(const std::string& adUnitId);
  static void HideMRec(const std::string& adUnitId);
  static void DestroyMRec(const std::string& adUnitId);
  static void StopMRecAutoRefresh(const std::string& adUnitId);

  static void ShowMediationDebugger();
  static int mediationDebuggerShown();
};

}  // namespace sdk::max
