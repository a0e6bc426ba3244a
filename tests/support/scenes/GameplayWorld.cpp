/*
 * Sets up an engine with the registered types, build list and service object, then loads scene 2
 * once the level keys are written, so its start-up can read them.
 */
#include "tests/support/scenes/GameplayWorld.h"

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "level/TaskHandeler.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"
#include "tests/support/scenes/SceneServices.h"

namespace testing_support {

GameplayWorld::GameplayWorld() {
  app::RegisterAllTypes();
  std::string error;
  // gtest's ASSERT macros cannot be used in a constructor, so a failed install is recorded and
  // set-up goes on.
  EXPECT_TRUE(InstallBuildList(&error)) << error;
  AddSceneServices(engine);
  engine.Step(kFrame);
}

void GameplayWorld::LoadLevel(int level) {
  Keys::CurrentLevel.Set(level);
  Keys::OpneLevels.Set(level);
  Keys::Volume.Set(1.0f);
  eng::SceneManager::LoadScene(2);
  engine.Step(kFrame);
  engine.Step(kFrame);
}

bool GameplayWorld::Shown(const std::string& path) {
  eng::GameObject* o = At(path);
  return o && eng::IsShown(*o);
}

TaskHandeler* GameplayWorld::Tasks(int level) {
  eng::GameObject* root = At(LevelPath(level));
  return root ? root->GetComponent<TaskHandeler>() : nullptr;
}

}  // namespace testing_support
