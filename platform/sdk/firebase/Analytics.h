#pragma once
// Simulated Firebase Analytics. Every event, in call order, is kept in memory and appended as one JSON
// line to "analytics.jsonl" in the data folder:
//   {"time":12.5,"name":"ad_impression","parameters":{"ad_platform":"AppLovin","value":0.002}}
// where time is the engine's unscaled time. Per-engine service; call on the main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/files/DataFolder.h"

namespace sdk::firebase {

struct Parameter {
  using Value = std::variant<std::string, int64_t, double>;

  Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
  Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  Parameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  Parameter(std::string n, long v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  Parameter(std::string n, long long v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  Parameter(std::string n, double v) : name(std::move(n)), value(v) {}

  std::string name;
  Value value;
};

struct AnalyticsEvent {
  double time = 0;
  std::string name;
  std::vector<Parameter> parameters;

  // The parameter of that name, or null.
  const Parameter* Find(std::string_view parameter) const;
};

class Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The current engine's analytics.
  static Analytics& Get();

  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, std::vector<Parameter> parameters);

  // What has been sent, for tests and the world side.
  const std::vector<AnalyticsEvent>& events() const { return events_; }
  std::vector<const AnalyticsEvent*> EventsNamed(std::string_view name) const;
  size_t Count(std::string_view name) const;
  // Names in call order.
  std::vector<std::string> Names() const;

  // The line the file gets for `event`, newline included.
  static std::string JsonLine(const AnalyticsEvent& event);

 private:
  std::vector<AnalyticsEvent> events_;
  eng::AppendFile log_{kFileName};
};

}  // namespace sdk::firebase
