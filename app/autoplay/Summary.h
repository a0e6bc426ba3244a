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
  // Per network and format ("admob interstitial"), what the simulated networks were asked and paid.
  struct Adverts {
    int requests = 0, fills = 0, impressions = 0;
    double revenue = 0;
  };
  std::map<std::string, Adverts> adverts;
  // Popups the advertising manager showed, by title ("Uh-Oh", "Attention").
  std::map<std::string, int> advertPopups;
  double peakRssMb = 0;  // of the whole process so far
  // Writes of the settings store that did not reach the file (a full disk): the play-through then did
  // not save what it shows.
  int failedWrites = 0;
  std::string lastWriteError;
};

// 0 when the play-through finished and saved everything; otherwise 1.
int ExitCode(const Summary& s);

Summary Summarize(eng::Engine& engine, const PlayResult& play);
// One JSON document.
std::string SummaryJson(const Summary& s);
// A few readable lines.
std::string SummaryText(const Summary& s);

}  // namespace autoplay
