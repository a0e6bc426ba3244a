#pragma once
// Shared set-up of the level tests: every type registered once, a world with an in-memory store, the
// stand-in scenes of tests/support (counting their builds), and a level controller wired to the panels it
// drives.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "level/LevelHandeler.h"
#include "platform/engine/Engine.h"
#include "tests/support/GameWorld.h"

namespace eng {
class Text;
class Slider;
}  // namespace eng

namespace leveltest {

// A level controller with `levelCount` inactive level roots ("Level0"...), the panels, texts and UI roots
// it drives, an AdsManager and a LabAnalytics. `wire` runs before anything wakes (to set fields that the
// controller's creation step reads); everything wakes when the constructor returns. Start() (one frame)
// runs the controller's start step.
struct LevelRig {
  explicit LevelRig(testing_support::GameWorld& world, int levelCount = 29,
                    const std::function<void(LevelRig&)>& wire = {});
  void Start() { world.engine.Step(1.0 / 30.0); }
  // Runs `seconds` of game time at 30 frames per second.
  void Run(double seconds) { world.engine.RunFor(seconds, 1.0 / 30.0); }
  eng::GameObject* Make(const std::string& name, bool active = true, eng::GameObject* parent = nullptr);

  testing_support::GameWorld& world;
  testing_support::StandInScenes scenes;
  LevelHandeler* level = nullptr;
  std::vector<eng::GameObject*> roots;
  eng::Text* scoreText = nullptr;
  eng::Text* rewardText = nullptr;
  eng::Text* rewardText1 = nullptr;
  eng::Slider* slider = nullptr;
};

// Entries of the store as set up by a test.
void SetLevelState(int currentLevel, int opneLevels, int score = 0);

}  // namespace leveltest
