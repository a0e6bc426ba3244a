#include "platform/sdk/firebase/Analytics.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/files/DataFolder.h"

namespace sdk::firebase {

const Parameter* AnalyticsEvent::Find(std::string_view parameter) const {
  for (const Parameter& p : parameters)
    if (p.name == parameter) return &p;
  return nullptr;
}

namespace {

using Json = nlohmann::ordered_json;

// Writes one value as the library's dump would, without building the whole line as a document.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out), serializer_(nlohmann::detail::output_adapter<char>(out), ' ',
                                                                    Json::error_handler_t::replace) {}
  void Raw(std::string_view text) { out_.append(text); }
  template <class T>
  void Value(const T& v) {
    // Invalid UTF-8 in a name or value is replaced rather than refused: the event is still recorded.
    serializer_.dump(Json(v), false, false, 0);
  }

 private:
  std::string& out_;
  nlohmann::detail::serializer<Json> serializer_;
};

}  // namespace

// {"time":..,"name":..,"parameters":{..}} and a newline. A name given twice keeps its first place and
// its last value, as an object built key by key would.
std::string Analytics::JsonLine(const AnalyticsEvent& event) {
  std::string text;
  text.reserve(96);
  LineWriter w(text);
  w.Raw(R"({"time":)");
  w.Value(event.time);
  w.Raw(R"(,"name":)");
  w.Value(event.name);
  w.Raw(R"(,"parameters":{)");
  const std::vector<Parameter>& ps = event.parameters;
  for (size_t i = 0; i < ps.size(); ++i) {
    auto first = std::find_if(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(i),
                              [&](const Parameter& p) { return p.name == ps[i].name; });
    if (first != ps.begin() + static_cast<std::ptrdiff_t>(i)) continue;
    auto last = std::find_if(ps.rbegin(), ps.rend(), [&](const Parameter& p) { return p.name == ps[i].name; });
    if (i) w.Raw(",");
    w.Value(ps[i].name);
    w.Raw(":");
    std::visit([&](const auto& v) { w.Value(v); }, last->value);
  }
  w.Raw("}}\n");
  return text;
}

Analytics& Analytics::Get() { return eng::Engine::Current().EnsureService<Analytics>(); }

void Analytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void Analytics::LogEvent(std::string_view name, std::vector<Parameter> parameters) {
  eng::Engine& engine = eng::Engine::Current();
  AnalyticsEvent event;
  event.time = engine.time().unscaledTime;
  event.name = std::string(name);
  event.parameters = std::move(parameters);

  log_.Append(engine.Service<eng::DataFolder>(), JsonLine(event));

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
