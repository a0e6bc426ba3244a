/*
 * Simulates an ad mediation client on top of the shared ad core: the public static calls at the
 * bottom forward to file-local helpers that work on the current engine's Client. Full-screen
 * formats go through Load, Ready and Show; banners and medium rectangles go through Create,
 * ShowView, HideView and DestroyView, with Place as the one spot that puts a view on screen. A
 * load result looks its slot or view up again and compares generation numbers before storing the
 * advert, then notifies the listener lists in Client. A full-screen unit must be loaded before
 * Show, and a view must be created before other view calls affect it.
 */
#include "platform/sdk/max/MaxSdk.h"

#include <map>

#include "platform/engine/Engine.h"
#include "platform/sdk/adsim/AdSim.h"

namespace sdk::max {

namespace {

using adsim::Format;

// The advert is empty until a load succeeds and again once Show takes it. The generation names the
// latest request, the one whose result may be stored.
struct FullScreenSlot {
  adsim::AdvertPtr advert;
  bool loading = false;
  uint64_t generation = 0;
};

// Here shown is what the caller asked for and can be true before an advert exists, while screen is
// the core's handle for the placed banner, 0 when nothing is placed. A hidden view can keep a
// nonzero handle.
struct AdView {
  bool mrec = false;
  AdViewConfiguration configuration;
  float width = 0;  // 0: the format's own width
  adsim::AdvertPtr advert;
  uint64_t screen = 0;
  bool shown = false;
  bool autoRefresh = true;
  uint64_t generation = 0;
};

// Slots and views draw from the same nextGeneration counter. It starts at 1, so the 0 in a fresh
// slot or view never equals an issued number.
struct Client {
  std::string sdkKey;
  bool initialized = false;
  int initializeCalls = 0;
  int debuggerShown = 0;
  sdk::Listeners<SdkConfiguration> onInitialized;
  FullScreenCallbacks interstitial, rewarded, appOpen;
  AdViewCallbacks banner, mrec;
  std::map<std::string, FullScreenSlot> slots[3];  // by format: interstitial, rewarded, app open
  std::map<std::string, AdView> views[2];          // banner, medium rectangle
  uint64_t nextGeneration = 1;
};

Client& TheClient() { return eng::Engine::Current().EnsureService<Client>(); }
adsim::AdSim& Core() { return adsim::AdSim::Get(); }

// The values index Client::slots, so a new kind needs a larger array as well as new branches in
// FormatOf and CallbacksOf.
enum class Kind { Interstitial = 0, Rewarded = 1, AppOpen = 2 };

Format FormatOf(Kind k) {
  return k == Kind::Interstitial ? Format::Interstitial : k == Kind::Rewarded ? Format::Rewarded : Format::AppOpen;
}
const char* FormatCode(Format f) {
  switch (f) {
    case Format::Interstitial: return "INTER";
    case Format::Rewarded: return "REWARDED";
    case Format::AppOpen: return "APPOPEN";
    case Format::Banner: return "BANNER";
    case Format::MRec: return "MREC";
    default: return "INTER";
  }
}
FullScreenCallbacks& CallbacksOf(Client& c, Kind k) {
  return k == Kind::Interstitial ? c.interstitial : k == Kind::Rewarded ? c.rewarded : c.appOpen;
}

// Builds a snapshot that no longer depends on the advert. Placement stays empty here because only
// Show knows it; an advert with id 7 gets the creative "sim-7".
AdInfo InfoOf(const adsim::Advert& a) {
  AdInfo info;
  info.AdUnitIdentifier = a.unit;
  info.AdFormat = FormatCode(a.format);
  info.NetworkName = a.adSource;
  info.CreativeIdentifier = "sim-" + std::to_string(a.id);
  info.Revenue = a.revenue;
  info.RevenuePrecision = a.precision;
  return info;
}

// Code 3 turns into 204 and other codes are negated, so 2 is reported as -2.
ErrorInfo ErrorOf(const adsim::LoadResult& r) { return {r.code == 3 ? 204 : -r.code, r.message}; }

void Load(Kind kind, const std::string& unit) {
  Client& c = TheClient();
  FullScreenSlot& slot = c.slots[static_cast<int>(kind)][unit];
  // One advert per ad unit: a load while one is loading or ready does nothing.
  if (slot.loading || (slot.advert && Core().CanShow(*slot.advert))) return;
  // Also reached when the slot holds an advert the core will no longer show; that one stays until
  // a new load succeeds.
  slot.loading = true;
  uint64_t generation = slot.generation = c.nextGeneration++;
  Core().Load(adsim::Network::Max, FormatOf(kind), unit, [&c, kind, unit, generation](const adsim::LoadResult& r) {
    FullScreenSlot& s = c.slots[static_cast<int>(kind)][unit];
    if (s.generation != generation) return;
    // Cleared before any event runs, so a listener can call Load again from inside the failure
    // event.
    s.loading = false;
    FullScreenCallbacks& cb = CallbacksOf(c, kind);
    if (!r.advert) return cb.OnAdLoadFailedEvent.Invoke(unit, ErrorOf(r));
    // Stored before the event, so a listener that checks readiness or shows the ad straight away
    // finds it.
    s.advert = r.advert;
    cb.OnAdLoadedEvent.Invoke(unit, InfoOf(*r.advert));
  });
}

// Uses find rather than operator[], so asking about an unknown unit creates no slot. The core is
// asked on each call, because a loaded advert need not stay showable.
bool Ready(Kind kind, const std::string& unit) {
  auto& slots = TheClient().slots[static_cast<int>(kind)];
  auto it = slots.find(unit);
  return it != slots.end() && it->second.advert && Core().CanShow(*it->second.advert);
}

void Show(Kind kind, const std::string& unit, const std::string& placement) {
  Client& c = TheClient();
  // An unready unit ends here with the warning alone; no display-failed event is raised.
  if (!Ready(kind, unit)) {
    eng::Debug::LogWarning("MAX: attempting to show an ad that is not ready for ad unit '" + unit + "'");
    return;
  }
  FullScreenSlot& slot = c.slots[static_cast<int>(kind)][unit];
  // Taking the advert out of the slot means it is shown once, and lets the next Load for this unit
  // start while this ad is still open.
  adsim::AdvertPtr ad = std::move(slot.advert);
  slot.advert = nullptr;
  AdInfo info = InfoOf(*ad);
  info.Placement = placement;
  // The info is captured by value, so all events of this showing carry the same advert and
  // placement even if the slot is refilled meanwhile.
  Core().Show(ad, [&c, kind, unit, info](const adsim::ShowEvent& e) {
    FullScreenCallbacks& cb = CallbacksOf(c, kind);
    using K = adsim::ShowEvent::Kind;
    switch (e.kind) {
      case K::Opened: cb.OnAdDisplayedEvent.Invoke(unit, info); break;
      case K::Impression: break;  // MAX reports the impression with its revenue
      case K::Paid: cb.OnAdRevenuePaidEvent.Invoke(unit, info); break;
      case K::Clicked: cb.OnAdClickedEvent.Invoke(unit, info); break;
      // The reward is the default one, label "Reward" and amount 1, whatever the unit.
      case K::Reward: cb.OnAdReceivedRewardEvent.Invoke(unit, Reward{}, info); break;
      case K::Closed: cb.OnAdHiddenEvent.Invoke(unit, info); break;
      case K::Failed: cb.OnAdDisplayFailedEvent.Invoke(unit, ErrorInfo{-23, e.message}, info); break;
    }
  });
}

// ---- ad views ---------------------------------------------------------------------------------------

const char* Anchor(AdViewPosition p) {
  switch (p) {
    case AdViewPosition::TopLeft: return "top-left";
    case AdViewPosition::TopCenter: return "top";
    case AdViewPosition::TopRight: return "top-right";
    case AdViewPosition::Centered: return "center";
    case AdViewPosition::CenterLeft: return "center-left";
    case AdViewPosition::CenterRight: return "center-right";
    case AdViewPosition::BottomLeft: return "bottom-left";
    case AdViewPosition::BottomCenter: return "bottom";
    case AdViewPosition::BottomRight: return "bottom-right";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "bottom";
}

AdViewCallbacks& ViewCallbacks(Client& c, bool mrec) { return mrec ? c.mrec : c.banner; }

// Can be called at any time: it does nothing until the view has an advert and is meant to be
// shown, so load and show may finish in either order. A view that is already placed is just made
// visible again.
void Place(Client& c, bool mrec, const std::string& unit, AdView& v) {
  if (!v.advert || !v.shown) return;
  if (v.screen != 0) return Core().SetBannerVisible(v.screen, true);
  adsim::BannerPlacement p;
  p.anchor = Anchor(v.configuration.Position);
  // Without a set width a banner is 320 by 50 and a medium rectangle 300 by 250. A set width is
  // truncated, so 400.7 becomes 400, and the height does not change with it.
  p.width = v.width > 0 ? static_cast<int>(v.width) : (mrec ? 300 : 320);
  p.height = mrec ? 250 : 50;
  AdInfo info = InfoOf(*v.advert);
  // The callback holds the unit and info rather than the view, so destroying or recreating the
  // view leaves it nothing dangling.
  v.screen = Core().PlaceBanner(v.advert, p, [&c, mrec, unit, info](const adsim::ShowEvent& e) {
    AdViewCallbacks& cb = ViewCallbacks(c, mrec);
    if (e.kind == adsim::ShowEvent::Kind::Paid) cb.OnAdRevenuePaidEvent.Invoke(unit, info);
    else if (e.kind == adsim::ShowEvent::Kind::Clicked) cb.OnAdClickedEvent.Invoke(unit, info);
  });
}

void Create(bool mrec, const std::string& unit, AdViewConfiguration configuration) {
  Client& c = TheClient();
  auto& views = c.views[mrec ? 1 : 0];
  // The old banner must leave the screen before the entry is overwritten, since the entry holds
  // the only copy of its handle here.
  if (auto it = views.find(unit); it != views.end() && it->second.screen != 0) Core().RemoveBanner(it->second.screen);
  // Recreating a unit resets it completely: width and shown are lost, so it needs another show
  // call.
  AdView& v = views[unit] = AdView{};
  v.mrec = mrec;
  v.configuration = configuration;
  // Makes late results of an earlier Create harmless: if the first call got 5 and the second 6,
  // the result for 5 finds 6 in the view and is dropped.
  uint64_t generation = v.generation = c.nextGeneration++;
  Core().Load(adsim::Network::Max, mrec ? Format::MRec : Format::Banner, unit,
              [&c, mrec, unit, generation](const adsim::LoadResult& r) {
                auto& all = c.views[mrec ? 1 : 0];
                auto it = all.find(unit);
                if (it == all.end() || it->second.generation != generation) return;
                AdViewCallbacks& cb = ViewCallbacks(c, mrec);
                // A failed load leaves the view in the map without an advert, so it cannot appear
                // until it is created again.
                if (!r.advert) return cb.OnAdLoadFailedEvent.Invoke(unit, ErrorOf(r));
                it->second.advert = r.advert;
                cb.OnAdLoadedEvent.Invoke(unit, InfoOf(*r.advert));
                // A handler may have destroyed the view.
                auto again = all.find(unit);
                // It may also have recreated the view, which changes the generation. The earlier
                // iterator can be invalid by now, hence the second lookup. A view shown before its
                // load finished is placed here.
                if (again != all.end() && again->second.generation == generation) Place(c, mrec, unit, again->second);
              });
}

// Null for a unit that was not created or is already destroyed. The pointer stays valid until that
// entry is erased, as std::map does not move its elements.
AdView* ViewOf(bool mrec, const std::string& unit) {
  auto& views = TheClient().views[mrec ? 1 : 0];
  auto it = views.find(unit);
  return it == views.end() ? nullptr : &it->second;
}

void ShowView(bool mrec, const std::string& unit) {
  AdView* v = ViewOf(mrec, unit);
  if (!v) return;
  v->shown = true;
  Place(TheClient(), mrec, unit, *v);
}

// The banner stays placed, so the next show only flips its visibility. Hiding before the load
// finishes clears the request, and the result then places nothing.
void HideView(bool mrec, const std::string& unit) {
  AdView* v = ViewOf(mrec, unit);
  if (!v) return;
  v->shown = false;
  if (v->screen != 0) Core().SetBannerVisible(v->screen, false);
}

void DestroyView(bool mrec, const std::string& unit) {
  auto& views = TheClient().views[mrec ? 1 : 0];
  auto it = views.find(unit);
  if (it == views.end()) return;
  if (it->second.screen != 0) Core().RemoveBanner(it->second.screen);
  // Erasing the entry also cancels interest in a load under way: its callback finds no view and
  // raises no event.
  views.erase(it);
}

}  // namespace

sdk::Listeners<SdkConfiguration>& MaxSdkCallbacks::OnSdkInitializedEvent() { return TheClient().onInitialized; }
FullScreenCallbacks& MaxSdkCallbacks::Interstitial() { return TheClient().interstitial; }
FullScreenCallbacks& MaxSdkCallbacks::Rewarded() { return TheClient().rewarded; }
FullScreenCallbacks& MaxSdkCallbacks::AppOpen() { return TheClient().appOpen; }
AdViewCallbacks& MaxSdkCallbacks::Banner() { return TheClient().banner; }
AdViewCallbacks& MaxSdkCallbacks::MRec() { return TheClient().mrec; }

void MaxSdk::SetSdkKey(const std::string& key) { TheClient().sdkKey = key; }

void MaxSdk::InitializeSdk() {
  Client& c = TheClient();
  ++c.initializeCalls;
  // Initialisation completes in the posted task, not before this call returns. The flag is set
  // before the event, so listeners already see IsInitialized() as true. Each call posts its own
  // task and so raises the event again.
  Core().Post([&c] {
    c.initialized = true;
    SdkConfiguration config;
    config.CountryCode = Core().profile().country;
    c.onInitialized.Invoke(config);
  });
}

bool MaxSdk::IsInitialized() { return TheClient().initialized; }
int MaxSdk::initializeCalls() { return TheClient().initializeCalls; }

void MaxSdk::LoadInterstitial(const std::string& unit) { Load(Kind::Interstitial, unit); }
bool MaxSdk::IsInterstitialReady(const std::string& unit) { return Ready(Kind::Interstitial, unit); }
void MaxSdk::ShowInterstitial(const std::string& unit, const std::string& placement, const std::string&) {
  Show(Kind::Interstitial, unit, placement);
}
void MaxSdk::LoadRewardedAd(const std::string& unit) { Load(Kind::Rewarded, unit); }
bool MaxSdk::IsRewardedAdReady(const std::string& unit) { return Ready(Kind::Rewarded, unit); }
void MaxSdk::ShowRewardedAd(const std::string& unit, const std::string& placement, const std::string&) {
  Show(Kind::Rewarded, unit, placement);
}
void MaxSdk::LoadAppOpenAd(const std::string& unit) { Load(Kind::AppOpen, unit); }
bool MaxSdk::IsAppOpenAdReady(const std::string& unit) { return Ready(Kind::AppOpen, unit); }
void MaxSdk::ShowAppOpenAd(const std::string& unit, const std::string& placement, const std::string&) {
  Show(Kind::AppOpen, unit, placement);
}

void MaxSdk::CreateBanner(const std::string& unit, AdViewConfiguration configuration) { Create(false, unit, configuration); }
void MaxSdk::ShowBanner(const std::string& unit) { ShowView(false, unit); }
void MaxSdk::HideBanner(const std::string& unit) { HideView(false, unit); }
void MaxSdk::DestroyBanner(const std::string& unit) { DestroyView(false, unit); }
void MaxSdk::StopBannerAutoRefresh(const std::string& unit) {
  if (AdView* v = ViewOf(false, unit)) v->autoRefresh = false;
}
void MaxSdk::SetBannerWidth(const std::string& unit, float width) {
  AdView* v = ViewOf(false, unit);
  if (!v || width <= 0) return;
  // Kept even when nothing is placed yet; Place reads it later.
  v->width = width;
  // A banner on screen is laid out again at its new width.
  if (v->screen != 0) {
    Core().RemoveBanner(v->screen);
    // Without the zero, Place would try to make the removed banner visible instead of placing a
    // new one. A hidden banner is only removed here and returns at the new width on the next
    // ShowBanner.
    v->screen = 0;
    Place(TheClient(), false, unit, *v);
  }
}

void MaxSdk::CreateMRec(const std::string& unit, AdViewConfiguration configuration) { Create(true, unit, configuration); }
void MaxSdk::ShowMRec(const std::string& unit) { ShowView(true, unit); }
void MaxSdk::HideMRec(const std::string& unit) { HideView(true, unit); }
void MaxSdk::DestroyMRec(const std::string& unit) { DestroyView(true, unit); }
void MaxSdk::StopMRecAutoRefresh(const std::string& unit) {
  if (AdView* v = ViewOf(true, unit)) v->autoRefresh = false;
}

void MaxSdk::ShowMediationDebugger() { ++TheClient().debuggerShown; }
int MaxSdk::mediationDebuggerShown() { return TheClient().debuggerShown; }

}  // namespace sdk::max
