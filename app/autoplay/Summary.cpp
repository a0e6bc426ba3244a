/*
 * Collects the outcome of a play-through from the engine's services into a Summary, then renders
 * that as JSON, as text or as an exit status. Summarize is the one step that reads the live
 * engine, so call it while the engine still exists. The other functions work from the Summary
 * alone, so both renderings and the exit status agree on the same figures.
 */
#include "app/autoplay/Summary.h"

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/store/Store.h"
#include "state/Keys.h"

namespace autoplay {

namespace {

// fmt's {} writes the shortest text that reads back to the same number: 0.5 stays 0.5, where
// std::to_string would give 0.500000.
std::string EntryText(const eng::Store::Entry& e) {
  switch (e.type) {
    case eng::Store::ValueType::Int: return std::to_string(e.i);
    case eng::Store::ValueType::Float: return fmt::format("{}", e.f);
    case eng::Store::ValueType::String: return e.s;
  }
  return {};
}

nlohmann::ordered_json EntryJson(const eng::Store::Entry& e) {
  switch (e.type) {
    case eng::Store::ValueType::Int: return e.i;
    case eng::Store::ValueType::Float: return e.f;
    case eng::Store::ValueType::String: return e.s;
  }
  return nullptr;
}

}  // namespace

Summary Summarize(eng::Engine& engine, const PlayResult& play) {
  // Held until the return, so that Analytics::Get(), which is given no engine, is called within
  // this engine's scope.
  eng::Engine::Scope scope(engine);
  Summary s;
  s.play = play;
  // Without a store the coins, entries and failed writes keep their empty defaults, and ExitCode
  // then sees no failed write.
  if (eng::Store* store = engine.TryService<eng::Store>()) {
    s.coins = store->GetInt(Keys::Score);
    // The order here is the order of the entries in both outputs. Keys absent from the store are
    // left out rather than shown as zero.
    const std::string main[] = {Keys::Score,     Keys::Gems,       Keys::OpneLevels, Keys::CurrentLevel,
                                Keys::Session,   Keys::Volume,     Keys::SelectedPet, Keys::ClothChange,
                                Keys::RemoveAds, Keys::GDPR,       Keys::NPA,         Keys::EnableAds,
                                Keys::CurrentRewardIndex, Keys::RateUs};
    for (const std::string& key : main)
      if (auto e = store->Find(key)) s.entries.push_back(*e);
    s.failedWrites = store->failedWrites();
    s.lastWriteError = store->lastWriteError();
  }
  for (const auto& e : sdk::firebase::Analytics::Get().events()) ++s.events[e.name];
  namespace adsim = sdk::adsim;
  adsim::AdSim& sim = adsim::AdSim::Of(engine);
  // The casts rely on networks and formats being numbered from 0 without gaps.
  for (int n = 0; n < adsim::kNetworks; ++n)
    for (int f = 0; f < adsim::kFormats; ++f) {
      adsim::FormatStats st = sim.stats(adsim::Network(n), adsim::Format(f));
      if (st.requests == 0 && st.impressions == 0) continue;
      auto& a = s.adverts[fmt::format("{} {}", adsim::NetworkName(adsim::Network(n)), adsim::FormatName(adsim::Format(f)))];
      // Filled by position, in the field order of Summary::Adverts. The first three are all ints,
      // so a swap would compile unnoticed.
      a = {st.requests, st.fills, st.impressions, st.revenue};
    }
  // Both titles get an entry even when no such popup appeared, so a reader finds 0 rather than a
  // missing name.
  for (const char* title : {"Uh-Oh", "Attention"}) {
    auto it = play.popups.find(title);
    s.advertPopups[title] = it == play.popups.end() ? 0 : it->second;
  }
  rusage usage{};
  // Linux reports ru_maxrss in kilobytes, so 204800 becomes 200 MB. If the call fails the figure
  // stays 0.
  if (getrusage(RUSAGE_SELF, &usage) == 0) s.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return s;
}

// Members print in the order they are added. stuckAt and lastWriteError appear just when there is
// something to tell, so readers must treat them as optional.
std::string SummaryJson(const Summary& s) {
  nlohmann::ordered_json j;
  j["finished"] = s.play.finished;
  j["stuck"] = s.play.stuck;
  if (s.play.stuck) j["stuckAt"] = s.play.stuckReport;
  j["levelsCompleted"] = s.play.completed.size();
  j["completed"] = s.play.completed;
  j["skipped"] = s.play.skipped;
  j["coins"] = s.coins;
  // Starts as an explicit object so that an empty set prints as {} and not null; the same holds
  // for the groups below.
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  for (const auto& e : s.entries) entries[e.key] = EntryJson(e);
  j["store"] = entries;
  nlohmann::ordered_json events = nlohmann::ordered_json::object();
  for (auto& [name, count] : s.events) events[name] = count;
  j["events"] = events;
  nlohmann::ordered_json adverts = nlohmann::ordered_json::object();
  for (auto& [name, a] : s.adverts)
    adverts[name] = {{"requests", a.requests}, {"fills", a.fills}, {"impressions", a.impressions}, {"revenue", a.revenue}};
  j["adverts"] = adverts;
  nlohmann::ordered_json popups = nlohmann::ordered_json::object();
  for (auto& [title, count] : s.advertPopups) popups[title] = count;
  j["advertPopups"] = popups;
  j["simulatedSeconds"] = s.play.simulatedSeconds;
  j["wallSeconds"] = s.play.wallSeconds;
  j["frames"] = s.play.frames;
  // 120 simulated seconds in 0.5 wall seconds give 240. A wall time of 0 gives 0 instead of a
  // division by zero.
  j["speedup"] = s.play.wallSeconds > 0 ? s.play.simulatedSeconds / s.play.wallSeconds : 0.0;
  j["peakRssMB"] = s.peakRssMb;
  j["failedWrites"] = s.failedWrites;
  if (!s.lastWriteError.empty()) j["lastWriteError"] = s.lastWriteError;
  // Stored text need not be UTF-8: replace bad bytes rather than throw.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string SummaryText(const Summary& s) {
  std::string out;
  std::string levels;
  // The separator goes before every level but the first: levels 1, 2 and 5 end up as "levels
  // completed: 3 (1 2 5)".
  for (int l : s.play.completed) levels += (levels.empty() ? "" : " ") + std::to_string(l);
  out += fmt::format("levels completed: {} ({})\n", s.play.completed.size(), levels.empty() ? "none" : levels);
  if (s.play.skipped) out += fmt::format("levels skipped: {}\n", s.play.skipped);
  out += fmt::format("coins: {}\n", s.coins);
  // Left without a line end: each following heading opens with the newline that closes the line
  // before it, so a new section must do the same.
  out += "store:";
  for (const auto& e : s.entries) out += fmt::format(" {}={}", e.key, EntryText(e));
  out += "\nevents:";
  for (auto& [name, count] : s.events) out += fmt::format(" {}={}", name, count);
  out += "\nadverts (requests/fills/impressions, revenue):";
  for (auto& [name, a] : s.adverts)
    out += fmt::format("\n  {}: {}/{}/{}, {:.4f} USD", name, a.requests, a.fills, a.impressions, a.revenue);
  out += "\nadvert popups:";
  for (auto& [title, count] : s.advertPopups) out += fmt::format(" \"{}\"={}", title, count);
  out += fmt::format("\nsimulated: {:.1f} s, wall: {:.3f} s ({:.0f}x real time), peak memory {:.1f} MB\n",
                     s.play.simulatedSeconds, s.play.wallSeconds,
                     s.play.wallSeconds > 0 ? s.play.simulatedSeconds / s.play.wallSeconds : 0.0, s.peakRssMb);
  if (s.play.stuck) out += "stuck: " + s.play.stuckReport + "\n";
  if (s.failedWrites)
    out += fmt::format("failed writes: {} (the settings file does not hold what is shown above){}\n", s.failedWrites,
                       s.lastWriteError.empty() ? "" : "; last: " + s.lastWriteError);
  return out;
}

// Skipped levels do not affect the status, but a single failed write makes even a finished run
// return 1.
int ExitCode(const Summary& s) { return s.play.finished && s.failedWrites == 0 ? 0 : 1; }

}  // namespace autoplay
