#include "platform/sdk/firebase/Analytics.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/files/DataFolder.h"

namespace sdk::firebase {

const Parameter* AnalyticsEvent::Find(std::string_view parameter) const {
  for (const Parameter& p : parameters)
    if (p.name == parameter) return &p;
  return nullptr;
}

Analytics& Analytics::Get() { return eng::Engine::Current().EnsureService<Analytics>(); }

void Analytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void Analytics::LogEvent(std::string_view name, std::vector<Parameter> parameters) {
  eng::Engine& engine = eng::Engine::Current();
  AnalyticsEvent event;
  event.time = engine.time().unscaledTime;
  event.name = std::string(name);
  event.parameters = std::move(parameters);

  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const Parameter& p : event.parameters)
    std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  nlohmann::ordered_json line = {{"time", event.time}, {"name", event.name}, {"parameters", std::move(params)}};
  // Invalid UTF-8 in a name or value is replaced rather than refused: the event is still recorded.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  log_.Append(engine.Service<eng::DataFolder>(), text);

  events_.push_back(std::move(event));
}

std::vector<const AnalyticsEvent*> Analytics::EventsNamed(std::string_view name) const {
  std::vector<const AnalyticsEvent*> out;
  for (const AnalyticsEvent& e : events_)
    if (e.name == name) out.push_back(&e);
  return out;
}

size_t Analytics::Count(std::string_view name) const {
  size_t n = 0;
  for (const AnalyticsEvent& e : events_) n += e.name == name;
  return n;
}

std::vector<std::string> Analytics::Names() const {
  std::vector<std::string> out;
  out.reserve(events_.size());
  for (const AnalyticsEvent& e : events_) out.push_back(e.name);
  return out;
}

}  // namespace sdk::firebase
