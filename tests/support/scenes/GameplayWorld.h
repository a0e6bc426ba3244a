#pragma once
// The gameplay scene from its file, entered as the menu enters it: every type registered, the shipped
// build list, scene 0's service object in place and one frame run before anything is loaded.
#include <string>

#include "platform/engine/Engine.h"
#include "tests/support/GameWorld.h"

class TaskHandeler;

namespace testing_support {

class GameplayWorld : public GameWorld {
 public:
  static constexpr double kFrame = 1.0 / 30.0;

  GameplayWorld();

  // Writes "CurrentLevel" (and unlocks it) and loads the gameplay scene, as the menu's level start does.
  void LoadLevel(int level);

  static std::string LevelPath(int level) { return "Levels/Level" + std::to_string(level); }
  eng::GameObject* At(const std::string& path) { return engine.FindByPath(path); }
  // Shown on screen (active, and no hidden parent panel).
  bool Shown(const std::string& path);
  // The task controller of that level's root.
  TaskHandeler* Tasks(int level);
};

}  // namespace testing_support
