#pragma once
// What a play-through leaves behind: levels completed, coins, the main settings entries, the analytics
// events sent (counted by name) and the simulated and wall time it took.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/Player.h"
#include "platform/store/Store.h"

namespace eng { class Engine; }

namespace autoplay {

struct Summary {
  PlayResult play;
  int coins = 0;
  // The main entries present in the store.
  std::vector<eng::Store::Entry> entries;
  std::map<std::string, int> events;
  double peakRssMb = 0;  // of the whole process so far
};

Summary Summarize(eng::Engine& engine, const PlayResult& play);
// One JSON document.
std::string SummaryJson(const Summary& s);
// A few readable lines.
std::string SummaryText(const Summary& s);

}  // namespace autoplay
