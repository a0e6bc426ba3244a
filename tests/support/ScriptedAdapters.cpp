/*
 * Replaces the ad network adapters with ones that show nothing: each call is written to a shared
 * log as text, and a test compares or counts the entries. Showing an interstitial or rewarded
 * advert also clears its ready flag and plays its whole ending at once, inside the Show call. The
 * load methods only log, so a test sets the ready flags and the rewarded outcome itself.
 */
#include "tests/support/ScriptedAdapters.h"

#include <algorithm>

#include "ads/core/AdsHost.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"

namespace testing_support {

// Matches the whole text, so "AdMob.Init" does not count an entry "AdMob.Init(1)".
int AdCallLog::Count(const std::string& call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

namespace {
eng::EngineLocal<AdCallLog> callLog;
}
AdCallLog& Calls() { return callLog.value(); }

namespace {
void Call(const std::string& what) { Calls().calls.push_back(what); }

// A shown full-screen advert ends as a network's does: the reward (if earned), then the close, which
// hands back to the host; a show failure calls back false and hands back too.
void EndRewarded(RewardedOutcome outcome, const ads::RewardCallback& callback) {
  // An outcome that is neither of these two gives no callback at all, but the host is still
  // called. An empty callback is skipped, since calling an empty std::function throws.
  if (outcome == RewardedOutcome::Earned && callback) callback(true);
  if (outcome == RewardedOutcome::FailsToShow && callback) callback(false);
  if (ads::AdsHost* host = ads::AdsHost::Instance()) host->LoadAd();
}
void EndFullScreen() {
  // Without a host the advert simply ends, so adapters can be tested alone.
  if (ads::AdsHost* host = ads::AdsHost::Instance()) host->LoadAd();
}
}  // namespace

// The argument is part of the entry, so a test can tell the two states apart.
void ScriptedGoogle::Init(bool state) { Call(state ? "AdMob.Init(1)" : "AdMob.Init(0)"); }
void ScriptedGoogle::LoadAppOpenAd() { Call("AdMob.LoadAppOpenAd"); }
void ScriptedGoogle::LoadInterstitialAd() { Call("AdMob.LoadInterstitialAd"); }
void ScriptedGoogle::LoadRewardedAd() { Call("AdMob.LoadRewardedAd"); }
void ScriptedGoogle::LoadRewardedInterstitialAd() { Call("AdMob.LoadRewardedInterstitialAd"); }
void ScriptedGoogle::ShowInterstitialAd() {
  Call("AdMob.ShowInterstitialAd");
  // Cleared before the ending, because the host runs inside that call and should find the advert
  // used up.
  interstitialReady = false;
  EndFullScreen();
}
void ScriptedGoogle::ShowRewardedAd(ads::RewardCallback callback) {
  Call("AdMob.ShowRewardedAd");
  RewardedLoaded = false;
  EndRewarded(rewardedOutcome, callback);
}
// Unlike the interstitial and rewarded adverts, this one clears its flags without calling the
// host.
void ScriptedGoogle::ShowAppOpenAd() {
  Call("AdMob.ShowAppOpenAd");
  CanShowAppOpen = false;
  appOpenReady = false;
}
void ScriptedGoogle::ShowBanner() { Call("AdMob.ShowBanner"); }
void ScriptedGoogle::ShowCollapsibleBanner() { Call("AdMob.ShowCollapsibleBanner"); }
void ScriptedGoogle::ShowNativeBanner() { Call("AdMob.ShowNativeBanner"); }
void ScriptedGoogle::HideBanner() { Call("AdMob.HideBanner"); }
void ScriptedGoogle::HideNativeBanner() { Call("AdMob.HideNativeBanner"); }
void ScriptedGoogle::DestroyBanner() { Call("AdMob.DestroyBanner"); }
void ScriptedGoogle::DestroyNativeBanner() { Call("AdMob.DestroyNativeBanner"); }

void ScriptedMax::Init() { Call("MAX.Init"); }
void ScriptedMax::GetIds() { Call("MAX.GetIds"); }
void ScriptedMax::InitializeInterstitialAds() { Call("MAX.InitializeInterstitialAds"); }
void ScriptedMax::InitializeRewardedAds() { Call("MAX.InitializeRewardedAds"); }
void ScriptedMax::LoadInterstitial() { Call("MAX.LoadInterstitial"); }
void ScriptedMax::ShowInterstitialAd() {
  Call("MAX.ShowInterstitialAd");
  interstitialReady = false;
  EndFullScreen();
}
void ScriptedMax::LoadRewardedAd() { Call("MAX.LoadRewardedAd"); }
// Same order as the AdMob version: log, clear the flag, then the ending, so a callback that makes
// further calls finds the show already logged.
void ScriptedMax::ShowRewardedAd(ads::RewardCallback callback) {
  Call("MAX.ShowRewardedAd");
  rewardedReady = false;
  EndRewarded(rewardedOutcome, callback);
}
void ScriptedMax::LoadHighAppOpenAd() { Call("MAX.LoadHighAppOpenAd"); }
// Only the flag changes; no callback or host call follows.
void ScriptedMax::ShowHighAppOpenAd() {
  Call("MAX.ShowHighAppOpenAd");
  highAppOpenReady = false;
}
void ScriptedMax::LoadLowAppOpenAd() { Call("MAX.LoadLowAppOpenAd"); }
void ScriptedMax::HideBanner() { Call("MAX.HideBanner"); }
void ScriptedMax::HideNativeBanner() { Call("MAX.HideNativeBanner"); }
void ScriptedMax::DestroyBanner() { Call("MAX.DestroyBanner"); }
void ScriptedMax::DestroyNativeBanner() { Call("MAX.DestroyNativeBanner"); }

void ScriptedLevelPlay::Init() { Call("LevelPlay.Init"); }
void ScriptedLevelPlay::LoadInterstitial() { Call("LevelPlay.LoadInterstitial"); }
void ScriptedLevelPlay::ShowInterstitialAd() {
  Call("LevelPlay.ShowInterstitialAd");
  interstitialReady = false;
  EndFullScreen();
}
void ScriptedLevelPlay::LoadRewarded() { Call("LevelPlay.LoadRewarded"); }
void ScriptedLevelPlay::ShowRewardedAd(ads::RewardCallback callback) {
  Call("LevelPlay.ShowRewardedAd");
  rewardedReady = false;
  EndRewarded(rewardedOutcome, callback);
}
void ScriptedLevelPlay::HideBanner() { Call("LevelPlay.HideBanner"); }

// The object's name comes first, so several slots can share the log: a slot on an object named
// "Top" logs "Top.ShowAd".
void ScriptedSlot::ShowAd() { Call(gameObject()->name + ".ShowAd"); }
void ScriptedSlot::HideInhouseAd() { Call(gameObject()->name + ".HideInhouseAd"); }

void ScriptedTracking::ShowTracking() { Call("AppTracking.ShowTracking"); }

}  // namespace testing_support
