/*
 * Moves configuration values through three maps: a fetch parses a template into `fetched`,
 * activation copies that into `active`, and GetValue reads `active` before `defaults`. A new fetch
 * therefore changes nothing the game reads until it is activated. Every fetch route, whether file,
 * http or no source, ends in State::Finish, which records the outcome and completes the task.
 * Pending callbacks hold the state weakly and do nothing once the service is gone.
 */
#include "platform/sdk/firebase/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/io/Data.h"
#include "platform/io/File.h"
#include "platform/net/Http.h"

namespace sdk::firebase {

const char* LastFetchStatusName(LastFetchStatus s) {
  switch (s) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "Pending";
}

// Before the first successful fetch this gives the epoch, "1970-01-01 00:00:00". The text takes 19
// characters, well inside the buffer.
std::string ConfigInfo::FetchTimeText() const {
  std::time_t t = std::chrono::system_clock::to_time_t(fetchTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// to_chars writes the shortest text that reads back as the same double and ignores the locale, so
// 0.1 is stored as "0.1" and DoubleValue returns it exactly.
DefaultValue::DefaultValue(double v) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  text.assign(buffer, r.ptr);
}

bool ConfigValue::BooleanValue() const {
  std::string lower;
  for (char c : text_) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::set<std::string> kTrue = {"1", "true", "t", "yes", "y", "on"};
  return kTrue.count(lower) > 0;
}

// The number must fill the whole text: "12" gives 12, while "12 ", "+12", "1.5" and the empty text
// give 0. A number too large for 64 bits also gives 0, so callers cannot tell a bad value from a
// real zero.
int64_t ConfigValue::LongValue() const {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
  return ec == std::errc() && end == text_.data() + text_.size() ? v : 0;
}

double ConfigValue::DoubleValue() const {
  double v = 0;
  auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
  return ec == std::errc() && end == text_.data() + text_.size() ? v : 0;
}

namespace {

struct FetchOutcome {
  bool ok = false;
  std::map<std::string, std::string> values;
  std::string error;
};

FetchOutcome Parse(std::string_view text) {
  FetchOutcome o;
  o.ok = RemoteConfig::ParseTemplate(text, o.values, o.error);
  if (!o.ok) o.error = "malformed template: " + o.error;
  return o;
}

// Runs on a worker thread, so it works only on its argument and locals and hands everything back
// in the outcome.
FetchOutcome ReadTemplateFile(const std::string& path) {
  std::string text, error;
  if (!io::ReadFile(path, text, error)) {
    FetchOutcome o;
    o.error = "cannot read the template file: " + error;
    return o;
  }
  return Parse(text);
}

bool IsHttp(std::string_view s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// Runs `fn` now when `due` has passed, else at the first frame that reaches it.
void RunWhenDue(double due, std::function<void()> fn) {
  // The tolerance matches the one in PostOnQueue, so a rounding error in the sum of start time and
  // latency does not cost another frame.
  if (detail::Now() + 1e-9 >= due) fn();
  else detail::PostWhenDue(due, std::move(fn));
}

// Stops at the first bad parameter and may already have added earlier ones to `values`, so callers
// should pass a scratch map.
bool ReadParameters(const io::Data& parameters, std::map<std::string, std::string>& values, std::string& error) {
  if (!parameters.isObject()) {
    error = "\"parameters\" is not an object";
    return false;
  }
  for (const auto& [name, p] : parameters.members()) {
    if (!p.isObject()) {
      error = "parameter \"" + name + "\" is not an object";
      return false;
    }
    const io::Data* dv = p.Get("defaultValue");
    if (!dv) continue;  // only conditional values: nothing for this client
    if (!dv->isObject()) {
      error = "parameter \"" + name + "\": \"defaultValue\" is not an object";
      return false;
    }
    const io::Data* value = dv->Get("value");
    if (!value) continue;  // {"useInAppDefault": true}
    if (!value->isString()) {
      error = "parameter \"" + name + "\": \"defaultValue\".\"value\" is not a string";
      return false;
    }
    // A name seen again overwrites the earlier value. Since groups are read after the top level, a
    // key present in both takes the group's value.
    values[name] = value->asString();
  }
  return true;
}

}  // namespace

bool RemoteConfig::ParseTemplate(std::string_view text, std::map<std::string, std::string>& values,
                                 std::string& error) {
  io::Data doc;
  if (!io::Data::Parse(text, doc, error)) return false;
  if (!doc.isObject()) {
    error = "the template is not a JSON object";
    return false;
  }
  // Collected apart from the caller's map, which is replaced only when the whole template has been
  // read. A template of just {} is valid and yields no values.
  std::map<std::string, std::string> out;
  if (const io::Data* p = doc.Get("parameters"); p && !ReadParameters(*p, out, error)) return false;
  if (const io::Data* groups = doc.Get("parameterGroups")) {
    if (!groups->isObject()) {
      error = "\"parameterGroups\" is not an object";
      return false;
    }
    for (const auto& [groupName, group] : groups->members()) {
      const io::Data* p = group.Get("parameters");
      if (!group.isObject() || !p) continue;
      if (!ReadParameters(*p, out, error)) return false;
    }
  }
  values = std::move(out);
  return true;
}

struct RemoteConfig::State {
  std::map<std::string, std::string> defaults, fetched, active;
  bool hasFetched = false;
  double fetchedAt = 0;
  // These count fetches, not differences in content. After one fetch they stand at 1 and 0, so
  // Activate returns true and brings both to 1; a second Activate returns false. Fetching
  // identical values still counts as new.
  uint64_t fetchedGeneration = 0, activeGeneration = 0;
  ConfigInfo info;
  std::string source;
  double latency = 0;
  std::chrono::system_clock::time_point origin = std::chrono::system_clock::now();
  int fromSource = 0;

  // The state is updated before the task completes, so whoever waits on the task sees the new
  // status. A failure leaves `fetched` and `fetchedAt` alone, so the cache period still runs from
  // the last success.
  void Finish(Task& task, FetchOutcome outcome) {
    if (outcome.ok) {
      fetched = std::move(outcome.values);
      ++fetchedGeneration;
      hasFetched = true;
      fetchedAt = detail::Now();
      info.lastFetchStatus = LastFetchStatus::Success;
      info.lastFetchError.clear();
      // With an origin of 12:00:00 and a fetch finishing at engine time 90, the reported time is
      // 12:01:30.
      info.fetchTime = origin + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    std::chrono::duration<double>(fetchedAt));
      task.Succeed();
    } else {
      info.lastFetchStatus = LastFetchStatus::Failure;
      info.lastFetchFailureReason = FetchFailureReason::Error;
      info.lastFetchError = outcome.error;
      eng::Debug::LogWarning("Firebase Remote Config: fetch failed: " + outcome.error);
      task.Fail(std::move(outcome.error));
    }
  }

  bool Activate() {
    if (fetchedGeneration <= activeGeneration) return false;
    active = fetched;
    activeGeneration = fetchedGeneration;
    return true;
  }
};

RemoteConfig::RemoteConfig() : state_(std::make_shared<State>()) {}

RemoteConfig& RemoteConfig::Get() { return eng::Engine::Current().EnsureService<RemoteConfig>(); }

void RemoteConfig::SetDefaults(const std::map<std::string, DefaultValue>& defaults) {
  state_->defaults.clear();
  for (const auto& [key, value] : defaults) state_->defaults[key] = value.text;
}

std::shared_ptr<Task> RemoteConfig::FetchAsync(double cacheExpirationSeconds) {
  State& s = *state_;
  auto task = std::make_shared<Task>();
  std::weak_ptr<State> weak = state_;
  const double now = detail::Now();
  s.info.lastFetchStatus = LastFetchStatus::Pending;

  // The comparison is strict: after a success at time 100 with a period of 60, a call at 159 uses
  // the cache and one at 160 goes to the source. A period of 0 therefore always fetches. The
  // cached path leaves both the generation and the fetch time unchanged.
  if (s.hasFetched && now - s.fetchedAt < cacheExpirationSeconds) {
    detail::PostWhenDue(now, [weak, task] {
      auto st = weak.lock();
      if (!st) return;
      st->info.lastFetchStatus = LastFetchStatus::Success;
      task->Succeed();
    });
    return task;
  }

  const double due = now + s.latency;
  ++s.fromSource;
  auto finish = [weak, task](FetchOutcome outcome) {
    if (auto st = weak.lock()) st->Finish(*task, std::move(outcome));
  };

  if (s.source.empty()) {
    FetchOutcome o;
    o.error = "no template source is configured";
    detail::PostWhenDue(due, [finish, o] { finish(o); });
  } else if (IsHttp(s.source)) {
    auto request = eng::Engine::Current().EnsureService<eng::HttpClient>().Get(s.source);
    // The latency is a minimum: with 2 seconds set, a response after 0.5 is held until 2, and one
    // after 3 finishes when it arrives.
    request->OnCompleted([finish, due](eng::AsyncOperation& op) {
      auto& req = static_cast<eng::HttpRequest&>(op);
      FetchOutcome o;
      if (req.result() == eng::HttpResult::Success) o = Parse(req.text());
      else o.error = "cannot download the template: " + req.error();
      RunWhenDue(due, [finish, o = std::move(o)] { finish(o); });
    });
  } else {
    std::string path = s.source.rfind("file://", 0) == 0 ? s.source.substr(7) : s.source;
    // Shared because the callback is stored in a std::function, which needs a copyable capture,
    // and a plain std::future can only be moved.
    std::shared_future<FetchOutcome> read = std::async(std::launch::async, ReadTemplateFile, path).share();
    // The file is read on a worker; the frame that is due waits for it, so the outcome lands on the
    // same frame in every run.
    detail::PostWhenDue(due, [finish, read] { finish(read.get()); });
  }
  return task;
}

std::shared_ptr<BoolTask> RemoteConfig::ActivateAsync() {
  auto task = std::make_shared<BoolTask>();
  // Activation waits for the next frame, so a GetValue straight after this call still reads the
  // old values.
  detail::PostWhenDue(detail::Now(), [weak = std::weak_ptr<State>(state_), task] {
    auto st = weak.lock();
    if (!st) return;
    task->SetResult(st->Activate());
    task->Succeed();
  });
  return task;
}

std::shared_ptr<BoolTask> RemoteConfig::FetchAndActivateAsync() {
  auto task = std::make_shared<BoolTask>();
  auto fetch = FetchAsync();
  // A failed fetch passes its error on and activates nothing. When the cache answers, values
  // fetched earlier but not yet activated still take effect here, and the result is false if there
  // were none.
  fetch->ContinueWithOnMainThread([weak = std::weak_ptr<State>(state_), task](Task& f) {
    auto st = weak.lock();
    if (!st) return;
    if (f.isFaulted()) {
      task->Fail(f.error());
      return;
    }
    task->SetResult(st->Activate());
    task->Succeed();
  });
  return task;
}

ConfigValue RemoteConfig::GetValue(std::string_view key) const {
  const std::string k(key);
  // An activated value wins even when its text is empty. A key in neither map gives empty text
  // with the source StaticValue.
  if (auto it = state_->active.find(k); it != state_->active.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = state_->defaults.find(k); it != state_->defaults.end())
    return {it->second, ValueSource::DefaultValue};
  return {};
}

std::vector<std::string> RemoteConfig::Keys() const {
  // The set lists a key found in both maps once and returns the keys sorted.
  std::set<std::string> keys;
  for (const auto& [k, v] : state_->active) keys.insert(k);
  for (const auto& [k, v] : state_->defaults) keys.insert(k);
  return {keys.begin(), keys.end()};
}

const ConfigInfo& RemoteConfig::Info() const { return state_->info; }

// Takes effect at the next fetch that goes to the source. It does not end the cache period, so
// pass an expiration of 0 to read a new source right after a success.
void RemoteConfig::SetTemplateSource(std::string fileOrUrl) { state_->source = std::move(fileOrUrl); }
const std::string& RemoteConfig::templateSource() const { return state_->source; }
void RemoteConfig::SetFetchLatency(double seconds) { state_->latency = seconds < 0 ? 0 : seconds; }
void RemoteConfig::SetClockOrigin(std::chrono::system_clock::time_point origin) { state_->origin = origin; }
int RemoteConfig::fetchesFromSource() const { return state_->fromSource; }

}  // namespace sdk::firebase
