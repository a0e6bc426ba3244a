/*
 * Turns calls on a LevelPlay-shaped agent into loads, shows and banner placements on the shared
 * advert core, and turns the core's answers back into listener events. One State holds the app
 * key, the advert slots and the event groups, and the load and show callbacks share ownership of
 * it. The posted part of init has to run before a load can succeed. Interstitials and rewarded
 * videos go through the same two templates, where loading fills a slot and showing empties it.
 * Banners use a generation number to drop answers to loads since replaced or destroyed.
 */
#include "platform/sdk/levelplay/IronSource.h"

#include <map>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/adsim/AdSim.h"

namespace sdk::levelplay {

namespace {

using adsim::Format;
adsim::AdSim& Core() { return adsim::AdSim::Get(); }

const char* UnitKind(Format f) {
  switch (f) {
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded_video";
    default: return "banner";
  }
}

// The instance id is the advert's own id, so the load and show events of one advert can be
// matched, and the impression record carries it too.
IronSourceAdInfo InfoOf(const adsim::Advert& a) {
  IronSourceAdInfo info;
  info.instanceId = std::to_string(a.id);
  info.adUnit = UnitKind(a.format);
  info.adNetwork = a.adSource;
  info.instanceName = "Bidding";
  info.revenue = a.revenue;
  return info;
}

// Handed out as a pointer to const, so all listeners share one record and cannot alter it. Advert
// 7 gives auction id "sim-7" and instance id "7".
ImpressionDataPtr ImpressionOf(const adsim::Advert& a, const std::string& placement) {
  auto d = std::make_shared<IronSourceImpressionData>();
  d->auctionId = "sim-" + std::to_string(a.id);
  d->adUnit = UnitKind(a.format);
  d->country = Core().profile().country;
  d->adNetwork = a.adSource;
  d->instanceName = "Bidding";
  d->instanceId = std::to_string(a.id);
  d->placement = placement;
  d->precision = a.precision;
  d->revenue = a.revenue;
  return d;
}

}  // namespace

struct IronSource::State {
  std::string appKey;
  bool initialized = false;
  int initCalls = 0;
  int validations = 0;
  int testSuites = 0;
  bool pauseGame = false;
  std::map<std::string, std::string> metaData;
  IronSourceEvents events;
  IronSourceInterstitialEvents interstitial;
  IronSourceRewardedVideoEvents rewarded;
  IronSourceBannerEvents banner;
  // Null while nothing is held for that format.
  adsim::AdvertPtr interstitialAd, rewardedAd, bannerAd;
  // True from the request until its answer, which keeps a second load of the same format from
  // starting.
  bool interstitialLoading = false, rewardedLoading = false;
  // Raised by each load and destroy. A load callback compares the number it was given with this
  // one to see whether it is still wanted.
  uint64_t bannerGeneration = 0;
  // Handle from PlaceBanner; 0 means no banner is placed.
  uint64_t bannerScreen = 0;
  // Kept apart from the placed banner because hideBanner can be called while the load is still
  // running.
  bool bannerHidden = false;
  adsim::BannerPlacement bannerPlacement;
};

IronSource::IronSource() : state_(std::make_shared<State>()) {}

IronSource& IronSource::Agent() { return eng::Engine::Current().EnsureService<IronSource>(); }
// These accessors return references into the agent's State and need no init, so listeners can be
// added before it and still hear the completion event.
IronSourceEvents& IronSourceEvents::Get() { return IronSource::Agent().state_->events; }
IronSourceInterstitialEvents& IronSourceInterstitialEvents::Get() { return IronSource::Agent().state_->interstitial; }
IronSourceRewardedVideoEvents& IronSourceRewardedVideoEvents::Get() { return IronSource::Agent().state_->rewarded; }
IronSourceBannerEvents& IronSourceBannerEvents::Get() { return IronSource::Agent().state_->banner; }

void IronSource::init(const std::string& appKey) {
  State& s = *state_;
  // The count and the key are stored before the empty-key test, so a refused attempt is counted as
  // well.
  ++s.initCalls;
  s.appKey = appKey;
  if (appKey.empty()) {
    eng::Debug::LogWarning("IronSource: init failed, the app key is empty");
    return;
  }
  auto st = state_;
  // The flag changes only when this callback runs, so a load requested straight after the first
  // init still fails with error 508.
  Core().Post([st] {
    st->initialized = true;
    st->events.onSdkInitializationCompletedEvent.Invoke();
  });
}

bool IronSource::initialized() const { return state_->initialized; }
int IronSource::initCalls() const { return state_->initCalls; }
void IronSource::validateIntegration() { ++state_->validations; }
int IronSource::integrationValidations() const { return state_->validations; }
void IronSource::setMetaData(const std::string& key, const std::string& value) { state_->metaData[key] = value; }
std::string IronSource::metaData(const std::string& key) const {
  // A lookup with find does not insert a key, as operator[] would. An unset key and one set to an
  // empty text look the same to the caller.
  auto it = state_->metaData.find(key);
  return it == state_->metaData.end() ? "" : it->second;
}
void IronSource::launchTestSuite() { ++state_->testSuites; }
int IronSource::testSuitesLaunched() const { return state_->testSuites; }
void IronSource::SetPauseGame(bool pause) { state_->pauseGame = pause; }
bool IronSource::pauseGame() const { return state_->pauseGame; }

namespace {

IronSourceError NotInitialised() { return {508, "Init was not completed"}; }

template <class Events>
void LoadFullScreen(std::shared_ptr<IronSource::State> st, Format format, adsim::AdvertPtr& held, bool& loading,
                    Events& events) {
  // `held`, `loading` and `events` must be members of `*st`: the load callback keeps them by
  // reference, and its copy of `st` is what keeps them alive.
  if (!st->initialized) {
    Core().Post([&events] { events.onAdLoadFailedEvent.Invoke(NotInitialised()); });
    return;
  }
  // Returns without any event when a load is running or a showable advert is held. A held advert
  // that can no longer be shown does not block a new load, which then replaces it.
  if (loading || (held && Core().CanShow(*held))) return;
  loading = true;
  Core().Load(adsim::Network::LevelPlay, format, st->appKey, [st, &held, &loading, &events](const adsim::LoadResult& r) {
    // Cleared before any event, so a handler can request the next load right away.
    loading = false;
    if (!r.advert) return events.onAdLoadFailedEvent.Invoke(IronSourceError{509, r.message});
    // Stored before the ready event, so a handler can show the advert from inside it.
    held = r.advert;
    events.onAdReadyEvent.Invoke(InfoOf(*r.advert));
  });
}

// Shows the held advert; `onReward` runs for a watched rewarded video.
template <class Events, class Reward>
void ShowFullScreen(std::shared_ptr<IronSource::State> st, adsim::AdvertPtr& held, Events& events,
                    const std::string& placement, Reward onReward, std::function<void()> onShown) {
  if (!held || !Core().CanShow(*held)) {
    Core().Post([&events] { events.onAdShowFailedEvent.Invoke(IronSourceError{509, "No ads to show"}, IronSourceAdInfo{}); });
    return;
  }
  // Emptying the slot first means an advert is shown once and the next can load while this one is
  // up. The callback's own pointer keeps the advert alive until its last event.
  adsim::AdvertPtr ad = std::move(held);
  held = nullptr;
  // Taken once and captured by value, so the opened, reward, closed and failed events of one show
  // carry the same details.
  IronSourceAdInfo info = InfoOf(*ad);
  Core().Show(ad, [st, ad, info, placement, &events, onReward, onShown](const adsim::ShowEvent& e) {
    using K = adsim::ShowEvent::Kind;
    switch (e.kind) {
      case K::Opened: events.onAdOpenedEvent.Invoke(info); break;
      case K::Impression: st->events.onImpressionDataReadyEvent.Invoke(ImpressionOf(*ad, placement)); break;
      // The show-succeeded event hangs on Paid. Only interstitials pass a callback for it;
      // rewarded videos pass null, hence the test.
      case K::Paid: if (onShown) onShown(); break;
      case K::Clicked: break;
      case K::Reward: onReward(info); break;
      case K::Closed: events.onAdClosedEvent.Invoke(info); break;
      // A failure after the show began carries the advert's details, unlike the refusal above,
      // which has no advert and sends an empty record.
      case K::Failed: events.onAdShowFailedEvent.Invoke(IronSourceError{520, e.message}, info); break;
    }
  }, st->pauseGame);
}

}  // namespace

void IronSource::loadInterstitial() {
  State& s = *state_;
  LoadFullScreen(state_, Format::Interstitial, s.interstitialAd, s.interstitialLoading, s.interstitial);
}
// Asks the core each time, because a held advert can stop being showable after it was loaded.
bool IronSource::isInterstitialReady() { return state_->interstitialAd && Core().CanShow(*state_->interstitialAd); }
void IronSource::showInterstitial(const std::string& placement) {
  State& s = *state_;
  auto st = state_;
  ShowFullScreen(state_, s.interstitialAd, s.interstitial, placement, [](const IronSourceAdInfo&) {},
                 [st] { st->interstitial.onAdShowSucceededEvent.Invoke(IronSourceAdInfo{}); });
}

void IronSource::loadRewardedVideo() {
  State& s = *state_;
  LoadFullScreen(state_, Format::Rewarded, s.rewardedAd, s.rewardedLoading, s.rewarded);
}
bool IronSource::isRewardedVideoAvailable() { return state_->rewardedAd && Core().CanShow(*state_->rewardedAd); }
void IronSource::showRewardedVideo(const std::string& placement) {
  State& s = *state_;
  auto st = state_;
  std::string name = placement.empty() ? "DefaultRewardedVideo" : placement;
  ShowFullScreen(state_, s.rewardedAd, s.rewarded, placement,
                 [st, name](const IronSourceAdInfo& info) {
                   // Reward name and amount keep the struct's defaults, "Reward" and 1; only the
                   // placement name is filled in.
                   IronSourcePlacement p;
                   p.placementName = name;
                   st->rewarded.onAdRewardedEvent.Invoke(p, info);
                 },
                 nullptr);
}

// ---- banner -------------------------------------------------------------------------------------------

void IronSource::loadBanner(IronSourceBannerSize size, IronSourceBannerPosition position) {
  State& s = *state_;
  auto st = state_;
  if (!s.initialized) {
    Core().Post([st] { st->banner.onAdLoadFailedEvent.Invoke(NotInitialised()); });
    return;
  }
  // Takes down the current banner and cancels a load on its way, so at most one banner exists.
  destroyBanner();
  int width = size.Width(), height = size.Height();
  if (size.Description() == "SMART") {
    eng::Device& d = eng::Device::Current();
    // Screen width in density-independent pixels: 1080 px at 480 dpi is 360, giving 320 x 50,
    // while 1600 px at 320 dpi is 800, giving 728 x 90. Without a usable dpi the pixel width is
    // used as it is, which also avoids dividing by zero.
    float dp = d.dpi() > 0 ? d.screenWidth() * 160.0f / d.dpi() : static_cast<float>(d.screenWidth());
    bool wide = dp >= 728;
    // A custom width wins, then the full width if adaptive, then the fixed size. The height
    // follows the screen alone: a custom width of 400 on an 800-wide screen gives 400 x 90.
    width = size.customWidth() > 0 ? size.customWidth() : (size.IsAdaptiveEnabled() ? static_cast<int>(dp) : (wide ? 728 : 320));
    height = wide ? 90 : 50;
  }
  s.bannerPlacement.anchor = position == IronSourceBannerPosition::TOP ? "top" : "bottom";
  s.bannerPlacement.width = width;
  s.bannerPlacement.height = height;
  // A new banner starts visible; only a hideBanner call made after this point keeps it off the
  // screen.
  s.bannerHidden = false;
  // The destroyBanner call above has already raised the number once, so the first load goes from 0
  // through 1 to 2 and its callback waits for 2.
  uint64_t generation = ++s.bannerGeneration;
  Core().Load(adsim::Network::LevelPlay, Format::Banner, s.appKey, [st, generation](const adsim::LoadResult& r) {
    if (generation != st->bannerGeneration) return;
    if (!r.advert) return st->banner.onAdLoadFailedEvent.Invoke(IronSourceError{606, r.message});
    // Set before the loaded event, so a handler calling destroyBanner finds the advert and marks
    // it destroyed.
    st->bannerAd = r.advert;
    IronSourceAdInfo info = InfoOf(*r.advert);
    st->banner.onAdLoadedEvent.Invoke(info);
    if (generation != st->bannerGeneration) return;  // destroyed by a handler
    adsim::AdvertPtr ad = r.advert;
    st->bannerScreen = Core().PlaceBanner(ad, st->bannerPlacement, [st, ad, info](const adsim::ShowEvent& e) {
      if (e.kind == adsim::ShowEvent::Kind::Impression)
        st->events.onImpressionDataReadyEvent.Invoke(ImpressionOf(*ad, "DefaultBanner"));
      else if (e.kind == adsim::ShowEvent::Kind::Clicked) {
        // One click is reported as three events in a row: clicked, screen presented, screen
        // dismissed.
        st->banner.onAdClickedEvent.Invoke(info);
        st->banner.onAdScreenPresentedEvent.Invoke(info);
        st->banner.onAdScreenDismissedEvent.Invoke(info);
      }
    });
    // A hideBanner call made during the load had no screen to act on, so it is applied here.
    if (st->bannerHidden) Core().SetBannerVisible(st->bannerScreen, false);
  });
}

void IronSource::displayBanner() {
  // Clearing the flag also matters before the banner is placed: the load callback then leaves it
  // visible.
  state_->bannerHidden = false;
  if (state_->bannerScreen != 0) Core().SetBannerVisible(state_->bannerScreen, true);
}

void IronSource::hideBanner() {
  state_->bannerHidden = true;
  if (state_->bannerScreen != 0) Core().SetBannerVisible(state_->bannerScreen, false);
}

void IronSource::destroyBanner() {
  State& s = *state_;
  ++s.bannerGeneration;  // a load still on its way is dropped
  if (s.bannerScreen != 0) Core().RemoveBanner(s.bannerScreen);
  // With the handle back at 0, later show and hide calls only change the hidden flag and do not
  // touch a removed banner.
  s.bannerScreen = 0;
  // The advert is shared, so others may still hold it after this pointer is dropped; the flag
  // tells them it is finished.
  if (s.bannerAd) s.bannerAd->destroyed = true;
  s.bannerAd = nullptr;
}

}  // namespace sdk::levelplay
