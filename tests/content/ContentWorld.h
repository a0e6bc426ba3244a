#pragma once
// The shipped gameplay scene with its level roots, loaded the way the menu loads it, and a player that
// plays the level on screen through the world side only: it steers whatever the on-screen controls steer
// (the character or the car) toward the volumes of the current task, presses the level's buttons when
// they appear, carries on after task-done panels and closes the wardrobe.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "state/Keys.h"
#include "tests/support/scenes/GameplayWorld.h"

class TaskHandeler;
class LevelHandeler;

namespace content {

// One level root for every level number.
inline constexpr int kLevelRoots = Keys::LastLevel + 1;
inline constexpr double kFrame = testing_support::GameplayWorld::kFrame;

std::string LevelPath(int level);

class ContentWorld {
 public:
  // Writes "CurrentLevel" (and unlocks it) and loads the gameplay scene, as the menu's level start does.
  void LoadLevel(int level) { world.LoadLevel(level); }

  eng::GameObject* At(const std::string& path) { return world.At(path); }
  bool Shown(const std::string& path) { return world.Shown(path); }
  bool Active(const std::string& path);
  // A tap on the button at `path`, then one frame.
  bool Press(const std::string& path);
  void Run(double seconds) { world.Run(seconds, kFrame); }
  bool RunUntil(const std::function<bool()>& done, double seconds) { return world.RunUntil(done, seconds, kFrame); }

  LevelHandeler* Level() const;
  TaskHandeler* Tasks(int level) { return world.Tasks(level); }
  // Error lines logged so far.
  std::vector<std::string> Errors();

  testing_support::GameplayWorld world;
};

// What a play-through did, for the checks of a test.
struct PlayLog {
  std::vector<std::string> pressed;  // button paths, in order
  int taskDonePanels = 0;
  int tasksDone = 0;                 // task-done markers shown by the end
  bool panelOverCompletion = false;  // a task-done panel came up after the level was won
  bool walked = false;               // the character was steered
  bool drove = false;                // the car was steered
  bool completed = false;            // the completion panel came up
  std::string stuck;                 // where it stopped, when it did not complete
};

class LevelPlayer {
 public:
  LevelPlayer(ContentWorld& w, int level) : w_(w), level_(level) {}

  // Let the countdowns close the task-done panels instead of pressing their continue button.
  bool waitForCountdowns = false;
  // Called once for every task that becomes the current one (the first task included).
  std::function<void(int task)> onTask;

  // Plays from the current moment until the completion panel shows, for at most `seconds` of game time.
  PlayLog Play(double seconds = 300);

 private:
  // One look at the screen and at most one action; false when the run cannot go on.
  bool Step(PlayLog& log);
  eng::GameObject* Body(bool& driving);
  eng::GameObject* NextMarker(eng::GameObject& body);
  void Steer(eng::Vec3 point, bool driving);
  bool Press(const std::string& path, PlayLog& log);

  ContentWorld& w_;
  int level_;
  int lastTask_ = 0;
  bool panelCounted_ = false;
  bool won_ = false;  // the completion volume was reached: the character stands frozen
};

}  // namespace content
