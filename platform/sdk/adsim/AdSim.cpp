/*
 * Plays both the servers and the screen of three advertising networks. A load becomes a pending
 * entry whose decision comes from a script or the profile; the end-of-frame tick turns due entries
 * into adverts or errors. A show adds a screen entry, which ends when the tick finds it watched
 * through or the world side closes it. Results and events are posted to the engine's main-thread
 * queue, so callbacks run without the lock and may call back in. One mutex guards the pending
 * loads, screen entries, scripts and counts; screen covers are changed after it is released.
 */
#include "platform/sdk/adsim/AdSim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/io/File.h"
#include "platform/ui/Pointer.h"

namespace sdk::adsim {

namespace {

// Indexed by the enum's value, so the order must follow the enum. The same names are the keys in a
// profile's JSON.
constexpr const char* kNetworkNames[kNetworks] = {"admob", "max", "levelplay"};
constexpr const char* kFormatNames[kFormats] = {"interstitial", "rewarded", "rewarded_interstitial",
                                                "app_open", "banner", "mrec"};
// The mediated source a simulated network reports for the adverts it fills itself.
constexpr const char* kAdSources[kNetworks] = {"AdMob Network", "AppLovin", "ironSource"};

bool Rewards(Format f) { return f == Format::Rewarded || f == Format::RewardedInterstitial; }

}  // namespace

const char* NetworkName(Network n) { return kNetworkNames[static_cast<int>(n)]; }
const char* FormatName(Format f) { return kFormatNames[static_cast<int>(f)]; }

// The match is exact, including case; an unknown name leaves out untouched.
bool ParseNetwork(const std::string& name, Network& out) {
  for (int i = 0; i < kNetworks; ++i)
    if (name == kNetworkNames[i]) {
      out = static_cast<Network>(i);
      return true;
    }
  return false;
}

bool ParseFormat(const std::string& name, Format& out) {
  for (int i = 0; i < kFormats; ++i)
    if (name == kFormatNames[i]) {
      out = static_cast<Format>(i);
      return true;
    }
  return false;
}

bool IsFullScreen(Format f) { return f != Format::Banner && f != Format::MRec; }

const char* OutcomeName(RequestRecord::Outcome o) {
  switch (o) {
    case RequestRecord::Outcome::Pending: return "pending";
    case RequestRecord::Outcome::Filled: return "filled";
    case RequestRecord::Outcome::NoFill: return "no-fill";
  }
  return "?";
}

// ---- profile ------------------------------------------------------------------------------------------

Profile::Profile() {
  // The three networks start with the same figures, so a profile text has to name only what
  // differs.
  for (int n = 0; n < kNetworks; ++n)
    for (int f = 0; f < kFormats; ++f) {
      FormatProfile& p = formats[n][f];
      switch (static_cast<Format>(f)) {
        case Format::Interstitial: p.revenue = {0.002, 0.012}; p.duration = 5; p.closeAfter = 5; break;
        case Format::Rewarded: p.revenue = {0.006, 0.03}; p.duration = 15; p.closeAfter = 5; break;
        case Format::RewardedInterstitial: p.revenue = {0.005, 0.025}; p.duration = 15; p.closeAfter = 5; break;
        // Expires 4 * 3600 = 14400 seconds after loading. With closeAfter at 0, the close is
        // offered as soon as the advert opens.
        case Format::AppOpen: p.revenue = {0.002, 0.01}; p.duration = 5; p.closeAfter = 0; p.expiry = 4 * 3600; break;
        case Format::Banner: p.revenue = {0.0002, 0.001}; p.duration = 0; p.closeAfter = 0; break;
        case Format::MRec: p.revenue = {0.0005, 0.002}; p.duration = 0; p.closeAfter = 0; break;
      }
    }
}

Profile Profile::NoFill() {
  Profile p;
  for (auto& network : p.formats)
    for (auto& format : network) format.fillRate = 0;
  return p;
}

namespace {

using nlohmann::json;

// Each failed check writes the field's path and the reason, then returns false, so parsing stops
// at the first bad field. A fill rate of 2 gives: networks.max.rewarded.fillRate: out of range (0
// to 1).
struct Reader {
  std::string& error;

  bool Fail(const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
  }
  bool Number(const json& j, const std::string& where, double lo, double hi, double& out) {
    if (!j.is_number()) return Fail(where, "expected a number");
    double v = j.get<double>();
    // NaN passes both comparisons as false, so the finite test is what catches it.
    if (!std::isfinite(v) || v < lo || v > hi) {
      std::ostringstream s;
      s << "out of range (" << lo << " to " << hi << ")";
      return Fail(where, s.str());
    }
    out = v;
    return true;
  }
  bool Text(const json& j, const std::string& where, std::string& out) {
    if (!j.is_string()) return Fail(where, "expected a text");
    out = j.get<std::string>();
    return true;
  }
  bool RangeOf(const json& j, const std::string& where, double hi, Range& out) {
    if (!j.is_object()) return Fail(where, "expected {\"min\": .., \"max\": ..}");
    // Starts from the current range, so a bound that is not given keeps its value. The bounds are
    // compared after both are read: a min of 0.02 alone fails for a default interstitial, whose
    // max stays 0.012.
    Range r = out;
    for (auto& [k, v] : j.items()) {
      if (k == "min") { if (!Number(v, where + ".min", 0, hi, r.min)) return false; }
      else if (k == "max") { if (!Number(v, where + ".max", 0, hi, r.max)) return false; }
      else if (k != "currency" && k != "precision") return Fail(where + "." + k, "unknown field");
    }
    if (r.max < r.min) return Fail(where, "max is below min");
    out = r;
    return true;
  }
  bool Format(const json& j, const std::string& where, FormatProfile& p) {
    if (!j.is_object()) return Fail(where, "expected an object");
    for (auto& [k, v] : j.items()) {
      std::string at = where + "." + k;
      bool ok = true;
      if (k == "fillRate") ok = Number(v, at, 0, 1, p.fillRate);
      else if (k == "latency") ok = RangeOf(v, at, 3600, p.latency);
      else if (k == "showFailureRate") ok = Number(v, at, 0, 1, p.showFailureRate);
      else if (k == "revenue") {
        // RangeOf lets the currency and precision fields pass unread; they are taken from the same
        // object here.
        ok = RangeOf(v, at, 1000, p.revenue);
        if (ok && v.contains("currency")) ok = Text(v["currency"], at + ".currency", p.currency);
        if (ok && v.contains("precision")) ok = Text(v["precision"], at + ".precision", p.precision);
      } else if (k == "expiry") ok = Number(v, at, 0, 1e7, p.expiry);
      else if (k == "duration") ok = Number(v, at, 0, 3600, p.duration);
      else if (k == "closeAfter") ok = Number(v, at, 0, 3600, p.closeAfter);
      else if (k == "countries") {
        if (!v.is_object()) return Fail(at, "expected an object of country codes");
        for (auto& [code, c] : v.items()) {
          std::string cat = at + "." + code;
          if (!c.is_object()) return Fail(cat, "expected an object");
          // A fill rate that is not given stays unset, and Load then uses the format's own rate.
          // The revenue scale multiplies the drawn revenue.
          CountryProfile cp;
          for (auto& [ck, cv] : c.items()) {
            double d = 0;
            if (ck == "fillRate") { if (!Number(cv, cat + ".fillRate", 0, 1, d)) return false; cp.fillRate = d; }
            else if (ck == "revenueScale") { if (!Number(cv, cat + ".revenueScale", 0, 1000, cp.revenueScale)) return false; }
            else return Fail(cat + "." + ck, "unknown field");
          }
          p.countries[code] = cp;
        }
      } else return Fail(at, "unknown field");
      if (!ok) return false;
    }
    return true;
  }
};

}  // namespace

bool Profile::Parse(const std::string& text, Profile& out, std::string& error) {
  // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error = "expected an object at the top";
    return false;
  }
  // Reads into a fresh profile holding the defaults. The caller's profile is replaced only once
  // the whole text has passed, so a failed parse leaves it as it was.
  Profile p;
  Reader r{error};
  for (auto& [k, v] : doc.items()) {
    if (k == "country") {
      if (!r.Text(v, "country", p.country)) return false;
    } else if (k == "networks") {
      if (!v.is_object()) return r.Fail("networks", "expected an object");
      for (auto& [nk, nv] : v.items()) {
        Network n;
        if (!ParseNetwork(nk, n)) return r.Fail("networks." + nk, "unknown network (admob, max, levelplay)");
        if (!nv.is_object()) return r.Fail("networks." + nk, "expected an object");
        for (auto& [fk, fv] : nv.items()) {
          sdk::adsim::Format f;
          std::string at = "networks." + nk + "." + fk;
          if (!ParseFormat(fk, f)) return r.Fail(at, "unknown format");
          if (!r.Format(fv, at, p.formats[static_cast<int>(n)][static_cast<int>(f)])) return false;
        }
      }
    } else {
      return r.Fail(k, "unknown field");
    }
  }
  out = std::move(p);
  return true;
}

bool Profile::Load(const std::string& path, Profile& out, std::string& error) {
  std::string text, why;
  if (!io::ReadFile(path, text, why)) {
    error = "'" + path + "': " + why;
    return false;
  }
  if (!Parse(text, out, why)) {
    error = "'" + path + "': " + why;
    return false;
  }
  return true;
}

// ---- state --------------------------------------------------------------------------------------------

struct AdSim::State {
  struct PendingLoad {
    RequestRecord record;
    LoadDone done;
    // Empty while the load waits for ScriptLoad or AnswerLoad; the tick passes over it until then.
    std::optional<LoadDecision> decision;
    double dueAt = -1;  // set when the decision is known
  };
  struct Showing {
    ScreenAdvert screen;
    AdvertPtr advert;
    ShowSink sink;
    float savedTimeScale = 1;
    double closeAfter = 0;
    // A hidden banner keeps its entry and id, but is not listed as on screen and takes no clicks.
    bool visible = true;
    bool ending = false;  // closed or finished; its events are on their way
  };

  mutable std::mutex mutex;
  eng::Engine* engine = nullptr;
  eng::MainThreadQueuePtr queue;
  // Queued calls hold a weak reference to this token. Once the state is gone they do nothing,
  // which is why they may capture a raw state pointer.
  std::shared_ptr<char> alive = std::make_shared<char>();
  AdSim* owner = nullptr;

  Profile profile;
  // The fixed seed makes runs draw the same sequence until Seed is called.
  std::mt19937_64 rng{1};
  double clockStart = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  double clockOffset = 0;
  uint64_t nextId = 1;
  bool scripted = false;
  // Queued decisions are used first in, first out, and come before the profile even when scripted
  // mode is off. Scripted mode stops the profile from deciding once a queue is empty.
  std::deque<LoadDecision> loadScript[kNetworks][kFormats];
  std::deque<ShowDecision> showScript[kNetworks][kFormats];
  std::vector<PendingLoad> pending;
  std::vector<Showing> screens;
  FormatStats stats[kNetworks][kFormats];
  std::deque<RequestRecord> records;

  FormatStats& StatsOf(Network n, Format f) { return stats[static_cast<int>(n)][static_cast<int>(f)]; }

  // A range of one point returns it without a draw, so it does not advance the random sequence.
  double Uniform(Range r) {
    if (r.max <= r.min) return r.min;
    return std::uniform_real_distribution<double>(r.min, r.max)(rng);
  }
  // Rates of 0 and 1 are exact and draw nothing. Changing a rate from 1 to 0.99 therefore also
  // shifts the draws that follow it.
  bool Chance(double p) { return p >= 1 || (p > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < p); }

  const FormatProfile& ProfileOf(Network n, Format f) const { return profile.For(n, f); }
  const CountryProfile* Country(const FormatProfile& p) const {
    auto it = p.countries.find(profile.country);
    return it == p.countries.end() ? nullptr : &it->second;
  }

  // Thread-safe: the queue takes its own lock.
  void PostLocked(std::function<void()> fn) {
    queue->Post([alive = std::weak_ptr<char>(alive), fn = std::move(fn)] {
      if (alive.lock()) fn();
    });
  }

  // Searches from the newest record. If the record has already been dropped from the kept history,
  // nothing is changed.
  void UpdateRecord(const RequestRecord& r) {
    for (auto it = records.rbegin(); it != records.rend(); ++it)
      if (it->id == r.id) {
        *it = r;
        return;
      }
  }

  // The pointer goes stale when an entry is added or erased, so use it only while holding the
  // lock.
  Showing* Find(uint64_t id) {
    for (auto& s : screens)
      if (s.screen.id == id) return &s;
    return nullptr;
  }

  std::map<uint64_t, int> covers;  // screen entry -> its cover

  // Main thread: the advert takes its place on screen; a press on it is a click.
  void Cover(const ScreenAdvert& a) {
    if (covers.count(a.id)) return;
    static constexpr const char* kNetworks[] = {"AdMob", "MAX", "LevelPlay"};
    // Underscores in the format name become spaces, giving for example MAX rewarded interstitial.
    std::string name = std::string(kNetworks[static_cast<int>(a.network)]) + " " + FormatName(a.format);
    for (char& c : name) if (c == '_') c = ' ';
    eng::ScreenCover cover{name, a.fullScreen, a.rect, 0, [sim = owner, id = a.id](eng::Vec2) { sim->Click(id); }};
    covers[a.id] = eng::ScreenCovers::Of(*engine).Add(std::move(cover));
  }
  void Uncover(uint64_t id) {
    auto it = covers.find(id);
    if (it == covers.end()) return;
    eng::ScreenCovers::Of(*engine).Remove(it->second);
    covers.erase(it);
  }
  // Main thread: the screen effects of an advert leaving it.
  void Leave(const Showing& s) {
    Uncover(s.screen.id);
    // Puts back the scale saved at the show, overwriting any value the game set while the advert
    // was up.
    if (s.screen.pausesGame) eng::Time::SetTimeScale(s.savedTimeScale);
  }

  Rect RectFor(const BannerPlacement& p) const {
    eng::Device& d = eng::Device::Of(*engine);
    float sw = static_cast<float>(d.screenWidth()), sh = static_cast<float>(d.screenHeight());
    // Sizes are given for 160 dpi. At 320 dpi the scale is 2, so a 320 by 50 banner covers 640 by
    // 100 pixels, and on a screen 1080 wide a centred one starts at x = (1080 - 640) / 2 = 220.
    float scale = d.dpi() > 0 ? d.dpi() / 160.0f : 1.0f;
    float w = std::min(sw, p.width * scale), h = std::min(sh, p.height * scale);
    const std::string& a = p.anchor;
    // The origin is at the bottom, so y = 0 is the lower edge. An anchor with no known prefix or
    // suffix lands at the bottom centre.
    float x = (sw - w) / 2, y = 0;
    if (a.rfind("top", 0) == 0) y = sh - h;
    else if (a.rfind("center", 0) == 0) y = (sh - h) / 2;
    if (a.size() >= 4 && a.compare(a.size() - 4, 4, "left") == 0) x = 0;
    else if (a.size() >= 5 && a.compare(a.size() - 5, 5, "right") == 0) x = sw - w;
    return {x, y, w, h};
  }
};

// Finishes the show of `s`: a watched rewarded advert rewards first; then it closes.
static void EndShowLocked(AdSim::State& st, AdSim::State::Showing& s, bool rewarded) {
  // Marked at once so that the tick, Close, Watch and Click pass over this entry; otherwise a
  // second end could be queued. The entry itself stays until the posted call runs, and still
  // blocks another full-screen show.
  s.ending = true;
  uint64_t id = s.screen.id;
  if (rewarded) st.StatsOf(s.screen.network, s.screen.format).rewards++;
  AdSim::State* state = &st;
  st.PostLocked([state, id, rewarded] {
    AdSim::State::Showing done;
    {
      std::lock_guard lock(state->mutex);
      auto it = std::find_if(state->screens.begin(), state->screens.end(),
                             [id](const AdSim::State::Showing& x) { return x.screen.id == id; });
      if (it == state->screens.end()) return;
      // Moved out and erased under the lock, while the sink is called after it is released. A sink
      // may start a load or a show, and both take this same mutex, which cannot be locked twice by
      // one thread.
      done = std::move(*it);
      state->screens.erase(it);
    }
    // The time scale is restored and the entry gone before the sink hears of it, so a handler for
    // Closed can show the next advert straight away.
    state->Leave(done);
    if (rewarded) done.sink({ShowEvent::Kind::Reward, 0, 0, ""});
    done.sink({ShowEvent::Kind::Closed, 0, 0, ""});
  });
}

// Answers the loads that are due, then moves the full-screen shows along. Callbacks are collected
// under the lock and posted after it.
static void Tick(AdSim::State& st) {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(st.mutex);
    double now = st.engine->time().unscaledTime;
    for (size_t i = 0; i < st.pending.size();) {
      auto& p = st.pending[i];
      if (!p.decision) { ++i; continue; }
      // Latency counts from the first tick that sees the decision, not from the request. A
      // decision with latency 0.5 first seen at 12.0 is due at 12.5, however long the load had
      // been waiting.
      if (p.dueAt < 0) p.dueAt = now + p.decision->latency;
      if (p.dueAt > now) { ++i; continue; }
      const LoadDecision& d = *p.decision;
      const FormatProfile& fp = st.ProfileOf(p.record.network, p.record.format);
      LoadResult result;
      FormatStats& stats = st.StatsOf(p.record.network, p.record.format);
      p.record.answeredAt = now;
      if (d.fill) {
        auto ad = std::make_shared<Advert>();
        ad->id = st.nextId++;
        ad->network = p.record.network;
        ad->format = p.record.format;
        ad->unit = p.record.unit;
        ad->adSource = kAdSources[static_cast<int>(ad->network)];
        ad->loadedAt = now;
        ad->expiresAt = now + fp.expiry;
        const CountryProfile* c = st.Country(fp);
        // A scripted revenue is used as it stands. Otherwise the country's scale applies to the
        // draw: 0.01 drawn with a scale of 0.5 gives 0.005.
        ad->revenue = d.revenue ? *d.revenue : st.Uniform(fp.revenue) * (c ? c->revenueScale : 1.0);
        ad->currency = fp.currency;
        ad->precision = fp.precision;
        result.advert = ad;
        p.record.outcome = RequestRecord::Outcome::Filled;
        p.record.advert = ad->id;
        stats.fills++;
      } else {
        result.code = d.code;
        result.message = d.message;
        p.record.outcome = RequestRecord::Outcome::NoFill;
        p.record.message = d.message;
        stats.noFills++;
      }
      st.UpdateRecord(p.record);
      // The advert pointer is still null when there was no fill, so the callback tells the two
      // cases apart by it.
      calls.push_back([done = std::move(p.done), result = std::move(result)] {
        if (done) done(result);
      });
      // The next entry slides into this slot, so the index is not advanced. The erase comes last
      // because p and d both refer into the erased entry.
      st.pending.erase(st.pending.begin() + static_cast<long>(i));
    }
    for (auto& s : st.screens) {
      if (!s.screen.fullScreen || s.ending) continue;
      double elapsed = now - s.screen.shownAt;
      // With the default rewarded figures, the close is offered after 5 seconds and a watched
      // advert ends with its reward after 15. An advert that nobody watches stays up past its
      // duration until it is closed.
      s.screen.closeOffered = elapsed >= s.closeAfter;
      if (s.screen.watching && elapsed >= s.screen.duration) EndShowLocked(st, s, Rewards(s.screen.format));
    }
  }
  // Posted, so they run on the main thread at the start of the next frame, like every other event.
  for (auto& c : calls) st.PostLocked(std::move(c));
}

// ---- AdSim --------------------------------------------------------------------------------------------

AdSim::AdSim() : state_(std::make_shared<State>()) {
  eng::Engine& e = eng::Engine::Current();
  state_->engine = &e;
  state_->queue = e.mainThread();
  state_->owner = this;
  // The hook lives as long as the simulation (a service of the engine, gone before it).
  tickHook_ = e.AddFrameHook(eng::FramePhase::EndOfFrame, [st = state_.get()] { Tick(*st); });
}

// The hook holds a raw pointer to the state, so it must be removed before the state is freed.
AdSim::~AdSim() { state_->engine->RemoveFrameHook(tickHook_); }

AdSim& AdSim::Get() { return eng::Engine::Current().EnsureService<AdSim>(); }

AdSim& AdSim::Of(eng::Engine& engine) {
  // The constructor takes the current engine, so the given one has to be current in case the
  // service is created here.
  eng::Engine::Scope scope(engine);
  return engine.EnsureService<AdSim>();
}

void AdSim::SetProfile(Profile profile) {
  std::lock_guard lock(state_->mutex);
  state_->profile = std::move(profile);
}

Profile AdSim::profile() const {
  std::lock_guard lock(state_->mutex);
  return state_->profile;
}

void AdSim::Seed(uint64_t seed) {
  std::lock_guard lock(state_->mutex);
  state_->rng.seed(seed);
}

void AdSim::Post(std::function<void()> fn) {
  std::lock_guard lock(state_->mutex);
  state_->PostLocked(std::move(fn));
}

uint64_t AdSim::Load(Network network, Format format, const std::string& unit, LoadDone done) {
  State& st = *state_;
  std::lock_guard lock(st.mutex);
  State::PendingLoad p;
  // Requests, adverts and screen entries take their ids from one counter, so an id names just one
  // of them.
  p.record.id = st.nextId++;
  p.record.network = network;
  p.record.format = format;
  p.record.unit = unit;
  p.record.askedAt = st.engine->time().unscaledTime;
  p.done = std::move(done);
  st.StatsOf(network, format).requests++;
  auto& script = st.loadScript[static_cast<int>(network)][static_cast<int>(format)];
  // A queued decision comes first, then the profile. In scripted mode with an empty queue the load
  // stays without a decision and waits to be answered.
  if (!script.empty()) {
    p.decision = script.front();
    script.pop_front();
  } else if (!st.scripted) {
    // Fill and latency are settled now, so later profile or network changes do not alter them.
    // Revenue, currency and expiry are read from the profile in force when the tick delivers the
    // answer.
    const FormatProfile& fp = st.ProfileOf(network, format);
    const CountryProfile* c = st.Country(fp);
    LoadDecision d;
    // A phone without a network gets no advert, whatever the profile's fill rate.
    const bool offline = eng::Device::Of(*st.engine).internetReachability() == eng::NetworkReachability::NotReachable;
    // An empty unit or a missing network ends the test before the draw. A country's own fill rate
    // replaces the format's, even when it is 0.
    d.fill = !unit.empty() && !offline && st.Chance(c && c->fillRate ? *c->fillRate : fp.fillRate);
    if (unit.empty()) {
      d.code = 1;
      d.message = "Invalid request: the ad unit ID is empty.";
    } else if (offline) {
      d.code = 2;
      d.message = "Network error: the device is offline.";
    }
    d.latency = st.Uniform(fp.latency);
    p.decision = d;
  }
  st.records.push_back(p.record);
  // Dropping the oldest record does not lose its load, since the pending entry holds its own copy.
  if (st.records.size() > kKeptRequests) st.records.pop_front();
  uint64_t id = p.record.id;
  st.pending.push_back(std::move(p));
  return id;
}

// A full-screen advert is spent after one show, while a banner may be placed again. Expiry counts
// from the exact moment of expiresAt, as in Show. Another advert on screen is not considered, so
// Show can still fail with code 5 after this returns true.
bool AdSim::CanShow(const Advert& advert) const {
  return !advert.destroyed && !(advert.shown && IsFullScreen(advert.format)) &&
         state_->engine->time().unscaledTime < advert.expiresAt;
}

void AdSim::Show(const AdvertPtr& advert, ShowSink sink, bool pausesGame) {
  State& st = *state_;
  if (!advert) return;
  std::unique_lock lock(st.mutex);
  auto& script = st.showScript[static_cast<int>(advert->network)][static_cast<int>(advert->format)];
  const FormatProfile& fp = st.ProfileOf(advert->network, advert->format);
  std::optional<ShowDecision> decision;
  // The scripted decision is used up even if the show then fails for another reason, such as
  // expiry.
  if (!script.empty()) {
    decision = script.front();
    script.pop_front();
  }
  FormatStats& stats = st.StatsOf(advert->network, advert->format);
  stats.shows++;
  ShowDecision fail;
  bool fails = false;
  // The first reason that applies is reported: a shown advert that has also expired gives code 3,
  // not 4.
  if (advert->destroyed || advert->shown) {
    fails = true;
    fail.code = 3;
    fail.message = "The ad has already been shown or destroyed.";
  } else if (st.engine->time().unscaledTime >= advert->expiresAt) {
    fails = true;
    fail.code = 4;
    fail.message = "The ad has expired.";
  } else if (std::any_of(st.screens.begin(), st.screens.end(),
                         [](const State::Showing& s) { return s.screen.fullScreen; })) {
    fails = true;
    fail.code = 5;
    fail.message = "Another full-screen ad is showing.";
  } else if (decision ? decision->fail : (!st.scripted && st.Chance(fp.showFailureRate))) {
    fails = true;
    // A failure by chance has no scripted decision, so it reports the default code and message.
    if (decision) fail = *decision;
  }
  if (fails) {
    stats.showFailures++;
    st.PostLocked([sink = std::move(sink), fail] { sink({ShowEvent::Kind::Failed, 0, fail.code, fail.message}); });
    return;
  }
  // Set before any event is delivered, so a second Show in the same frame fails.
  advert->shown = true;
  stats.impressions++;
  stats.revenue += advert->revenue;
  State::Showing s;
  s.screen.id = st.nextId++;
  s.screen.network = advert->network;
  s.screen.format = advert->format;
  s.screen.unit = advert->unit;
  s.screen.fullScreen = true;
  eng::Device& d = eng::Device::Of(*st.engine);
  s.screen.rect = {0, 0, static_cast<float>(d.screenWidth()), static_cast<float>(d.screenHeight())};
  s.screen.shownAt = st.engine->time().unscaledTime;
  s.screen.duration = fp.duration;
  s.closeAfter = fp.closeAfter;
  s.screen.closeOffered = fp.closeAfter <= 0;
  s.screen.pausesGame = pausesGame;
  s.advert = advert;
  s.sink = sink;
  // Copied because the entry is moved into the list, while its cover is added after the lock is
  // released.
  ScreenAdvert shown = s.screen;
  double revenue = advert->revenue;
  if (pausesGame) {
    // Read before the scale is set to 0, since Leave restores this value when the advert ends.
    s.savedTimeScale = eng::Time::timeScale();
    eng::Time::SetTimeScale(0);
  }
  st.screens.push_back(std::move(s));
  // One posted call raises the three events, which keeps their order and puts them in the same
  // frame.
  st.PostLocked([sink = std::move(sink), revenue] {
    sink({ShowEvent::Kind::Opened, 0, 0, ""});
    sink({ShowEvent::Kind::Impression, revenue, 0, ""});
    sink({ShowEvent::Kind::Paid, revenue, 0, ""});
  });
  lock.unlock();
  st.Cover(shown);
}

// The advert must not be null. Scripts, expiry and failure rates are not consulted, and each
// placement counts a show, an impression and its revenue, even for an advert placed before.
uint64_t AdSim::PlaceBanner(const AdvertPtr& advert, const BannerPlacement& placement, ShowSink sink) {
  State& st = *state_;
  std::unique_lock lock(st.mutex);
  State::Showing s;
  s.screen.id = st.nextId++;
  s.screen.network = advert->network;
  s.screen.format = advert->format;
  s.screen.unit = advert->unit;
  s.screen.fullScreen = false;
  s.screen.anchor = placement.anchor;
  s.screen.width = placement.width;
  s.screen.height = placement.height;
  s.screen.collapsible = placement.collapsible;
  // Worked out once, from the screen size at this moment.
  s.screen.rect = st.RectFor(placement);
  s.screen.shownAt = st.engine->time().unscaledTime;
  s.advert = advert;
  s.sink = sink;
  FormatStats& stats = st.StatsOf(advert->network, advert->format);
  stats.shows++;
  stats.impressions++;
  stats.revenue += advert->revenue;
  ScreenAdvert placed = s.screen;
  double revenue = advert->revenue;
  st.screens.push_back(std::move(s));
  st.PostLocked([sink = std::move(sink), revenue] {
    sink({ShowEvent::Kind::Impression, revenue, 0, ""});
    sink({ShowEvent::Kind::Paid, revenue, 0, ""});
  });
  lock.unlock();
  st.Cover(placed);
  return placed.id;
}

void AdSim::SetBannerVisible(uint64_t screenId, bool visible) {
  ScreenAdvert screen;
  {
    std::lock_guard lock(state_->mutex);
    State::Showing* s = state_->Find(screenId);
    // Returning when nothing changes keeps one cover for each visible banner. Hiding and showing
    // again raises no event and counts no new impression.
    if (!s || s->screen.fullScreen || s->visible == visible) return;
    s->visible = visible;
    screen = s->screen;
  }
  if (visible) state_->Cover(screen);
  else state_->Uncover(screenId);
}

void AdSim::RemoveBanner(uint64_t screenId) {
  bool wasVisible = false;
  {
    std::lock_guard lock(state_->mutex);
    auto& v = state_->screens;
    auto it = std::find_if(v.begin(), v.end(), [&](const State::Showing& s) { return s.screen.id == screenId; });
    if (it == v.end() || it->screen.fullScreen) return;
    // A hidden banner has already lost its cover, so only a visible one needs uncovering. No
    // Closed event is sent.
    wasVisible = it->visible;
    v.erase(it);
  }
  if (wasVisible) state_->Uncover(screenId);
}

// ---- scripted mode ----------------------------------------------------------------------------------

void AdSim::SetScripted(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->scripted = on;
}

bool AdSim::scripted() const {
  std::lock_guard lock(state_->mutex);
  return state_->scripted;
}

void AdSim::ScriptLoad(Network network, Format format, LoadDecision decision) {
  std::lock_guard lock(state_->mutex);
  State& st = *state_;
  // A load already waiting for its answer takes this one.
  for (auto& p : st.pending)
    if (!p.decision && p.record.network == network && p.record.format == format) {
      // The search runs from the oldest request, so decisions reach waiting loads in the order
      // they were asked.
      p.decision = decision;
      return;
    }
  st.loadScript[static_cast<int>(network)][static_cast<int>(format)].push_back(std::move(decision));
}

void AdSim::ScriptShow(Network network, Format format, ShowDecision decision) {
  std::lock_guard lock(state_->mutex);
  state_->showScript[static_cast<int>(network)][static_cast<int>(format)].push_back(std::move(decision));
}

std::vector<RequestRecord> AdSim::pendingLoads() const {
  std::lock_guard lock(state_->mutex);
  std::vector<RequestRecord> out;
  // Loads that have a decision and are only waiting out their latency are left out.
  for (const auto& p : state_->pending)
    if (!p.decision) out.push_back(p.record);
  return out;
}

bool AdSim::AnswerLoad(uint64_t requestId, const LoadDecision& decision, std::string* error) {
  std::lock_guard lock(state_->mutex);
  for (auto& p : state_->pending)
    if (p.record.id == requestId && !p.decision) {
      // A load takes one answer; a second for the same id is refused. The callback still waits for
      // the decision's latency and a later frame.
      p.decision = decision;
      return true;
    }
  if (error) *error = "no pending load " + std::to_string(requestId);
  return false;
}

// ---- world side -------------------------------------------------------------------------------------

std::vector<ScreenAdvert> AdSim::onScreen() const {
  std::lock_guard lock(state_->mutex);
  std::vector<ScreenAdvert> out;
  for (const auto& s : state_->screens)
    if (s.visible && !s.ending) out.push_back(s.screen);
  return out;
}

bool AdSim::FullScreenShowing() const {
  std::lock_guard lock(state_->mutex);
  // Unlike onScreen, this counts an advert that is ending, because it blocks other full-screen
  // shows until its end is delivered.
  return std::any_of(state_->screens.begin(), state_->screens.end(),
                     [](const State::Showing& s) { return s.screen.fullScreen; });
}

namespace {
AdSim::State::Showing* Answerable(AdSim::State& st, uint64_t id, std::string* error) {
  AdSim::State::Showing* s = st.Find(id);
  // The caller must hold the lock for as long as it uses the returned pointer.
  if (!s || s->ending || !s->visible) {
    if (error) *error = "no advert " + std::to_string(id) + " on screen";
    return nullptr;
  }
  return s;
}
}  // namespace

bool AdSim::Watch(uint64_t screenId, std::string* error) {
  std::lock_guard lock(state_->mutex);
  State::Showing* s = Answerable(*state_, screenId, error);
  if (!s) return false;
  if (!s->screen.fullScreen) {
    if (error) *error = "a banner is not watched to an end";
    return false;
  }
  s->screen.watching = true;  // the frame that reaches its end closes it
  return true;
}

bool AdSim::Close(uint64_t screenId, std::string* error) {
  std::lock_guard lock(state_->mutex);
  State::Showing* s = Answerable(*state_, screenId, error);
  if (!s) return false;
  if (!s->screen.fullScreen) {
    if (error) *error = "a banner has no close";
    return false;
  }
  // The tick refreshes this flag, so a close is accepted only after an end of frame that found the
  // time reached.
  if (!s->screen.closeOffered) {
    if (error) *error = "the advert offers no close yet";
    return false;
  }
  // Closing gives no reward, even when the advert has been up longer than its duration.
  EndShowLocked(*state_, *s, false);
  return true;
}

bool AdSim::Click(uint64_t screenId, std::string* error) {
  std::lock_guard lock(state_->mutex);
  State::Showing* s = Answerable(*state_, screenId, error);
  if (!s) return false;
  // The advert stays up after a click, and repeated clicks are each counted.
  state_->StatsOf(s->screen.network, s->screen.format).clicks++;
  state_->PostLocked([sink = s->sink] { sink({ShowEvent::Kind::Clicked, 0, 0, ""}); });
  return true;
}

double AdSim::LocalNow() const {
  std::lock_guard lock(state_->mutex);
  // A start of 1000 with 20 seconds of engine time and an offset of 3600 gives 4620. Expiry and
  // latency use engine time alone, so moving this clock does not affect them.
  return state_->clockStart + state_->engine->time().unscaledTime + state_->clockOffset;
}

void AdSim::SetLocalClockStart(double epochSeconds) {
  std::lock_guard lock(state_->mutex);
  state_->clockStart = epochSeconds;
}

void AdSim::AdvanceLocalClock(double seconds) {
  std::lock_guard lock(state_->mutex);
  state_->clockOffset += seconds;
}

FormatStats AdSim::stats(Network network, Format format) const {
  std::lock_guard lock(state_->mutex);
  return state_->stats[static_cast<int>(network)][static_cast<int>(format)];
}

std::vector<RequestRecord> AdSim::requests() const {
  std::lock_guard lock(state_->mutex);
  return {state_->records.begin(), state_->records.end()};
}

}  // namespace sdk::adsim
