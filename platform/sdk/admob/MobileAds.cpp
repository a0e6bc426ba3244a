/*
 * Presents the simulated ad core as an ad package's client interface: loads, shows and banner
 * placements go to AdSim, and the events it sends back are turned into calls to the listeners on
 * each ad object. A load wraps the returned advert in a handle, and showing that handle supplies
 * the sink for its events. A full-screen show keeps its handle alive through the sink, whereas
 * banner callbacks hold weak references, so a dropped banner view simply stops hearing. Settings
 * and application state listeners live in one Client per engine.
 */
#include "platform/sdk/admob/MobileAds.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

namespace sdk::admob {

namespace {

// The client's per-engine state.
struct Client {
  RequestConfiguration configuration;
  // Turns true when the step posted by Initialize runs, whereas initializeCalls goes up in the
  // call itself.
  bool initialized = false;
  int initializeCalls = 0;
  bool iosPauseOnBackground = false;
  sdk::Listeners<AppState> appStateChanged;
  bool lastFocus = true;
  // Set once the frame hooks are in place, so later calls to TheClient() do not add them again.
  bool watching = false;
};

// Returns the current engine's client and starts watching the focus on first use, so focus changes
// before that go unreported. The hooks hold the engine and the client by reference and rely on
// both staying in place while hooks run.
Client& TheClient() {
  eng::Engine& e = eng::Engine::Current();
  Client& c = e.EnsureService<Client>();
  if (!c.watching) {
    // The notifier follows the application's focus, checked once per frame and, while the game is
    // suspended in the background, by the system's side.
    c.watching = true;
    c.lastFocus = e.focused();
    auto check = [&e, &c] {
      // Both hooks share lastFocus, so a change seen in one phase is not reported again by the
      // other.
      if (e.focused() == c.lastFocus) return;
      c.lastFocus = e.focused();
      AppState state = c.lastFocus ? AppState::Foreground : AppState::Background;
      // The state is captured by value, so two quick changes are delivered as two notifications,
      // each with its own state.
      adsim::AdSim::Of(e).Post([&c, state] { c.appStateChanged.Invoke(state); });
    };
    e.AddFrameHook(eng::FramePhase::BeforeUpdate, check);
    e.AddFrameHook(eng::FramePhase::Suspended, check);
  }
  return c;
}

adsim::AdSim& Core() { return adsim::AdSim::Get(); }

// The setting can be stored on any platform but counts on IPhonePlayer alone. It is read at each
// show, so a change applies from the next ad shown.
bool PausesGame() {
  return TheClient().iosPauseOnBackground && eng::Device::Current().profile().platform == eng::RuntimePlatform::IPhonePlayer;
}

}  // namespace

const char* AppStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

// Every call posts its own completion, even when an earlier one has already finished. An empty
// callback still marks the client initialized.
void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  Client& c = TheClient();
  ++c.initializeCalls;
  Core().Post([&c, onComplete = std::move(onComplete)] {
    c.initialized = true;
    InitializationStatus status;
    status.adapters_["com.google.android.gms.ads.MobileAds"] = AdapterStatus{};
    if (onComplete) onComplete(status);
  });
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
  TheClient().configuration = configuration;
}
RequestConfiguration MobileAds::GetRequestConfiguration() { return TheClient().configuration; }
void MobileAds::SetiOSAppPauseOnBackground(bool pause) { TheClient().iosPauseOnBackground = pause; }
bool MobileAds::initialized() { return TheClient().initialized; }
int MobileAds::initializeCalls() { return TheClient().initializeCalls; }

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) { Core().Post(std::move(action)); }

int AppStateEventNotifier::AddAppStateChanged(std::function<void(AppState)> fn) {
  return TheClient().appStateChanged.Add(std::move(fn));
}
void AppStateEventNotifier::RemoveAppStateChanged(int id) { TheClient().appStateChanged.Remove(id); }
size_t AppStateEventNotifier::subscribers() { return TheClient().appStateChanged.size(); }

// ---- values -------------------------------------------------------------------------------------------

AdValue ToAdValue(const adsim::Advert& advert) {
  AdValue v;
  // Value counts millionths: a revenue of 0.0125 becomes 12500. Rounding keeps a product that
  // lands just below a whole number from losing one.
  v.Value = std::llround(advert.revenue * 1e6);
  v.CurrencyCode = advert.currency;
  const std::string& p = advert.precision;
  // Strings other than these three fall through to Unknown.
  v.Precision = p == "precise" ? AdValue::PrecisionType::Precise
                : p == "publisher_provided" ? AdValue::PrecisionType::PublisherProvided
                : p == "estimated" ? AdValue::PrecisionType::Estimated
                                   : AdValue::PrecisionType::Unknown;
  return v;
}

ResponseInfo ToResponseInfo(const adsim::Advert& advert) {
  ResponseInfo r;
  r.responseId_ = "sim-" + std::to_string(advert.id);
  r.loaded_.AdSourceName = advert.adSource;
  r.loaded_.AdapterClassName = "com.google.ads.mediation.admob.AdMobAdapter";
  return r;
}

// ---- full-screen handles ------------------------------------------------------------------------------

bool FullScreenAd::CanShowAd() const { return advert_ && Core().CanShow(*advert_); }

// Marks the advert but keeps the pointer, because events of a show in progress still read it.
void FullScreenAd::Destroy() {
  if (advert_) advert_->destroyed = true;
}

ResponseInfo FullScreenAd::GetResponseInfo() const { return advert_ ? ToResponseInfo(*advert_) : ResponseInfo{}; }

// Shared path of the four full-screen kinds. Without a loaded advert it returns silently and
// raises no failure event.
void FullScreenAd::ShowWith(std::function<void(Reward)> onReward) {
  if (!advert_) return;
  // The sink keeps the handle alive until its last event is delivered.
  auto self = shared_from_this();
  Core().Show(advert_, [self, onReward = std::move(onReward)](const adsim::ShowEvent& e) {
    // Tested on each event, so a Destroy during the show drops what follows, the reward included.
    // Closed still gets through, so code waiting for the ad to end can go on.
    if (self->advert_->destroyed && e.kind != adsim::ShowEvent::Kind::Closed) return;
    using K = adsim::ShowEvent::Kind;
    switch (e.kind) {
      case K::Opened: self->OnAdFullScreenContentOpened.Invoke(); break;
      case K::Impression: self->OnAdImpressionRecorded.Invoke(); break;
      case K::Paid: self->OnAdPaid.Invoke(ToAdValue(*self->advert_)); break;
      case K::Clicked: self->OnAdClicked.Invoke(); break;
      // Interstitial and app-open ads pass no reward callback, so it has to be tested.
      case K::Reward: if (onReward) onReward(Reward{}); break;
      case K::Closed: self->OnAdFullScreenContentClosed.Invoke(); break;
      case K::Failed: self->OnAdFullScreenContentFailed.Invoke(AdError(e.code, e.message)); break;
    }
  }, PausesGame());
}

// Shared load path for the full-screen kinds. The callback receives either an ad and no error or
// an error and no ad; without a callback the load still runs and its result is dropped.
template <class T>
struct Loader {
  static void Load(adsim::Format format, const std::string& unit, typename T::LoadCallback callback) {
    Core().Load(adsim::Network::AdMob, format, unit, [callback = std::move(callback)](const adsim::LoadResult& r) {
      if (!callback) return;
      if (!r.advert) return callback(nullptr, std::make_shared<LoadAdError>(r.code, r.message));
      auto ad = std::make_shared<T>();
      ad->advert_ = r.advert;
      callback(ad, nullptr);
    });
  }
};

// The request is not used: for full-screen ads, format and unit alone decide the load.
void InterstitialAd::Load(const std::string& unit, const AdRequest&, LoadCallback callback) {
  Loader<InterstitialAd>::Load(adsim::Format::Interstitial, unit, std::move(callback));
}
void InterstitialAd::Show() { ShowWith(nullptr); }

void RewardedAd::Load(const std::string& unit, const AdRequest&, LoadCallback callback) {
  Loader<RewardedAd>::Load(adsim::Format::Rewarded, unit, std::move(callback));
}
void RewardedAd::Show(std::function<void(Reward)> cb) { ShowWith(std::move(cb)); }

void RewardedInterstitialAd::Load(const std::string& unit, const AdRequest&, LoadCallback callback) {
  Loader<RewardedInterstitialAd>::Load(adsim::Format::RewardedInterstitial, unit, std::move(callback));
}
void RewardedInterstitialAd::Show(std::function<void(Reward)> cb) { ShowWith(std::move(cb)); }

void AppOpenAd::Load(const std::string& unit, const AdRequest&, LoadCallback callback) {
  Loader<AppOpenAd>::Load(adsim::Format::AppOpen, unit, std::move(callback));
}
void AppOpenAd::Show() { ShowWith(nullptr); }

// ---- banners ------------------------------------------------------------------------------------------

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  // Turns the screen's pixels into density-independent units at 160 dpi: 1080 pixels at 480 dpi
  // give a scale of 3 and a width of 360. An unknown density leaves the pixel width as it is. The
  // height below is then 54; a width of 320 would give 48, raised to 50, and 800 would give 120,
  // lowered to 90.
  if (width == FullWidth || width <= 0) {
    eng::Device& d = eng::Device::Current();
    float scale = d.dpi() > 0 ? d.dpi() / 160.0f : 1.0f;
    width = static_cast<int>(d.screenWidth() / scale);
  }
  // Adaptive banners are about 15% of their width high, between the phone and tablet heights.
  AdSize s(width, std::clamp(static_cast<int>(width * 0.15f), 50, 90));
  s.type_ = Type::AnchoredAdaptive;
  return s;
}

const char* AdPositionAnchor(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    case AdPosition::Center: return "center";
  }
  // Reached for a value outside the enum.
  return "bottom";
}

// The view must be owned by a shared_ptr: LoadAd and Place take weak_from_this(), and without an
// owner their callbacks would find nothing to lock and drop every result.
std::shared_ptr<BannerView> BannerView::Create(const std::string& unit, AdSize size, AdPosition position) {
  return std::shared_ptr<BannerView>(new BannerView(unit, size, position));
}

// The last reference may go after the engine has, so the engine is looked up in a way that allows
// for none.
BannerView::~BannerView() {
  // A view dropped without Destroy leaves the screen with its owner.
  if (screen_ != 0)
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) adsim::AdSim::Of(*e).RemoveBanner(screen_);
}

ResponseInfo BannerView::GetResponseInfo() const { return advert_ ? ToResponseInfo(*advert_) : ResponseInfo{}; }

// Can be called again to refresh the banner: the one on screen stays until a new advert arrives,
// and also stays if the load fails.
void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  // The presence of the key decides, not its value. The flag is kept for Place, which runs once
  // the advert is there.
  collapsible_ = request.Extras.count("collapsible") > 0;
  // Medium rectangles and larger are sold as their own inventory.
  adsim::Format format = size_.Height() >= 250 ? adsim::Format::MRec : adsim::Format::Banner;
  // Numbers the loads so that only the latest one counts: after two calls in a row, the answer to
  // load 1 is dropped, even if it arrives after that of load 2.
  uint64_t generation = ++loadGeneration_;
  std::weak_ptr<BannerView> weak = weak_from_this();
  Core().Load(adsim::Network::AdMob, format, unit_, [weak, generation](const adsim::LoadResult& r) {
    auto self = weak.lock();
    if (!self || self->destroyed_ || generation != self->loadGeneration_) return;
    if (!r.advert) return self->OnBannerAdLoadFailed.Invoke(LoadAdError(r.code, r.message));
    if (self->screen_ != 0) Core().RemoveBanner(self->screen_);
    // Cleared before the listeners run, so a Show, Hide or Destroy from inside one does not act on
    // the banner just removed.
    self->screen_ = 0;
    self->advert_ = r.advert;
    self->OnBannerAdLoaded.Invoke();
    // A listener may have destroyed the view just now; placing it would put up a banner that
    // nobody removes.
    if (!self->destroyed_) self->Place();
  });
}

// Puts the loaded advert on screen with the settings of the moment, and passes its events on for
// as long as the view exists and is not destroyed.
void BannerView::Place() {
  adsim::BannerPlacement p;
  p.anchor = AdPositionAnchor(position_);
  p.width = size_.Width();
  p.height = size_.Height();
  p.collapsible = collapsible_;
  std::weak_ptr<BannerView> weak = weak_from_this();
  screen_ = Core().PlaceBanner(advert_, p, [weak](const adsim::ShowEvent& e) {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    using K = adsim::ShowEvent::Kind;
    switch (e.kind) {
      case K::Impression: self->OnAdImpressionRecorded.Invoke(); break;
      case K::Paid: self->OnAdPaid.Invoke(ToAdValue(*self->advert_)); break;
      case K::Clicked:
        // A click opens the advertiser's page over the game; the person comes back at once here.
        self->OnAdClicked.Invoke();
        self->OnAdFullScreenContentOpened.Invoke();
        self->OnAdFullScreenContentClosed.Invoke();
        break;
      default: break;
    }
  });
  // Carries over a Hide made before the advert arrived or while an earlier one was showing.
  if (hidden_) Core().SetBannerVisible(screen_, false);
}

// Before an advert is placed this just clears the flag, and Place then leaves the banner visible.
void BannerView::Show() {
  if (destroyed_) return;
  hidden_ = false;
  if (screen_ != 0) Core().SetBannerVisible(screen_, true);
}

void BannerView::Hide() {
  hidden_ = true;
  if (screen_ != 0) Core().SetBannerVisible(screen_, false);
}

// Final for this view: later LoadAd and Show calls return at once, and a load still under way is
// ignored when it ends. Calling it twice is harmless, since screen_ is 0 by then.
void BannerView::Destroy() {
  destroyed_ = true;
  if (screen_ != 0) Core().RemoveBanner(screen_);
  screen_ = 0;
  if (advert_) advert_->destroyed = true;
}

}  // namespace sdk::admob
