/*
 * Builds a small gameplay scene in code, so that level tests can run the real controller without
 * loading a scene file. The constructor registers the types, installs the scene services and then
 * creates the controller and the objects its fields point to. Objects that a level start or a
 * handler switches on begin inactive, so tests can see the change. SetLevelState() fills the
 * stored progress and belongs before the start that reads it.
 */
#include "tests/level/LevelWorld.h"


#include "app/GameApp.h"
#include "level/LevelTypes.h"
#include "platform/device/Device.h"
#include "platform/io/SceneFile.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/types/PlatformTypes.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"
#include "tests/support/scenes/SceneServices.h"

namespace leveltest {

// The object is created first and switched off afterwards, before the caller adds components to
// it. A null parent leaves it without one.
eng::GameObject* LevelRig::Make(const std::string& name, bool active, eng::GameObject* parent) {
  eng::GameObject* o = world.Create(name, parent ? &parent->transform() : nullptr);
  if (!active) o->SetActive(false);
  return o;
}

// wire runs last, when the fields below are set, so it can replace them; an empty function is
// skipped.
LevelRig::LevelRig(testing_support::GameWorld& w, int levelCount, const std::function<void(LevelRig&)>& wire)
    : world(w) {
  app::RegisterAllTypes();
  scenes.Install(world.engine);
  // The batch lives until the constructor returns, so the whole scene, wire included, is built
  // inside it.
  eng::Engine::AwakeBatch batch(world.engine);
  testing_support::AddSceneServices(world.engine);

  level = Make("Managers")->AddComponent<LevelHandeler>();
  eng::GameObject* levels = Make("Levels");
  for (int i = 0; i < levelCount; ++i) {
    // Roots and AllLevels are filled in the same order, so a level number is the index into both.
    roots.push_back(Make("Level" + std::to_string(i), false, levels));
    level->AllLevels.push_back(roots.back());
  }
  level->drivingLevels = {6, 9, 23, 26};  // as the shipped scene has them
  eng::GameObject* canvas = Make("Canvas");
  level->GamePlayUI = Make("GamePlayUI", true, canvas);
  level->ScreenUI = Make("ScreenUI", true, canvas);
  level->playerUi = Make("PlayerUI", false, level->GamePlayUI.get());
  level->carUI = Make("CarUI", false, level->GamePlayUI.get());
  scoreText = Make("Coins", true, level->ScreenUI.get())->AddComponent<eng::Text>();
  level->ScoreText = scoreText;
  level->PausePanel = Make("PausePanel", false, canvas);
  eng::GameObject* loading = Make("LoadingPanel", false, canvas);
  level->LoadingPanel = loading;
  slider = Make("Slider", true, loading)->AddComponent<eng::Slider>();
  level->loadingSlider = slider;
  level->LevelCompletePanel = Make("LevelCompletePanel", false, canvas);
  rewardText = Make("Reward", true, level->LevelCompletePanel.get())->AddComponent<eng::Text>();
  rewardText1 = Make("Reward1", true, level->LevelCompletePanel.get())->AddComponent<eng::Text>();
  level->rewardIncrease = rewardText;
  level->rewardIncrease1 = rewardText1;
  // This one starts active because a test checks that it gets hidden.
  level->nextBtnForLastLevel = Make("NextForLastLevel", true, level->LevelCompletePanel.get());
  level->taskpanel = Make("TaskPanel", false, canvas);
  level->TaskEnable = Make("TaskEnable", false, canvas);
  level->LowCoin = Make("LowCoin", false, canvas);
  level->Confetti = Make("Confetti", false);
  level->ConfettiParticles = Make("ConfettiParticles", false);
  level->playerCam = Make("PlayerCam", false);
  level->carCam = Make("CarCam", false);
  level->AudioListnerr = Make("AudioListener", false);
  level->environemnt = Make("Environment", false);
  // The player has no body, collider or tag here; tests that need physics add them.
  level->Player = Make("Player");
  if (wire) wire(*this);
}

void SetLevelState(int currentLevel, int opneLevels, int score) {
  Keys::CurrentLevel.Set(currentLevel);
  Keys::OpneLevels.Set(opneLevels);
  Keys::Score.Set(score);
}

}  // namespace leveltest
