#pragma once
// The task list of one level root: the level description, placing the player, car and pet, and the step
// from one task to the next with its cut-scene pause. Around it sit the satellites that start the next
// task from a trigger or a button, mark a task as done, place the player for a task and switch the pet
// and the rotate control. daughterTask, the level start of the daughter levels, shares the camera set-up.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/sdk/controllers/Controllers.h"

namespace eng {
class AudioSource;
class Collider;
}  // namespace eng

class TaskHandeler : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<TaskHandeler>> instanceTaskHandler;
  eng::Ref<sdk::controllers::ThirdPersonCamera> _tpsCamera;
  std::shared_ptr<sdk::controllers::CameraStateListData> state1;
  eng::Ref<eng::AudioSource> audioData;
  bool startWithPlayer = true;
  bool playerFlag = false;
  eng::Ref<eng::GameObject> Player;
  eng::Ref<eng::GameObject> spawnPoint;
  std::vector<eng::Ref<eng::GameObject>> Pets;
  int selectedPet = 0;
  int selectedPlayer = 0;
  bool carFlag = false;
  eng::Ref<eng::GameObject> car;
  eng::Ref<eng::GameObject> carspawnPoint;
  eng::Ref<eng::GameObject> target;
  float startingWait = 0;
  eng::Ref<eng::GameObject> LevelDecPanel;
  eng::Ref<eng::GameObject> LevelDec;
  eng::Ref<eng::GameObject> LevelDecCloesBtn;
  eng::Ref<eng::GameObject> GameControllerActive;
  eng::Ref<eng::GameObject> ScreenUI;
  std::vector<eng::Ref<eng::GameObject>> Timelines;
  std::vector<eng::Ref<eng::GameObject>> TaskAssets;
  std::vector<eng::Ref<eng::GameObject>> TaskButton;
  std::vector<eng::Ref<eng::GameObject>> Taskdec;
  int taskNo = 1;
  eng::Ref<eng::GameObject> DriveCamera;
  eng::Ref<eng::GameObject> DriveCanvas;
  eng::Ref<eng::GameObject> MobileUI;
  bool inHouseLevel = false;
  int countVibration = 0;

  void Start() override;

  void StartNewTask(float delay);
  void BtnTaskPress(float delay);
  void StartWait();
  void PetEnabler();
  void PetDisabler();
  void DoVibrate();
  void DoMultipleVibration();
  void closeLevelDialoguefor2();
  void LevelDecComplted();

 private:
  eng::Routine StartAfterWait();
  eng::Routine CloseDescription();
  eng::Routine ShowTaskPath(eng::Ref<eng::GameObject> path, float delay);
  eng::Routine VibrationPulse();
  void ShowPet(bool show);
  eng::Coroutine closing_;
};

class AutoTaskStart : public eng::Component {
 public:
  eng::Ref<eng::GameObject> CurrentLevelGO;
  float timelineDelay = 0;

  void OnTriggerEnter(eng::Collider& other) override;
};

class TaskButtonEnabeler : public eng::Component {
 public:
  eng::Ref<eng::GameObject> TaskButton;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};

class TaskOnEnable : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<TaskOnEnable>> instanceTE;
  eng::Ref<eng::GameObject> taskpanel;
  eng::Ref<eng::GameObject> Confetti;
  eng::Ref<eng::GameObject> TaskEnable;
  eng::Ref<eng::GameObject> GamePlayUI;
  eng::Ref<eng::GameObject> ScreenUI;

  void OnEnable() override;
  void Start() override;
  void OnNextTask();
};

class SpawnOnTask : public eng::Component {
 public:
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> spawnPoint;
  bool HasCar = false;
  eng::Ref<eng::GameObject> target;
  std::vector<eng::Ref<eng::GameObject>> Pets;
  int selectedPet = 0;
  int selectedPlayer = 0;

  void Start() override;
};

class PetEnabler : public eng::Component {
 public:
  eng::Ref<TaskHandeler> taskHandelerScript;
  bool petEnable = true;

  void Start() override;
};

class PlayerControllerEnabler : public eng::Component {
 public:
  eng::Ref<eng::GameObject> RotateMobileUI;
  std::string state;

  void Start() override;
  void changeControllerPosition(const std::string& position);
};

class daughterTask : public eng::Component {
 public:
  eng::Ref<eng::GameObject> GameControllerActive;
  eng::Ref<eng::GameObject> ScreenUI;
  eng::Ref<eng::GameObject> LevelDecPanel;
  eng::Ref<eng::GameObject> LevelDec;
  eng::Ref<eng::GameObject> LevelDesc;
  eng::Ref<eng::GameObject> Player1;
  eng::Ref<eng::GameObject> Player2;
  eng::Ref<eng::GameObject> Camera1;
  eng::Ref<eng::GameObject> Camera2;
  eng::Ref<sdk::controllers::ThirdPersonCamera> _tpsCamera;
  std::shared_ptr<sdk::controllers::CameraStateListData> state1;

  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void Begin();
  eng::Routine UiStep();
  eng::Routine CloseDescription();
};

namespace level {
// Gives a third-person camera the level's camera states and switches it to "Strafing".
void UseLevelCameraStates(const eng::Ref<sdk::controllers::ThirdPersonCamera>& camera,
                          const std::shared_ptr<sdk::controllers::CameraStateListData>& states);
}  // namespace level
