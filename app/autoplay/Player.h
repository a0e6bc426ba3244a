#pragma once
// The play-through player: plays the game on the virtual clock the way a person would, acting only
// through the world side (pressing visible buttons, walking or driving toward the marker of the current
// task, answering dialogs, sitting through adverts). It reads the screen to decide, never calls a
// component's operation.
//
// It is a small state machine over what is on screen (splash, loading, menu panels, level description,
// task, task-done panel, completion panel, pause menu, dialogs) with one intent at a time, so that a run
// that makes no progress can say where it is and what it was trying to do.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace eng {
class Engine;
class GameObject;
class Scene;
}  // namespace eng

class AdsManager;
class TaskHandeler;

namespace autoplay {

// "0-27", "3", "1,4,9-12": sorted, without repeats; false with a reason for anything else or a number
// outside 0..Keys::LastLevel.
bool ParseLevels(std::string_view text, std::vector<int>& out, std::string& error);

struct PlayOptions {
  std::vector<int> levels;          // empty: the story levels, 0 to Keys::LastStoryLevel
  bool visitShops = false;          // visit the character shop, the pet screen and the reward box once
  double frameSeconds = 1.0 / 30.0;
  double stuckSeconds = 300;        // no progress for this long (simulated) ends the run as stuck
  double maxSeconds = 6 * 3600.0;   // simulated time cap, whatever happens
  uint64_t seed = 1;
  // Full-screen adverts are watched to their end; with closeAds they are closed as soon as a close is
  // offered. With pressRewarded the rewarded buttons it sees (double reward, watch-advert unlocks) are
  // pressed.
  bool closeAds = false;
  bool pressRewarded = false;
  // Told every new intent, as "[12.3 s] main menu: open the mode choice (Canvas/MainPanel/PlayBtn)".
  std::function<void(const std::string&)> trace;
};

enum class Screen {
  Splash, Loading, Dialog, Advert, InHouseAdvert, MainMenu, ModeChoice, LevelPanel, MenuOverlay, Shop,
  LevelDescription, Task, TaskDone, LevelComplete, Paused,
};
const char* ScreenName(Screen s);

struct Intent {
  std::string what;    // "start level 3", "walk to the marker of task 2"
  std::string target;  // the object path or point it is about
};

struct PlayResult {
  bool finished = false;         // every requested level completed
  bool stuck = false;
  std::string stuckReport;       // where, and what it was trying, when stuck
  std::vector<int> completed;    // levels in the order they were completed
  int skipped = 0;               // levels passed with the skip button
  std::map<std::string, int> popups;  // native popups answered, by title
  int rewardedPressed = 0;       // rewarded buttons pressed (with pressRewarded)
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  int64_t frames = 0;
};

class Player {
 public:
  Player(eng::Engine& engine, PlayOptions options);
  ~Player();

  // Plays from the current state of the game (normally right after scene 0 was loaded) until every
  // requested level is completed, no progress is made for `stuckSeconds`, or the app quits.
  PlayResult Run();

  // One look at the screen and at most one action. Run calls it every few frames.
  void Tick();

  Screen screen() const { return screen_; }
  const Intent& intent() const { return intent_; }
  // "scene Gameplay, level 3, task 2, screen task: walk to ... (Level3/Task2/Marker)"
  std::string Where() const;
  const PlayResult& result() const { return result_; }

 private:
  struct Memory;

  Screen Classify(const std::vector<SeenButton>& buttons) const;
  bool AdvertPending(const AdsManager& ads) const;
  void Act(const std::vector<SeenButton>& seen);
  void ActMenu(const std::vector<SeenButton>& buttons);
  void ActLevel(const std::vector<SeenButton>& buttons);
  void ActCompletion(const std::vector<SeenButton>& buttons);
  void ActShops(const std::vector<SeenButton>& buttons);
  void AnswerDialog();
  void AnswerAdvert();
  bool WalkToMarker();
  // Presses `button` unless a press was made a moment ago; whether it pressed.
  bool Press(const SeenButton& button, std::string_view what);
  void SetIntent(std::string_view what, std::string_view target = {});
  void NoteProgress();
  void OnNewScene();

  int CurrentLevel() const;
  // After an action of the player's: what the look read of the game may have changed.
  void Acted();
  // The task list of the level being played and its current task number (-1 when there is none).
  TaskHandeler* Tasks() const;
  int TaskNumber() const;
  bool Wanted(int level) const;
  // The first requested level not yet completed, or -1.
  int Goal() const;
  int NextGoalAfter(int level) const;

  eng::Engine& engine_;
  PlayOptions options_;
  Hands hands_;
  std::unique_ptr<Memory> memory_;
  Screen screen_ = Screen::Splash;
  Intent intent_;
  PlayResult result_;
};

}  // namespace autoplay
