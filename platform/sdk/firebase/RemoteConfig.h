#pragma once
// Simulated Firebase Remote Config. Values are text; reads fall back from the activated (fetched) values
// to the in-app defaults to the static empty value. A fetch reads a template in the Firebase Remote Config
// template format ({"parameters": {key: {"defaultValue": {"value": "..."}}}}) from a file or an http(s)
// address; the work happens off the main thread and completes on it. A missing, unreachable or malformed
// template is a failed fetch: the values fetched or activated before stay as they were.
// Per-engine service; call on the main thread.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/firebase/Task.h"

namespace sdk::firebase {

enum class LastFetchStatus { Success, Failure, Pending };
const char* LastFetchStatusName(LastFetchStatus s);

enum class FetchFailureReason { Invalid, Throttled, Error };

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  // Why the last fetch failed; empty after a success.
  std::string lastFetchError;
  // When the last successful fetch completed (the epoch when there was none).
  std::chrono::system_clock::time_point fetchTime{};
  // "2024-05-01 12:00:00" (UTC).
  std::string FetchTimeText() const;
};

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  const std::string& StringValue() const { return text_; }
  // True for "1", "true", "t", "yes", "y", "on" (any case); false for anything else.
  bool BooleanValue() const;
  // 0 when the text is not a whole number / a number.
  int64_t LongValue() const;
  double DoubleValue() const;
  ValueSource Source() const { return source_; }

 private:
  std::string text_;
  ValueSource source_ = ValueSource::StaticValue;
};

// An in-app default; flags are stored as "true" / "false", numbers as their decimal text.
struct DefaultValue {
  DefaultValue(const char* v) : text(v) {}
  DefaultValue(std::string v) : text(std::move(v)) {}
  DefaultValue(bool v) : text(v ? "true" : "false") {}
  DefaultValue(int v) : text(std::to_string(v)) {}
  DefaultValue(long v) : text(std::to_string(v)) {}
  DefaultValue(long long v) : text(std::to_string(v)) {}
  DefaultValue(double v);
  std::string text;
};

class RemoteConfig {
 public:
  static constexpr double kDefaultCacheExpirationSeconds = 12 * 60 * 60;

  RemoteConfig();
  static RemoteConfig& Get();

  // Replaces the in-app defaults.
  void SetDefaults(const std::map<std::string, DefaultValue>& defaults);
  // Fetches the template, unless the last successful fetch is younger than `cacheExpirationSeconds`
  // (engine unscaled time), in which case the cached template stands and the fetch succeeds at once.
  std::shared_ptr<Task> FetchAsync(double cacheExpirationSeconds = kDefaultCacheExpirationSeconds);
  // Makes the last fetched values the ones read; the result says whether they were new.
  std::shared_ptr<BoolTask> ActivateAsync();
  std::shared_ptr<BoolTask> FetchAndActivateAsync();

  ConfigValue GetValue(std::string_view key) const;
  // Keys with an activated or default value.
  std::vector<std::string> Keys() const;
  const ConfigInfo& Info() const;

  // Configuration and world side: where fetches read the template (a file path, "file://" path, or an
  // http(s) address), how long a fetch takes at least (unscaled seconds), and the wall-clock time that
  // engine time 0 stands for (fetch times are reported on it, so replays report the same times).
  void SetTemplateSource(std::string fileOrUrl);
  const std::string& templateSource() const;
  void SetFetchLatency(double seconds);
  void SetClockOrigin(std::chrono::system_clock::time_point origin);
  int fetchesFromSource() const;

  // Reads a template; false with a reason when it is not one.
  static bool ParseTemplate(std::string_view text, std::map<std::string, std::string>& values,
                            std::string& error);

  struct State;  // shared with pending fetches, which find it gone if the service is

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sdk::firebase
