/*
 * Turns a JSON scenario into typed steps and plays them on one engine, frame by frame on the
 * virtual clock, writing one JSON line per probe and per failed action. Parsing comes first and is
 * strict: Scenario::Parse hands each step to ReadStep, which uses ReadProbe for probes, and the
 * member types checked there are what the running half relies on when it reads an expectation
 * without testing it again. Runner then prepares the engine, starts a scene and takes the steps in
 * order, sending actions through Hands and probes through Evaluate. The name tables serve both
 * halves, for parsing and for reporting. The result of a run is its number of failures.
 */
#include "app/autoplay/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "app/GameApp.h"
#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"
#include "crosspromo/InHouseScreen.h"
#include "platform/net/Http.h"
#include "platform/device/Device.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/io/File.h"
#include "platform/media/Renderer.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/notifications/LocalNotifications.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/WorldInput.h"

namespace autoplay {

namespace {

using Kind = ScenarioStep::Kind;

// A run is played frame by frame on the virtual clock: an hour of it at the shortest frame is 3.6 million
// frames, about the most a run may ask for before it looks hung.
constexpr double kMaxScenarioSeconds = 3600;
// Also keeps a step of 0 out: the runner's waiting loops end when the clock reaches a time, so a
// frame that adds nothing would leave them turning.
constexpr double kMinScenarioFrame = 0.001;
using ProbeKind = ScenarioProbe::Kind;

// Read in both directions: ReadStep looks a name up to get the kind, ActionNameOf goes back from
// kind to name for reports. Kind::Probe has no row because a probe step is recognised by its
// "probe" member, without a "do".
struct ActionName {
  const char* name;
  Kind kind;
};
constexpr ActionName kActions[] = {
    {"wait", Kind::Wait},           {"waitUntil", Kind::WaitUntil},     {"press", Kind::Press},
    {"walkTo", Kind::WalkTo},       {"enter", Kind::Enter},             {"answerPopup", Kind::AnswerPopup},
    {"purchase", Kind::Purchase},   {"background", Kind::Background},   {"foreground", Kind::Foreground},
    {"reachability", Kind::Reachability}, {"device", Kind::Device}, {"inhouse", Kind::InHouse},
    {"installed", Kind::Installed}, {"drag", Kind::Drag},
    {"advert", Kind::Advert},
};

// Describes how a probe is written in JSON. A null subject means the probe takes none; otherwise
// the member is required (a hit given by "point" excepted), and its name is used again as the key
// in the result line.
struct ProbeName {
  const char* name;
  ProbeKind kind;
  const char* subject;  // the member naming what is probed
  const char* index = nullptr;  // an optional number member (the material slot)
};
// A new kind needs more than a row here: the hand-written list in ReadProbe's error text, a type
// check in ReadProbe's switch and a case in Runner::EvaluateKind go with it.
constexpr ProbeName kProbes[] = {
    {"store", ProbeKind::Store, "key"},   {"active", ProbeKind::Active, "path"}, {"shown", ProbeKind::Shown, "path"},
    {"text", ProbeKind::Text, "path"},    {"log", ProbeKind::Log, "contains"},   {"event", ProbeKind::Event, "name"},
    {"scene", ProbeKind::Scene, nullptr}, {"timeScale", ProbeKind::TimeScale, nullptr},
    {"popup", ProbeKind::Popup, nullptr},  {"pressable", ProbeKind::Pressable, "path"},
    {"notifications", ProbeKind::Notifications, nullptr},
    {"material", ProbeKind::Material, "path", "slot"},
    {"inhouse", ProbeKind::InHouse, "slot", nullptr},
    {"opened", ProbeKind::Opened, nullptr, nullptr},
    {"advert", ProbeKind::Advert, nullptr, nullptr},
    {"banner", ProbeKind::Banner, nullptr, nullptr},
    {"adRequests", ProbeKind::AdRequests, "network", nullptr},
    {"dialog", ProbeKind::Dialog, nullptr},
    {"device", ProbeKind::Device, "key"},
    {"notification", ProbeKind::Notification, nullptr, "index"},
    {"position", ProbeKind::Position, "path"},
    {"hit", ProbeKind::Hit, "path"},
};

// What the "device" probe reads.
constexpr const char* kDeviceKeys[] = {"qualityLevel", "targetFrameRate", "resolution"};

// An expectation that is not a value: {"min": a, "max": b} (either may be left out) or {"oneOf": [...]}.
bool IsRangeOrOneOf(const io::Data& e) {
  // An empty object is not a range. It stays a plain object expectation, which for a material or
  // dialog probe matches whatever object is there.
  if (!e.isObject() || e.members().empty()) return false;
  // One foreign member is enough to make the whole object a plain expectation: {"min": 1, "max":
  // 5} is a range, {"min": 1, "color": "#ffffff"} is not.
  for (const auto& [name, value] : e.members())
    if (!((name == "min" || name == "max") && value.isNumber()) && !(name == "oneOf" && value.isArray())) return false;
  // A list and a bound together are not taken as either form, so the object goes on to the type
  // check of its probe kind, where a timeScale probe, for one, refuses it.
  return !(e.Has("oneOf") && (e.Has("min") || e.Has("max")));
}

const char* ActionNameOf(Kind k) {
  for (const auto& a : kActions)
    if (a.kind == k) return a.name;
  // Reached for Kind::Probe, which has no row in the table.
  return "probe";
}
// The reference points into the static table, so a caller may keep it. The first row is the
// fallback for a kind without a row.
const ProbeName& ProbeNameOf(ProbeKind k) {
  for (const auto& p : kProbes)
    if (p.kind == k) return p;
  return kProbes[0];
}

// Reads one step object; the error names the step and the member at fault.
class StepReader {
 public:
  // Keeps references to the step and to the caller's error text, so both must outlive the reader.
  // Nothing is read from the step yet, which lets callers build the reader before checking that
  // the step is an object.
  StepReader(const io::Data& step, size_t index, std::string& error) : step_(step), index_(index), error_(error) {}

  // Returns false in all cases so that a check can end with "return Fail(...)". The index counts
  // from 0 and the message from 1: index 0 is reported as "step 1". A later call overwrites the
  // earlier message.
  bool Fail(const std::string& what) {
    error_ = fmt::format("step {}: {}", index_ + 1, what);
    return false;
  }
  // Every member must be one the step knows, so a misspelt one is not silently ignored.
  bool OnlyMembers(std::set<std::string> allowed) {
    // The set is passed by value so that "at", which a step of whatever kind may carry, can be
    // added here instead of in each caller's list.
    allowed.insert("at");
    for (const auto& [name, value] : step_.members())
      if (!allowed.count(name)) return Fail(fmt::format("unknown member \"{}\"", name));
    return true;
  }
  // An absent optional member succeeds and leaves out as it was; an absent required one fails
  // through the right side of the "||". A member that is present must be valid even when it is
  // optional.
  bool Text(const char* member, std::string& out, bool required = true) {
    const io::Data* d = step_.Get(member);
    if (!d) return !required || Fail(fmt::format("\"{}\" is missing", member));
    if (!d->isString() || d->asString().empty()) return Fail(fmt::format("\"{}\" must be a non-empty text", member));
    out = d->asString();
    return true;
  }
  // The fallback is stored when the member is absent, so a caller that wants to keep its own
  // default must test for the member first, as ReadStep does for "at".
  bool Seconds(const char* member, double& out, bool required, double fallback = 0) {
    const io::Data* d = step_.Get(member);
    if (!d) {
      out = fallback;
      return !required || Fail(fmt::format("\"{}\" is missing", member));
    }
    // Written as "not inside the range" rather than "below or above", so that a NaN, which fails
    // both comparisons, is refused too. Both ends, 0 and the maximum, are accepted.
    if (!d->isNumber() || !(d->asDouble() >= 0 && d->asDouble() <= kMaxScenarioSeconds))
      return Fail(fmt::format("\"{}\" must be a number of seconds from 0 to {}", member, kMaxScenarioSeconds));
    out = d->asDouble();
    return true;
  }
  // [x, y] of finite numbers in screen pixels.
  bool Pair(const char* member, double (&out)[2]) {
    const io::Data* d = step_.Get(member);
    auto finite = [](const io::Data& v) { return v.isNumber() && std::isfinite(v.asDouble()); };
    // The order matters: the size is checked before the two items are touched, and out is written
    // after both have passed, so a failure leaves it unchanged.
    if (!d || !d->isArray() || d->items().size() != 2 || !finite(d->items()[0]) || !finite(d->items()[1]))
      return Fail(fmt::format("\"{}\" must be [x, y] in screen pixels", member));
    out[0] = d->items()[0].asDouble();
    out[1] = d->items()[1].asDouble();
    return true;
  }

 private:
  const io::Data& step_;
  size_t index_;
  std::string& error_;
};

// Serves probe steps and the probe nested in a waitUntil. The index is that of the enclosing step
// in both cases, so an error points to the step in the list. needExpect is set for waitUntil,
// which has nothing to wait for without an expectation.
bool ReadProbe(const io::Data& d, size_t index, bool needExpect, ScenarioProbe& out, std::string& error) {
  StepReader r(d, index, error);
  if (!d.isObject()) return r.Fail("a probe must be an object");
  std::string kind;
  if (!r.Text("probe", kind)) return false;
  const ProbeName* name = nullptr;
  for (const auto& p : kProbes)
    if (kind == p.name) name = &p;
  if (!name)
    return r.Fail(fmt::format("unknown probe \"{}\" (store, active, shown, pressable, text, log, event, scene, timeScale, popup, notifications, material, inhouse, opened, advert, banner, adRequests, dialog, device, notification, position, hit)", kind));
  out.kind = name->kind;
  // The allowed members are built from the table row, so a probe accepts its own subject and index
  // names and refuses those of other kinds.
  std::set<std::string> members = {"probe", "expect"};
  if (name->subject) members.insert(name->subject);
  if (name->index) members.insert(name->index);
  // A hit is asked of an element (its centre) or of a point.
  if (out.kind == ProbeKind::Hit && d.Has("point")) {
    if (d.Has("path")) return r.Fail("\"path\" and \"point\" cannot both be given");
    // Replaces the set instead of adding to it, which drops "path": a hit by point has no subject,
    // and out.subject is left untouched.
    members = {"probe", "expect", "point"};
    if (!r.OnlyMembers(members) || !r.Pair("point", out.point)) return false;
    out.atPoint = true;
  } else if (!r.OnlyMembers(members) || (name->subject && !r.Text(name->subject, out.subject))) {
    return false;
  }
  if (name->index)
    if (const io::Data* index = d.Get(name->index)) {
      // The type is tested before the value is read, and the bounds 0 to 1000, both included, make
      // the narrowing to int below lossless. When the member is absent, out.index keeps its
      // default.
      if (!index->isInt() || index->asInt() < 0 || index->asInt() > 1000)
        return r.Fail(fmt::format("\"{}\" must be a whole number, 0 or more", name->index));
      out.index = static_cast<int>(index->asInt());
    }
  // The key is checked here because EvaluateKind treats whatever is not qualityLevel or
  // targetFrameRate as the resolution; a misspelt key would be answered with the screen size.
  if (out.kind == ProbeKind::Device) {
    bool known = false;
    for (const char* k : kDeviceKeys) known = known || out.subject == k;
    if (!known) return r.Fail(fmt::format("unknown device key \"{}\" (qualityLevel, targetFrameRate, resolution)", out.subject));
  }
  const io::Data* expect = d.Get("expect");
  // Kept apart from the expectation itself because null is a real expectation: "expect": null on a
  // store probe asks that the key be absent, while no "expect" at all just prints the value.
  out.hasExpect = expect != nullptr;
  if (!expect) return !needExpect || r.Fail("\"expect\" is missing: waitUntil needs something to wait for");
  out.expect = *expect;
  // Accepted for every probe kind before the type check, since the comparison is made on the JSON
  // value and not by the kind's own rule. A min or max on a probe whose value is a text parses,
  // but does not match.
  if (IsRangeOrOneOf(*expect)) {
    out.rangeOrOneOf = true;
    return true;
  }
  bool fits = true;
  // EvaluateKind calls asBool, asString, asInt or items on the expectation according to the probe
  // kind and relies on the types admitted here. Loosening a case means changing its counterpart
  // there as well.
  switch (out.kind) {
    case ProbeKind::Store: fits = expect->isNull() || expect->isNumber() || expect->isString(); break;
    case ProbeKind::Active:
    case ProbeKind::Shown:
    case ProbeKind::Pressable: fits = expect->isBool(); break;
    case ProbeKind::Text:
    case ProbeKind::Scene:
    case ProbeKind::Popup:
    case ProbeKind::Advert:
    case ProbeKind::Banner: fits = expect->isString() || expect->isNull(); break;
    case ProbeKind::AdRequests: fits = expect->isObject(); break;
    case ProbeKind::InHouse: fits = expect->isString() || expect->isNull() || expect->isBool(); break;
    case ProbeKind::TimeScale: fits = expect->isNumber(); break;
    case ProbeKind::Notifications: fits = expect->isInt() && expect->asInt() >= 0; break;
    // The three forms ask different things: a text looks at the last address opened, null wants
    // none opened, and a whole number is the exact count.
    case ProbeKind::Opened: fits = expect->isString() || expect->isNull() || (expect->isInt() && expect->asInt() >= 0); break;
    case ProbeKind::Material:
    case ProbeKind::Dialog:
    case ProbeKind::Notification: fits = expect->isNull() || expect->isObject(); break;
    case ProbeKind::Device: fits = expect->isNumber() || expect->isString(); break;
    // The size of 3 is what allows the x, y and z entries to be indexed without a check during the
    // run.
    case ProbeKind::Position: fits = expect->isArray() && expect->items().size() == 3; break;
    case ProbeKind::Hit: fits = expect->isString() || expect->isNull(); break;
    // A bool asks whether it happened at all, a whole number asks for the exact count: true
    // accepts 1 or 7 matches, 1 accepts just one.
    case ProbeKind::Log:
    case ProbeKind::Event: fits = expect->isBool() || (expect->isInt() && expect->asInt() >= 0); break;
  }
  if (!fits) return r.Fail(fmt::format("\"expect\" of a {} probe cannot be {}", name->name, expect->ToJson()));
  return true;
}

// Fills out as it goes, so after a failure it may be half written; Parse then drops the step. Each
// action first refuses unknown members, then reads its own, and the "&&" chains stop at the first
// error so that its message is the one kept.
bool ReadStep(const io::Data& d, size_t index, ScenarioStep& out, std::string& error) {
  StepReader r(d, index, error);
  if (!d.isObject()) return r.Fail("a step must be an object");
  // The test for presence matters: without it Seconds would store 0 for an absent "at", and Run
  // takes 0 or more as a time to wait for.
  if (d.Has("at") && !r.Seconds("at", out.at, false)) return false;
  // A waitUntil has both "do" and "probe", so the absence of "do" is what marks a plain probe
  // step.
  if (d.Has("probe") && !d.Has("do")) {
    out.kind = Kind::Probe;
    return ReadProbe(d, index, false, out.probe, error);
  }
  std::string action;
  // Fail is called a second time to replace Text's narrower message with one that names both ways
  // to write a step.
  if (!r.Text("do", action)) return r.Fail("a step needs \"do\" (an action) or \"probe\"");
  const ActionName* name = nullptr;
  for (const auto& a : kActions)
    if (action == a.name) name = &a;
  if (!name) return r.Fail(fmt::format("unknown action \"{}\"", action));
  out.kind = name->kind;
  switch (out.kind) {
    case Kind::Wait:
      return r.OnlyMembers({"do", "seconds"}) && r.Seconds("seconds", out.seconds, true);
    case Kind::WaitUntil: {
      // The timeout is 60 seconds when left out, and is stored in the same field that holds the
      // length of a wait.
      if (!r.OnlyMembers({"do", "probe", "timeout"}) || !r.Seconds("timeout", out.seconds, false, 60)) return false;
      const io::Data* probe = d.Get("probe");
      if (!probe) return r.Fail("\"probe\" is missing");
      // The nested probe goes through the same reader as a probe step, with true to insist on an
      // expectation.
      return ReadProbe(*probe, index, true, out.probe, error);
    }
    case Kind::Press:
      return r.OnlyMembers({"do", "path"}) && r.Text("path", out.text);
    case Kind::WalkTo:
    case Kind::Enter:
      return r.OnlyMembers({"do", "path", "timeout"}) && r.Text("path", out.text) &&
             r.Seconds("timeout", out.seconds, false, 60);
    case Kind::AnswerPopup:
      if (!r.OnlyMembers({"do", "button"}) || !r.Text("button", out.text)) return false;
      // One field covers two kinds of dialog: "first" and "second" go to a native popup, "accept"
      // and "decline" to the consent dialog. Runner::Do tells them apart by this text, so a new
      // word needs a branch there.
      if (out.text != "first" && out.text != "second" && out.text != "accept" && out.text != "decline")
        return r.Fail("\"button\" must be \"first\", \"second\" (a native popup), \"accept\" or \"decline\" "
                      "(the consent dialog, with personalised adverts on or off)");
      return true;
    case Kind::Purchase:
      if (!r.OnlyMembers({"do", "result"}) || !r.Text("result", out.text)) return false;
      if (out.text != "complete" && out.text != "cancel") return r.Fail("\"result\" must be \"complete\" or \"cancel\"");
      return true;
    case Kind::Background:
    case Kind::Foreground:
      return r.OnlyMembers({"do"});
    case Kind::Reachability:
      return r.OnlyMembers({"do", "value"}) && r.Text("value", out.text);
    case Kind::Device:
      return r.OnlyMembers({"do", "profile"}) && r.Text("profile", out.text);
    case Kind::InHouse:
      if (!r.OnlyMembers({"do", "slot", "button"}) || !r.Text("slot", out.text) || !r.Text("button", out.option))
        return false;
      // The check keeps the option to these three words before the run hands it to
      // crosspromo::InHouseButton, which finds the button's path.
      if (out.option != "play" && out.option != "ok" && out.option != "close")
        return r.Fail("\"button\" must be \"play\", \"ok\" or \"close\"");
      return true;
    case Kind::Drag: {
      return r.OnlyMembers({"do", "path", "delta"}) && r.Text("path", out.text) && r.Pair("delta", out.delta);
    }
    case Kind::Installed: {
      if (!r.OnlyMembers({"do", "package", "value"}) || !r.Text("package", out.text)) return false;
      const io::Data* value = d.Get("value");
      if (!value || !value->isBool()) return r.Fail("\"value\" must be true (installed) or false (removed)");
      out.flag = value->asBool();
      return true;
    }
    case Kind::Advert:
      if (!r.OnlyMembers({"do", "answer"}) || !r.Text("answer", out.text)) return false;
      // Runner::AnswerAdvert treats what is neither "watch" nor "close" as a click, so this check
      // is what keeps other words from pressing an advert.
      if (out.text != "watch" && out.text != "close" && out.text != "click")
        return r.Fail("\"answer\" must be \"watch\", \"close\" or \"click\"");
      return true;
    // Cannot come from the table, which has no probe row; the case completes the switch over the
    // kinds.
    case Kind::Probe:
      break;
  }
  return true;
}

// Crosses from the io::Data type to the JSON library's by writing and parsing again. The false
// turns exceptions off: unreadable text would give a discarded value instead of a throw. The
// ordered type keeps the members in the order they had.
nlohmann::ordered_json ToJson(const io::Data& d) { return nlohmann::ordered_json::parse(d.ToJson(), nullptr, false); }

// Texts read from the game need not be UTF-8; a bad byte is replaced rather than thrown on.
std::string Dump(const nlohmann::ordered_json& j) {
  // An indent of -1 writes everything on one line, which the output depends on: one line is one
  // result.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Runs one scenario on one engine.
class Runner {
 public:
  // hands_ is built from engine_, so engine_ must stay declared before it. The game, the scenario
  // and the stream are held by reference and must outlive the runner.
  Runner(app::GameApp& game, const Scenario& scenario, std::ostream& out)
      : game_(game), engine_(game.engine()), scenario_(scenario), out_(out), hands_(engine_) {}

  // Plays the whole scenario once and returns the number of failures. A failed step does not stop
  // the run; the steps after it are still played.
  int Run() {
    eng::Engine::Scope scope(engine_);
    // Added before Prepare so that the log probe also counts lines written during preparation and
    // scene start. The callback holds this runner, which is why it is removed before Run returns.
    int listener = engine_.log().AddListener([this](const eng::LogLine& line) { log_.push_back(line.text); });
    // Must come before the scene starts, so that the store entries, the device profile and the
    // advert profile are in place when the scene's first code looks at them.
    Prepare();
    if (scenario_.scene.empty()) {
      game_.StartScene0();
    } else {
      eng::SceneManager::LoadScene(scenario_.scene);
      engine_.Step(0);  // the load happens at the end of this first frame
      const eng::Scene* active = engine_.activeScene();
      // A scene that did not load is reported as a failure of "start", and the steps are played
      // all the same on whatever scene is active.
      if (!active || active->name != scenario_.scene) Report(Outcome::Fail("no scene " + scenario_.scene), "start", scenario_.scene);
    }
    // When the app asks to quit, the remaining steps are neither played nor counted as failures.
    for (size_t i = 0; i < scenario_.steps.size() && !engine_.quitRequested(); ++i) {
      step_ = i;
      const ScenarioStep& s = scenario_.steps[i];
      // "at" is a time on the engine's clock, not a delay after the previous step. If the clock
      // already shows 7 s, a step at 5 s is played at once.
      if (s.at >= 0) RunUntilTime(s.at);
      Do(s);
    }
    engine_.log().RemoveListener(listener);
    return failures_;
  }

 private:
  // Unscaled time, so waits and timeouts still run out while the game holds its time scale at 0.
  double Now() const { return engine_.time().unscaledTime; }
  // One frame of the scenario's fixed length. The waiting loops of the runner all advance through
  // here, so the pause for pending HTTP answers applies to each of them.
  void Frame() {
    // Loopback answers arrive in the next frame, however loaded the machine is.
    if (auto* http = engine_.TryService<eng::HttpClient>()) http->WaitIdle(2);
    engine_.Step(scenario_.frame);
  }
  // The small tolerance absorbs rounding in a clock made of many additions: ten steps of 0.1 add
  // up to 0.9999999999999999, and without it a wait for 1 would take an eleventh frame. The end
  // can be overshot by part of a frame: with steps of 0.5 from 0, a wait for 1.2 ends at 1.5.
  void RunUntilTime(double t) {
    while (Now() < t - 1e-9 && !engine_.quitRequested()) Frame();
  }

  // Profiles are named relative to the asset folder, like every other file a scenario names.
  std::string ProfilePath(const std::string& name) const {
    // An absolute name is used as it stands.
    std::filesystem::path profile(name);
    if (profile.is_relative()) profile = std::filesystem::path(game_.options().assetsDir) / profile;
    return profile.string();
  }

  void Prepare() {
    // Adverts play only in scenarios that ask for them.
    sdk::adsim::AdSim& sim = sdk::adsim::AdSim::Of(engine_);
    // Three cases: a profile named by the scenario is loaded and wins; without one, a networks
    // file given in the game's options is left in force; with neither, the simulator is set to
    // fill no request. A profile that fails to load is reported, and the simulator keeps what it
    // had.
    if (!scenario_.networks.empty()) {
      sdk::adsim::Profile profile;
      std::string why;
      if (sdk::adsim::Profile::Load(ProfilePath(scenario_.networks), profile, why)) sim.SetProfile(std::move(profile));
      else Report(Outcome::Fail(why), "networks", scenario_.networks);
    } else if (game_.options().networksFile.empty()) {
      sim.SetProfile(sdk::adsim::Profile::NoFill());
    }
    if (!scenario_.device.empty())
      Report(hands_.UseDeviceProfile(ProfilePath(scenario_.device)), "device", scenario_.device);
    // Not an object when the scenario has no "store", in which case the entries already stored are
    // left alone.
    if (scenario_.store.isObject()) {
      eng::Store& store = engine_.Service<eng::Store>();
      for (const auto& [key, value] : scenario_.store.members()) {
        // Whole numbers are tested first because they count as numbers too. 3 becomes an int
        // entry, 3.5 a float and "3" a text. The cast keeps the value, since Parse has refused
        // integers beyond 32 bits.
        if (value.isInt()) store.SetInt(key, static_cast<int>(value.asInt()));
        else if (value.isNumber()) store.SetFloat(key, static_cast<float>(value.asDouble()));
        else store.SetString(key, value.asString());
      }
    }
  }

  // The common end of the actions: a success writes nothing, a failure adds to the count and
  // writes a line. The output therefore holds probes and failures, and an action without a line
  // went through.
  void Report(const Outcome& o, const char* action, const std::string& subject) {
    if (o) return;
    ++failures_;
    nlohmann::ordered_json line = {{"step", step_ + 1}, {"time", Round(Now())}, {"do", action}};
    if (!subject.empty()) line["subject"] = subject;
    line["ok"] = false;
    line["error"] = o.error;
    out_ << Dump(line) << "\n";
  }
  // To the millisecond, for readable output: 1.23456 is written as 1.235.
  static double Round(double t) { return std::round(t * 1000) / 1000; }

  // Plays one step to its end; steps that take time run the frames they need before returning. The
  // actions that give no outcome, such as background and foreground, have nothing to report.
  void Do(const ScenarioStep& s) {
    switch (s.kind) {
      case Kind::Wait: RunUntilTime(Now() + s.seconds); return;
      case Kind::WaitUntil: {
        double end = Now() + s.seconds;
        nlohmann::ordered_json value;
        // The probe is evaluated before the clock is checked, so a condition that already holds
        // takes no frame, and a timeout of 0 still gets one look.
        while (!Evaluate(s.probe, value)) {
          if (Now() >= end || engine_.quitRequested()) {
            Report(Outcome::Fail(fmt::format("not {} after {} s (last value {})", Dump(ToJson(s.probe.expect)),
                                             s.seconds, Dump(value))),
                   "waitUntil", ProbeNameOf(s.probe.kind).name + (s.probe.subject.empty() ? "" : " " + s.probe.subject));
            return;
          }
          Frame();
        }
        return;
      }
      case Kind::Press: Report(hands_.Press(s.text), "press", s.text); return;
      case Kind::WalkTo:
      case Kind::Enter:
        Report(Walk(s.text, s.kind == Kind::Enter, s.seconds), ActionNameOf(s.kind), s.text);
        return;
      case Kind::AnswerPopup:
        if (s.text == "accept" || s.text == "decline")
          Report(hands_.AcceptConsent(s.text == "accept"), "answerPopup", s.text);
        else
          Report(hands_.AnswerPopup(s.text == "first" ? 0 : 1), "answerPopup", s.text);
        return;
      case Kind::Purchase: {
        // The purchase sheet opens on the frame after the tap.
        double end = Now() + 1;
        while (hands_.PendingPurchase().empty() && Now() < end) Frame();
        // Tried even when the second above has run out with nothing pending, so that the reason
        // for failing comes from Hands and is reported like the others.
        Report(s.text == "complete" ? hands_.CompletePurchase() : hands_.CancelPurchase(), "purchase", s.text);
        return;
      }
      case Kind::Background: hands_.SendToBackground(); return;
      case Kind::Foreground: hands_.ReturnToForeground(); return;
      case Kind::Reachability: Report(hands_.SetReachability(s.text), "reachability", s.text); return;
      case Kind::Device: Report(hands_.UseDeviceProfile(ProfilePath(s.text)), "device", s.text); return;
      case Kind::InHouse: {
        std::string error;
        // Gives the object path of the wanted button, or an empty path with the reason in error.
        // The press itself goes through Hands, under the same conditions as a press step.
        const std::string path = crosspromo::InHouseButton(engine_, s.text, s.option, error);
        Report(path.empty() ? Outcome::Fail(error) : hands_.Press(path), "inhouse", s.text + " " + s.option);
        return;
      }
      case Kind::Installed:
        eng::Device::Of(engine_).packageManager().SetInstalled(s.text, s.flag);
        return;
      case Kind::Advert: Report(AnswerAdvert(s.text), "advert", s.text); return;
      case Kind::Drag:
        Report(hands_.Drag(s.text, {static_cast<float>(s.delta[0]), static_cast<float>(s.delta[1])}), "drag", s.text);
        return;
      case Kind::Probe: Probe(s.probe); return;
    }
  }

  // Picks the advert the answer is meant for, then passes it to the simulator by id. Watching and
  // closing need a full-screen advert; a click may also land on one that is not.
  Outcome AnswerAdvert(const std::string& answer) {
    sdk::adsim::AdSim& sim = sdk::adsim::AdSim::Of(engine_);
    const sdk::adsim::ScreenAdvert* target = nullptr;
    // A local vector that must stay unchanged below, because target points into it.
    std::vector<sdk::adsim::ScreenAdvert> shown = sim.onScreen();
    for (const auto& a : shown)
      if (a.fullScreen) target = &a;
    // No full-screen advert was found, so the first in the list is one that shares the screen with
    // the game, such as a banner.
    if (!target && answer == "click" && !shown.empty()) target = &shown.front();
    if (!target) return Outcome::Fail(answer == "click" ? "no network advert on screen" : "no full-screen network advert on screen");
    std::string error;
    bool ok = answer == "watch" ? sim.Watch(target->id, &error)
              : answer == "close" ? sim.Close(target->id, &error)
                                  : sim.Click(target->id, &error);
    return ok ? Outcome::Ok() : Outcome::Fail(error);
  }

  // The same "network format" text that an adRequests probe takes as its subject, so one can be
  // copied into the other.
  static std::string AdvertName(const sdk::adsim::ScreenAdvert& a) {
    return fmt::format("{} {}", sdk::adsim::NetworkName(a.network), sdk::adsim::FormatName(a.format));
  }

  // Steers toward the object at `path` until the player is at it (or, for `enter`, inside its volume).
  Outcome Walk(const std::string& path, bool enter, double timeout) {
    // Held as a Ref and tested again in each round, because the object may be destroyed while
    // frames are played.
    eng::Ref<eng::GameObject> target = engine_.FindByPath(path);
    if (!target) return Outcome::Fail("not found");
    constexpr float kAt = 1.0f;  // metres
    double end = Now() + timeout;
    // Stays -1 until there has been a body to measure from.
    float distance = -1;
    for (;;) {
      if (!target) {
        hands_.StopSteering();
        return Outcome::Fail("the target went away");
      }
      // Asked again every frame, since there may be none while the controls are hidden. The loop
      // then lets frames pass without steering until a body appears or the time is up.
      eng::GameObject* body = hands_.Body();
      if (body) {
        // The aim is the object's own position. For enter it moves to the bounds' centre of an
        // enabled collider, the last one if there are several, because a volume may lie away from
        // its object's origin.
        eng::Vec3 point = target->transform().position();
        if (enter)
          for (eng::Collider* c : target->GetComponents<eng::Collider>())
            if (c->isActiveAndEnabled()) point = c->bounds().center;
        eng::Vec3 offset = point - body->transform().position();
        distance = offset.magnitude();
        // walkTo is satisfied within 1 m, measured in three dimensions, so a difference in height
        // counts as well. enter ignores the distance and wants contact; the number then serves
        // just for the timeout message.
        bool there = enter ? Hands::Touching(*body, *target) : distance <= kAt;
        if (there) {
          hands_.StopSteering();
          Frame();  // the volume notices the player on the next physics step
          return Outcome::Ok();
        }
        hands_.SteerToward(point);
      }
      // Checked after the arrival test, so getting there in the last frame still counts. Steering
      // is released on each way out of the loop, or the player would go on moving during the next
      // steps.
      if (Now() >= end || engine_.quitRequested()) {
        hands_.StopSteering();
        return Outcome::Fail(body ? fmt::format("not there after {} s ({:.1f} m away)", timeout, distance)
                                  : fmt::format("nothing to steer for {} s (controls hidden)", timeout));
      }
      Frame();
    }
  }

  // Writes a line whatever the outcome. Without an expectation the line has no "ok" and cannot
  // count as a failure, which makes a bare probe a way to record a value.
  void Probe(const ScenarioProbe& p) {
    nlohmann::ordered_json value;
    bool ok = Evaluate(p, value);
    const ProbeName& name = ProbeNameOf(p.kind);
    nlohmann::ordered_json line = {{"step", step_ + 1}, {"time", Round(Now())}, {"probe", name.name}};
    if (p.atPoint) line["point"] = {p.point[0], p.point[1]};
    else if (name.subject) line[name.subject] = p.subject;
    line["value"] = value;
    if (p.hasExpect) {
      line["expect"] = ToJson(p.expect);
      line["ok"] = ok;
      if (!ok) ++failures_;
    }
    out_ << Dump(line) << "\n";
  }

  // The probe's current value, and whether it matches the expectation (true when there is none).
  bool Evaluate(const ScenarioProbe& p, nlohmann::ordered_json& value) {
    if (!p.rangeOrOneOf) return EvaluateKind(p, value);
    // EvaluateKind would read the expectation as a plain value of its kind, and a range is not
    // one. It is given a copy with the expectation switched off, so it just fetches the value, and
    // the range is judged separately.
    ScenarioProbe look = p;
    look.hasExpect = false;
    EvaluateKind(look, value);
    return InRangeOrOneOf(value, p.expect);
  }

  // Both bounds are included and either may be missing: with {"min": 2, "max": 5} the value 5
  // passes and 5.1 does not.
  static bool InRangeOrOneOf(const nlohmann::ordered_json& value, const io::Data& e) {
    if (const io::Data* list = e.Get("oneOf")) {
      for (const io::Data& item : list->items()) {
        // Numbers are compared as doubles without a tolerance, other values by JSON equality, so
        // texts must agree in case. An empty list matches nothing.
        nlohmann::ordered_json want = ToJson(item);
        if (value.is_number() && want.is_number() ? value.get<double>() == want.get<double>() : value == want) return true;
      }
      return false;
    }
    // Null, which is how probes say "not there", is outside every range, as are texts and objects.
    if (!value.is_number()) return false;
    double v = value.get<double>();
    if (const io::Data* min = e.Get("min"); min && v < min->asDouble()) return false;
    if (const io::Data* max = e.Get("max"); max && v > max->asDouble()) return false;
    return true;
  }

  // The members an object expectation names must match the value's; texts compare without case
  // (colours), numbers within a thousandth.
  static bool MembersMatch(const nlohmann::ordered_json& value, const io::Data& e) {
    // Null asks for the absence of the thing probed; it is not a wildcard.
    if (e.isNull()) return value.is_null();
    if (!value.is_object()) return false;
    for (const auto& [member, want] : e.members()) {
      // Tested first because reading a missing member of a constant JSON object is undefined.
      // Members the value has beyond the expected ones are ignored: {"color": "#FF0000"} matches a
      // red material whatever its texture.
      if (!value.contains(member)) return false;
      const nlohmann::ordered_json& got = value[member];
      if (want.isString() && got.is_string()) {
        if (Lower(got.get<std::string>()) != Lower(want.asString())) return false;
      } else if (want.isNumber() && got.is_number()) {
        if (std::fabs(got.get<double>() - want.asDouble()) > 1e-3) return false;
      } else if (got != ToJson(want)) {
        // What is left, such as null, a list of buttons or two different types, must be equal
        // exactly, case included.
        return false;
      }
    }
    return true;
  }

  // Each case sets value before it looks at the expectation, so the caller can print it whether or
  // not it matched. With hasExpect false, e must not be read, as it may hold nothing or a range.
  bool EvaluateKind(const ScenarioProbe& p, nlohmann::ordered_json& value) {
    const io::Data& e = p.expect;
    switch (p.kind) {
      case ProbeKind::Store: {
        auto entry = engine_.Service<eng::Store>().Find(p.subject);
        if (!entry) value = nullptr;
        else if (entry->type == eng::Store::ValueType::Int) value = entry->i;
        else if (entry->type == eng::Store::ValueType::Float) value = entry->f;
        else value = entry->s;
        if (!p.hasExpect) return true;
        if (e.isNull()) return !entry;
        if (!entry) return false;
        // The stored type counts too: the text "5" does not match an integer entry of 5.
        if (e.isString()) return entry->type == eng::Store::ValueType::String && entry->s == e.asString();
        if (entry->type == eng::Store::ValueType::Int) return e.isInt() ? entry->i == e.asInt() : entry->i == e.asDouble();
        // A stored float has about seven digits, so 0.1 does not come back as exactly 0.1. The
        // tolerance is 1e-5 up to a size of 1 and grows with the number beyond: 0.01 for 1000.
        if (entry->type == eng::Store::ValueType::Float)
          return std::fabs(entry->f - e.asDouble()) <= 1e-5 * std::max(1.0, std::fabs(e.asDouble()));
        return false;
      }
      case ProbeKind::Active:
      case ProbeKind::Shown: {
        eng::GameObject* go = engine_.FindByPath(p.subject);
        // An object that cannot be found reads as false, so expecting false passes both for a
        // hidden object and for a path that does not exist.
        bool on = go && (p.kind == ProbeKind::Active ? go->activeInHierarchy() : Shown(engine_, p.subject));
        value = on;
        return !p.hasExpect || on == e.asBool();
      }
      case ProbeKind::Pressable: {
        eng::GameObject* go = engine_.FindByPath(p.subject);
        eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
        // No object, no button and a button that cannot be pressed all read as false.
        bool pressable = button && eng::CanPress(engine_, *button);
        value = pressable;
        return !p.hasExpect || pressable == e.asBool();
      }
      case ProbeKind::Text: {
        eng::GameObject* go = engine_.FindByPath(p.subject);
        eng::Text* text = go ? go->GetComponent<eng::Text>() : nullptr;
        // A path may name a button or panel whose label sits on a child, so the children are
        // searched when the object has no text itself.
        if (go && !text) text = go->GetComponentInChildren<eng::Text>(true);
        if (text) value = text->text;
        else value = nullptr;
        if (!p.hasExpect) return true;
        // Null is met when no text component was found; a component with other words in it does
        // not meet it.
        return e.isNull() ? !text : (text && text->text == e.asString());
      }
      case ProbeKind::Log: {
        // Counts lines, not occurrences: a line that contains the text twice adds one. The lines
        // are those collected since Run began.
        int64_t count = 0;
        for (const std::string& line : log_)
          if (line.find(p.subject) != std::string::npos) ++count;
        value = count;
        if (!p.hasExpect) return true;
        return e.isBool() ? (count > 0) == e.asBool() : count == e.asInt();
      }
      case ProbeKind::Scene: {
        const eng::Scene* scene = engine_.activeScene();
        if (scene) value = scene->name;
        else value = nullptr;
        if (!p.hasExpect) return true;
        return e.isNull() ? !scene : (scene && scene->name == e.asString());
      }
      case ProbeKind::Popup: {
        std::vector<Hands::Dialog> dialogs = hands_.Dialogs();
        if (dialogs.empty()) value = nullptr;
        else value = dialogs.front().text;
        if (!p.hasExpect) return true;
        if (e.isNull()) return dialogs.empty();
        // Looks at the first dialog, and part of its text is enough. The dialog probe compares the
        // whole text instead.
        return !dialogs.empty() && dialogs.front().text.find(e.asString()) != std::string::npos;
      }
      case ProbeKind::Notifications: {
        int64_t pending = static_cast<int64_t>(sdk::notifications::LocalNotifications::Get().pending().size());
        value = pending;
        return !p.hasExpect || pending == e.asInt();
      }
      case ProbeKind::InHouse: {
        value = nullptr;
        for (const crosspromo::ScreenInHouseAdvert& a : crosspromo::InHouseOnScreen(engine_))
          if (a.slot == p.subject) value = a.game;
        if (!p.hasExpect) return true;
        // A bool asks whether the slot shows an advert, whichever game it is for; a text asks for
        // that game.
        if (e.isBool()) return value.is_string() == e.asBool();
        return e.isNull() ? value.is_null() : (value.is_string() && value.get<std::string>() == e.asString());
      }
      case ProbeKind::Opened: {
        const std::vector<std::string>& opened = eng::Device::Of(engine_).openedUrls();
        value = opened;
        if (!p.hasExpect) return true;
        if (e.isNull()) return opened.empty();
        if (e.isInt()) return static_cast<int64_t>(opened.size()) == e.asInt();
        // A part of the most recent address is enough; earlier ones are not looked at.
        return !opened.empty() && opened.back().find(e.asString()) != std::string::npos;
      }
      case ProbeKind::Advert:
      case ProbeKind::Banner: {
        value = nullptr;
        for (const auto& a : sdk::adsim::AdSim::Of(engine_).onScreen()) {
          // Both probes read the same list: advert takes the first full-screen entry, banner the
          // first that is not. The banner's value adds its anchor and size to the name, and a part
          // of it is enough to match.
          if (a.fullScreen != (p.kind == ProbeKind::Advert)) continue;
          value = a.fullScreen ? AdvertName(a) : fmt::format("{} {} {}x{}", AdvertName(a), a.anchor, a.width, a.height);
          break;
        }
        if (!p.hasExpect) return true;
        if (e.isNull()) return value.is_null();
        return value.is_string() && value.get<std::string>().find(e.asString()) != std::string::npos;
      }
      case ProbeKind::AdRequests: {
        // The four counts come from the simulator's request records, with an outcome that is
        // neither filled nor unfilled taken as pending. Impressions and revenue come from its
        // statistics.
        int64_t requests = 0, filled = 0, noFill = 0, pending = 0;
        for (const auto& r : sdk::adsim::AdSim::Of(engine_).requests()) {
          std::string name = fmt::format("{} {}", sdk::adsim::NetworkName(r.network), sdk::adsim::FormatName(r.format));
          if (name != p.subject) continue;
          ++requests;
          if (r.outcome == sdk::adsim::RequestRecord::Outcome::Filled) ++filled;
          else if (r.outcome == sdk::adsim::RequestRecord::Outcome::NoFill) ++noFill;
          else ++pending;
        }
        sdk::adsim::Network n;
        sdk::adsim::Format f;
        // The subject is split at its first space into network and format. Without a space the
        // whole of it is the network and the format stays empty.
        std::string net = p.subject.substr(0, p.subject.find(' '));
        std::string fmtName = p.subject.find(' ') == std::string::npos ? "" : p.subject.substr(p.subject.find(' ') + 1);
        sdk::adsim::FormatStats st;
        // The second parse is skipped when the first fails, and n and f are used once both have
        // succeeded. For an unknown name st keeps its initial state and the probe still gives a
        // value.
        if (sdk::adsim::ParseNetwork(net, n) && sdk::adsim::ParseFormat(fmtName, f)) st = sdk::adsim::AdSim::Of(engine_).stats(n, f);
        value = {{"requests", requests}, {"filled", filled}, {"noFill", noFill}, {"pending", pending},
                 {"impressions", st.impressions}, {"revenue", st.revenue}};
        if (!p.hasExpect) return true;
        for (const auto& [member, want] : e.members()) {
          if (!value.contains(member)) return false;
          double got = value[member].get<double>();
          // The relative tolerance forgives rounding in a revenue added up from small amounts,
          // while counts still have to agree.
          if (std::fabs(got - want.asDouble()) > 1e-9 * std::max(1.0, std::fabs(got))) return false;
        }
        return true;
      }
      case ProbeKind::TimeScale: {
        double scale = engine_.time().timeScale;
        value = scale;
        return !p.hasExpect || std::fabs(scale - e.asDouble()) < 1e-6;
      }
      case ProbeKind::Material:
        value = MaterialOf(p.subject, p.index);
        return !p.hasExpect || MembersMatch(value, e);
      case ProbeKind::Dialog: {
        std::vector<Hands::Dialog> dialogs = hands_.Dialogs();
        // With no dialog the value is null, which an expected null matches and an expected object
        // does not.
        if (dialogs.empty()) value = nullptr;
        else value = {{"text", dialogs.front().text}, {"buttons", dialogs.front().buttons}};
        return !p.hasExpect || MembersMatch(value, e);
      }
      case ProbeKind::Device: {
        eng::Device& device = eng::Device::Of(engine_);
        if (p.subject == "qualityLevel") value = device.GetQualityLevel();
        else if (p.subject == "targetFrameRate") value = device.targetFrameRate();
        else value = fmt::format("{}x{}", device.screenWidth(), device.screenHeight());
        if (!p.hasExpect) return true;
        return e.isString() ? value.is_string() && value.get<std::string>() == e.asString()
                            : value.is_number() && value.get<double>() == e.asDouble();
      }
      case ProbeKind::Notification: {
        auto pending = sdk::notifications::LocalNotifications::Get().pending();
        // An index past the end gives null instead of an error, so expecting null at index 0 asks
        // that nothing is scheduled.
        if (static_cast<size_t>(p.index) >= pending.size()) {
          value = nullptr;
        } else {
          const auto& n = pending[static_cast<size_t>(p.index)];
          // fireTime is on the engine's clock and fireIn counts from now: at 30 s, a notification
          // due at 90 s has a fireIn of 60.
          value = {{"title", n.title}, {"text", n.text}, {"fireTime", Round(n.fireTime)},
                   {"fireIn", Round(n.fireTime - Now())}};
        }
        return !p.hasExpect || MembersMatch(value, e);
      }
      case ProbeKind::Position: {
        eng::GameObject* go = engine_.FindByPath(p.subject);
        if (!go) {
          value = nullptr;
          // A missing object fails whatever position was expected.
          return !p.hasExpect;
        }
        eng::Vec3 at = go->transform().position();
        value = {Round(at.x), Round(at.y), Round(at.z)};
        if (!p.hasExpect) return true;
        const auto& want = e.items();
        // Compares the unrounded coordinates, each within a centimetre on its own, although the
        // printed value is rounded to the millimetre.
        return std::fabs(at.x - want[0].asDouble()) <= 0.01 && std::fabs(at.y - want[1].asDouble()) <= 0.01 &&
               std::fabs(at.z - want[2].asDouble()) <= 0.01;
      }
      case ProbeKind::Hit: {
        // What a tap at the point (or the element's centre) lands on: an object path, an advert's name, or null.
        const eng::ScreenLayout& layout = eng::ScreenLayout::Of(engine_);
        // Stays empty when the object is missing or has no element in the layout. The value is
        // then null, the same as for a tap that lands on nothing.
        std::optional<eng::Vec2> point;
        if (p.atPoint) {
          point = eng::Vec2{static_cast<float>(p.point[0]), static_cast<float>(p.point[1])};
        } else {
          eng::GameObject* go = engine_.FindByPath(p.subject);
          if (const eng::ScreenElement* element = go ? layout.Find(go) : nullptr)
            point = eng::Vec2{element->rect.x + element->rect.width / 2, element->rect.y + element->rect.height / 2};
        }
        value = nullptr;
        if (point) {
          eng::PointerHit hit = layout.Raycast(*point);
          if (!hit.what.empty()) value = hit.what;
        }
        if (!p.hasExpect) return true;
        return e.isNull() ? value.is_null() : value.is_string() && value.get<std::string>() == e.asString();
      }
      case ProbeKind::Event: {
        int64_t count = static_cast<int64_t>(sdk::firebase::Analytics::Get().Count(p.subject));
        value = count;
        if (!p.hasExpect) return true;
        return e.isBool() ? (count > 0) == e.asBool() : count == e.asInt();
      }
    }
    // Not reached for the kinds above, which all return from their case.
    return false;
  }

  static std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // {"color": "#rrggbb" (with "aa" when not opaque), "texture": path or null} of slot `slot` of the
  // renderer at `path`; null when there is no such renderer or slot.
  nlohmann::ordered_json MaterialOf(const std::string& path, int slot) {
    eng::GameObject* go = engine_.FindByPath(path);
    eng::Renderer* renderer = go ? go->GetComponent<eng::Renderer>() : nullptr;
    // The negative slot is ruled out before the cast, which would turn it into a huge index.
    // Returning nullptr here gives a JSON null.
    if (!renderer || slot < 0 || static_cast<size_t>(slot) >= renderer->sharedMaterials.size()) return nullptr;
    const eng::Material* m = renderer->sharedMaterials[static_cast<size_t>(slot)].get();
    if (!m) return nullptr;
    // Channels outside 0 to 1 are clamped so that each fits two hex digits. 0.5 becomes 127.5,
    // rounded to 128 and written as "80".
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::string colour = fmt::format("#{:02x}{:02x}{:02x}", byte(m->color.r), byte(m->color.g), byte(m->color.b));
    // Judged after rounding, so an alpha of 0.999 (254.7, rounded to 255) counts as opaque and
    // adds no digits.
    if (byte(m->color.a) != 255) colour += fmt::format("{:02x}", byte(m->color.a));
    nlohmann::ordered_json out = {{"color", colour}, {"material", m->path}};
    if (m->mainTexture) out["texture"] = m->mainTexture->path;
    else out["texture"] = nullptr;
    return out;
  }

  app::GameApp& game_;
  eng::Engine& engine_;
  const Scenario& scenario_;
  std::ostream& out_;
  Hands hands_;
  std::vector<std::string> log_;
  // Counts from 0 and is written from 1. It is still 0 during preparation and scene start, so
  // failures there appear under step 1.
  size_t step_ = 0;
  int failures_ = 0;
};

}  // namespace

// Works on a local scenario and moves it to out at the very end, so a failed parse leaves out
// untouched and the reason in error.
bool Scenario::Parse(const std::string& text, Scenario& out, std::string& error) {
  io::Data doc;
  if (!io::Data::Parse(text, doc, error)) return false;
  if (!doc.isObject()) {
    error = "a scenario is a JSON object with a \"steps\" array";
    return false;
  }
  Scenario s;
  static const std::set<std::string> known = {"description", "device", "scene", "store", "frame", "networks", "steps"};
  for (const auto& [name, value] : doc.members())
    if (!known.count(name)) {
      error = fmt::format("unknown member \"{}\" (description, device, scene, store, frame, networks, steps)", name);
      return false;
    }
  // An optional member that, when present, must be a non-empty string.
  auto name = [&](const char* member, const char* what, std::string& out) {
    // An absent member succeeds and keeps the scenario's default; the runner then takes an empty
    // name as "not given".
    const io::Data* value = doc.Get(member);
    if (!value) return true;
    if (!value->isString() || value->asString().empty()) {
      error = fmt::format("\"{}\" must be {}", member, what);
      return false;
    }
    out = value->asString();
    return true;
  };
  if (!name("networks", "the path of an advertising network profile", s.networks)) return false;
  if (!name("scene", "the name of a scene in the build list", s.scene)) return false;
  // Read without a type check of its own, unlike the names around it; the runner does not use it.
  s.description = doc.GetString("description");
  if (!name("device", "the path of a device profile", s.device)) return false;
  if (const io::Data* store = doc.Get("store")) {
    if (!store->isObject()) {
      error = "\"store\" must be an object of entries";
      return false;
    }
    for (const auto& [key, value] : store->members()) {
      bool fits = value.isString() || value.isNumber();
      // Prepare stores integers in 32 bits, so 3000000000 is refused here instead of being cut
      // down there. Numbers with a fraction skip this test, while booleans, nulls and nested
      // values have already failed the one above.
      if (value.isInt())
        fits = value.asInt() >= std::numeric_limits<int32_t>::min() && value.asInt() <= std::numeric_limits<int32_t>::max();
      if (!fits) {
        error = fmt::format("store entry \"{}\" must be a 32-bit integer, a number or a text", key);
        return false;
      }
    }
    s.store = *store;
  }
  if (const io::Data* frame = doc.Get("frame")) {
    // The negated form refuses NaN along with values outside the range. When "frame" is absent,
    // the default of the scenario stays.
    if (!frame->isNumber() || !(frame->asDouble() >= kMinScenarioFrame && frame->asDouble() <= 1)) {
      error = fmt::format("\"frame\" must be a frame step in seconds, from {} to 1", kMinScenarioFrame);
      return false;
    }
    s.frame = frame->asDouble();
  }
  const io::Data* steps = doc.Get("steps");
  if (!steps || !steps->isArray()) {
    error = "\"steps\" must be an array of steps";
    return false;
  }
  // Stops at the first bad step, whose index gives the number in the message. An empty array is
  // accepted and makes a run that just starts the scene.
  for (size_t i = 0; i < steps->items().size(); ++i) {
    ScenarioStep step;
    if (!ReadStep(steps->items()[i], i, step, error)) return false;
    s.steps.push_back(std::move(step));
  }
  out = std::move(s);
  return true;
}

bool Scenario::Load(const std::string& file, Scenario& out, std::string& error) {
  std::string text;
  if (!io::ReadFile(file, text, error)) return false;
  if (!Parse(text, out, error)) {
    // Parse knows nothing of the file, so its name is put in front here. An error from reading the
    // file is passed on as it came.
    error = file + ": " + error;
    return false;
  }
  return true;
}

// The count returned is 0 when nothing was reported as failed. A runner is made for each call, so
// the log and the count start fresh, while the game keeps the state the run leaves it in.
int RunScenario(app::GameApp& game, const Scenario& scenario, std::ostream& out) {
  return Runner(game, scenario, out).Run();
}

}  // namespace autoplay
