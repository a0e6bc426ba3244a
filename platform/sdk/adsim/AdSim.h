#pragma once
// The shared core of the simulated advertising networks (AdMob, MAX, LevelPlay). The vendor-shaped
// packages beside it translate their calls into this core and its events into their own callbacks.
//
// System side (used by the vendor packages, on the main thread):
// - Load(network, format, unit, done): a fill or a no-fill after a latency, as the behaviour profile or
//   the test's script decides;
// - Show(advert, sink): opened, impression, paid, then (once the person answers) reward and closed; or a
//   show failure. A banner is placed on screen with PlaceBanner and paid per impression.
// Every completion and event reaches the vendor package, and so the game, on the engine's main thread
// through its main-thread queue, never inside the call that caused it, and in the order the vendor
// documents (reward before closed).
//
// World side (tests, the autoplay player, the browser view; safe from any thread): what is on screen,
// and the person's answer to it: Watch to the end, Close (when a close is offered), Click. While an
// advert is on screen it registers a screen cover (platform/ui/Pointer.h): buttons under it cannot be
// pressed, and a press on it is a click.
//
// Behaviour profile: one JSON file (assets/ads/networks.json; `game --networks FILE` for another):
//   { "country": "US",
//     "networks": { "admob": { "interstitial": {
//        "fillRate": 1, "latency": {"min": 0.3, "max": 1.5}, "showFailureRate": 0,
//        "revenue": {"min": 0.002, "max": 0.008, "currency": "USD", "precision": "estimated"},
//        "expiry": 3600, "duration": 5, "closeAfter": 5,
//        "countries": {"DE": {"fillRate": 0.8, "revenueScale": 1.4}} } } } }
// Networks: "admob", "max", "levelplay"; formats: "interstitial", "rewarded", "rewarded_interstitial",
// "app_open", "banner", "mrec". A missing network or format keeps the built-in entry, which fills every
// load (so the default run shows real adverts); a missing field keeps the built-in value.
//
// Scripted mode (tests): SetScripted(true). Each load then takes the next decision queued for its network
// and format (ScriptLoad), or stays pending until the test answers it (AnswerLoad); each show takes the
// next queued show decision (ScriptShow), or opens normally.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Texture.h"

namespace eng { class Engine; }

namespace sdk::adsim {

enum class Network { AdMob, Max, LevelPlay };
enum class Format { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner, MRec };
constexpr int kNetworks = 3;
constexpr int kFormats = 6;
const char* NetworkName(Network n);  // "admob", "max", "levelplay"
const char* FormatName(Format f);    // "interstitial", ..., "mrec"
bool ParseNetwork(const std::string& name, Network& out);
bool ParseFormat(const std::string& name, Format& out);
bool IsFullScreen(Format f);

struct Range {
  double min = 0;
  double max = 0;
};

struct CountryProfile {
  std::optional<double> fillRate;
  double revenueScale = 1;
};

struct FormatProfile {
  double fillRate = 1;
  Range latency{0.2, 1.0};         // real seconds from load to its answer
  double showFailureRate = 0;
  Range revenue{0.001, 0.01};      // per impression, in `currency`
  std::string currency = "USD";
  std::string precision = "estimated";
  double expiry = 3600;            // real seconds a loaded advert stays showable
  double duration = 5;             // real seconds a full-screen advert plays
  double closeAfter = 5;           // real seconds until a close is offered
  std::map<std::string, CountryProfile> countries;
};

struct Profile {
  std::string country = "US";
  FormatProfile formats[kNetworks][kFormats];

  Profile();  // the built-in profile
  // Every network answers every load with a no-fill (scenarios that do not play adverts).
  static Profile NoFill();
  const FormatProfile& For(Network n, Format f) const {
    return formats[static_cast<int>(n)][static_cast<int>(f)];
  }
  // Reads a profile document over the built-in one. False, with the reason naming the field, and `out`
  // untouched when the document is malformed or a value is out of range.
  static bool Parse(const std::string& json, Profile& out, std::string& error);
  static bool Load(const std::string& path, Profile& out, std::string& error);
};

// A loaded advert (what the vendor's handle stands for).
struct Advert {
  uint64_t id = 0;
  Network network = Network::AdMob;
  Format format = Format::Interstitial;
  std::string unit;
  std::string adSource;   // the mediated network that filled it
  double loadedAt = 0;    // engine real time
  double expiresAt = 0;
  double revenue = 0;     // per impression, in `currency`
  std::string currency = "USD";
  std::string precision = "estimated";
  bool shown = false;     // a full-screen advert shows once
  bool destroyed = false;
};
using AdvertPtr = std::shared_ptr<Advert>;

struct LoadResult {
  AdvertPtr advert;  // null on a no-fill
  int code = 0;
  std::string message;
};

struct LoadDecision {
  bool fill = true;
  double latency = 0;                   // real seconds
  int code = 3;
  std::string message = "No fill.";
  std::optional<double> revenue;        // per impression of the advert it fills
};

struct ShowDecision {
  bool fail = false;
  int code = 1;
  std::string message = "The ad failed to show.";
};

struct ShowEvent {
  enum class Kind { Opened, Impression, Paid, Clicked, Reward, Closed, Failed };
  Kind kind = Kind::Opened;
  double revenue = 0;
  int code = 0;
  std::string message;
};
using ShowSink = std::function<void(const ShowEvent&)>;
using LoadDone = std::function<void(const LoadResult&)>;

// Screen pixels, origin at the bottom-left corner, y up (as the UI pointer path measures).
using Rect = eng::Rect;

// Where a banner sits. `anchor` is one of "top", "bottom", "top-left", "top-right", "bottom-left",
// "bottom-right", "center", "center-left", "center-right"; sizes are in density-independent points.
struct BannerPlacement {
  std::string anchor = "bottom";
  int width = 320;
  int height = 50;
  bool collapsible = false;
};

struct ScreenAdvert {
  uint64_t id = 0;  // the screen entry, used by Watch / Close / Click
  Network network = Network::AdMob;
  Format format = Format::Interstitial;
  std::string unit;
  bool fullScreen = true;
  std::string anchor;  // banners
  int width = 0, height = 0;  // banners, points
  bool collapsible = false;
  Rect rect;                  // what it covers
  double shownAt = 0;
  double duration = 0;
  bool closeOffered = false;
  bool watching = false;
  bool pausesGame = false;
};

struct FormatStats {
  int requests = 0, fills = 0, noFills = 0, shows = 0, showFailures = 0, impressions = 0, clicks = 0, rewards = 0;
  double revenue = 0;  // sum over impressions, in the profile's currency
};

struct RequestRecord {
  enum class Outcome { Pending, Filled, NoFill };
  uint64_t id = 0;
  Network network = Network::AdMob;
  Format format = Format::Interstitial;
  std::string unit;
  double askedAt = 0;
  double answeredAt = 0;
  Outcome outcome = Outcome::Pending;
  uint64_t advert = 0;
  std::string message;
};
const char* OutcomeName(RequestRecord::Outcome o);

class AdSim {
 public:
  AdSim();
  ~AdSim();
  AdSim(const AdSim&) = delete;
  AdSim& operator=(const AdSim&) = delete;

  // The core of the current engine (made on first use).
  static AdSim& Get();
  static AdSim& Of(eng::Engine& engine);

  void SetProfile(Profile profile);
  Profile profile() const;
  void Seed(uint64_t seed);

  // ---- system side (main thread) ----
  // Returns the request id.
  uint64_t Load(Network network, Format format, const std::string& unit, LoadDone done);
  // Shows and expired-check: false when destroyed, already shown (full screen) or expired.
  bool CanShow(const Advert& advert) const;
  // Shows a full-screen advert. A decision to fail, or an advert that cannot show, sends Failed.
  void Show(const AdvertPtr& advert, ShowSink sink, bool pausesGame = false);
  // Puts a loaded banner on screen (impression and paid follow); returns its screen id. A banner that is
  // already placed is shown again under the same id without a new impression.
  uint64_t PlaceBanner(const AdvertPtr& advert, const BannerPlacement& placement, ShowSink sink);
  void SetBannerVisible(uint64_t screenId, bool visible);
  void RemoveBanner(uint64_t screenId);
  // Runs `fn` on the main thread at the start of the next frame (vendor callbacks that are not events).
  void Post(std::function<void()> fn);

  // ---- scripted mode ----
  void SetScripted(bool on);
  bool scripted() const;
  void ScriptLoad(Network network, Format format, LoadDecision decision);
  void ScriptShow(Network network, Format format, ShowDecision decision);
  std::vector<RequestRecord> pendingLoads() const;
  // Answers a pending load; false (with the reason) when there is no such pending load.
  bool AnswerLoad(uint64_t requestId, const LoadDecision& decision, std::string* error = nullptr);

  // ---- world side (any thread) ----
  std::vector<ScreenAdvert> onScreen() const;
  // The person watches the full-screen advert to its end (it ends after its duration; at once when
  // that has passed): a rewarded one rewards, then it closes.
  bool Watch(uint64_t screenId, std::string* error = nullptr);
  // The person closes it; only once a close is offered. A rewarded advert closed early gives no reward.
  bool Close(uint64_t screenId, std::string* error = nullptr);
  bool Click(uint64_t screenId, std::string* error = nullptr);
  // True while a full-screen advert covers the game.
  bool FullScreenShowing() const;

  // The device's local clock in seconds since the epoch: the system clock when the core was made (or a
  // pinned start) plus the engine's real time plus what the world side moved it by.
  double LocalNow() const;
  void SetLocalClockStart(double epochSeconds);
  void AdvanceLocalClock(double seconds);

  FormatStats stats(Network network, Format format) const;
  // The most recent load requests (bounded), oldest first.
  std::vector<RequestRecord> requests() const;
  static constexpr size_t kKeptRequests = 4096;

  struct State;

 private:
  std::shared_ptr<State> state_;
  int tickHook_ = 0;
};

}  // namespace sdk::adsim
