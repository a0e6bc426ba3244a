/*
 * Runs a level as a list of tasks: after a start-up wait it places player, car and pet, shows the
 * controls and a description that closes itself, then moves from task to task. StartNewTask is the
 * step that advances taskNo; buttons reach it through BtnTaskPress and triggers through
 * AutoTaskStart. Controls are hidden by scaling them to 0, and StartNewTask and TaskOnEnable count
 * on ShowTaskPath and OnNextTask to scale them back. The daughter level has its own start, without
 * a task list.
 */
#include "level/TaskHandeler.h"

#include "platform/device/Device.h"

#include <fmt/format.h>

#include "level/Companions.h"
#include "level/LevelCommon.h"
#include "level/LevelHandeler.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/media/Audio.h"
#include "state/Keys.h"

namespace {

// Paid when one task is left for the next, so neither the level start nor the last task pays
// through this path. With three tasks in array entries 1 to 3, two steps pay 100 in all.
constexpr int kCoinsPerTask = 50;
constexpr double kDescriptionSeconds = 5.0;
constexpr double kVibrationGap = 0.3;
constexpr int kLastPulseCount = 7;
constexpr const char* kStrafing = "Strafing";
// Level numbers whose car start switches to the level-26 set-up.
constexpr int kLevelCallsLevel26 = 25;
constexpr int kLevelOnFootFromCar = 26;

// Shows or hides an entry of a task array; a missing entry is logged and skipped.
void ShowEntry(std::vector<eng::Ref<eng::GameObject>>& items, int index, bool show, const char* what) {
  if (eng::GameObject* o = level::ObjectAt(items, index, what)) o->SetActive(show);
}

// Points the way-arrow on the first child of `holder` at `target`.
void AimArrow(eng::GameObject* holder, const eng::Ref<eng::GameObject>& target) {
  // Only child 0 is looked at, so putting another child in front of the arrow in the scene
  // disconnects it.
  eng::Transform* first = holder ? holder->transform().GetChild(0) : nullptr;
  auto* arrow = first ? first->gameObject()->GetComponent<destinationDirection>() : nullptr;
  if (arrow) arrow->target = target;
  else eng::Debug::LogWarning("no destinationDirection on the first child of " + (holder ? holder->path() : "?"));
}

// Moves pet number `petNumber` (1-based) to `spawnPoint` (rotation unchanged) and hands it the character.
eng::GameObject* PlacePet(std::vector<eng::Ref<eng::GameObject>>& pets, int petNumber,
                          const eng::Ref<eng::GameObject>& spawnPoint, int selectedPlayer) {
  // Pet 3 is Pets[2]. The pet is moved but not switched on; that is left to the caller. Without a
  // spawn point it stays where it is and still gets its character.
  eng::GameObject* p = level::ObjectAt(pets, petNumber - 1, "Pets");
  if (!p) return nullptr;
  if (spawnPoint) p->transform().SetPosition(spawnPoint->transform().position());
  if (auto* follower = p->GetComponent<pet>()) follower->selectedPlayer = selectedPlayer;
  return p;
}

}  // namespace

namespace level {
void UseLevelCameraStates(const eng::Ref<sdk::controllers::ThirdPersonCamera>& camera,
                          const std::shared_ptr<sdk::controllers::CameraStateListData>& states) {
  if (!camera) return;
  camera->CameraStateList = states;
  camera->ChangeState(kStrafing);
}
}  // namespace level

// ---- level root start ---------------------------------------------------------------------------------------

void TaskHandeler::Start() {
  // The saved choice replaces the value set in the scene, and 0 means no pet. A chosen pet is just
  // moved here; StartWait switches it on if startWithPlayer is set.
  selectedPet = Keys::SelectedPet.Get();
  if (selectedPet != 0) PlacePet(Pets, selectedPet, spawnPoint, selectedPlayer);
  eng::Debug::Log(fmt::format("Level root started, CurrentLevel {}", Keys::CurrentLevel.Get()));
  StartCoroutine(StartAfterWait());
  ShowEntry(Taskdec, 1, true, "Taskdec");
}

eng::Routine TaskHandeler::StartAfterWait() {
  co_await eng::WaitSeconds(startingWait);
  StartWait();
}

// Also registered as an operation, so a scene can call it directly and skip startingWait. It opens
// entry 1 because taskNo starts at 1; start-up does not use entry 0 of the task arrays.
void TaskHandeler::StartWait() {
  if (eng::GameObject* first = level::ObjectAt(TaskAssets, 1, "TaskAssets")) {
    first->SetActive(true);
    if (eng::Transform* path = first->transform().GetChild(0)) path->gameObject()->SetActive(true);
  }
  level::ScaleNow(GameControllerActive, 1);
  level::ScaleNow(ScreenUI, 1);
  level::SetActive(LevelDecPanel, true);
  closeLevelDialoguefor2();
  level::SetActive(LevelDec, true);
  // playerFlag and carFlag decide about placement only. Which of the two is switched on depends on
  // startWithPlayer below, and the other one is not hidden there.
  if (playerFlag && Player) level::PlaceAt(Player.get(), spawnPoint.get());
  if (carFlag && car) {
    level::PlaceAt(car.get(), carspawnPoint.get());
    AimArrow(car.get(), target);
    int current = Keys::CurrentLevel.Get();
    if (current == kLevelCallsLevel26) {
      if (level26::Instance) level26::Instance->Level26call();
      else eng::Debug::LogWarning("level 25 starts in the car but no level26 is registered");
    }
    if (current == kLevelOnFootFromCar) {
      level::SetActive(DriveCamera, false);
      level::SetActive(DriveCanvas, false);
      level::SetActive(MobileUI, true);
    }
  }
  if (startWithPlayer) {
    level::SetActive(Player, true);
    PetEnabler();
  } else {
    level::SetActive(car, true);
  }
  level::UseLevelCameraStates(_tpsCamera, state1);
  eng::Debug::Log(fmt::format("Level {} started", Keys::CurrentLevel.Get()));
}

// ---- level description ----------------------------------------------------------------------------------------

void TaskHandeler::closeLevelDialoguefor2() {
  // A second call restarts the five seconds instead of letting the older timer close the
  // description early. CloseDescription clears closing_ once its wait is over, so a finished
  // routine is not stopped later.
  if (closing_) StopCoroutine(closing_);
  closing_ = StartCoroutine(CloseDescription());
}

eng::Routine TaskHandeler::CloseDescription() {
  co_await eng::WaitSeconds(kDescriptionSeconds);
  closing_ = {};
  level::PlayClick(audioData);
  level::SetActive(LevelDecPanel, false);
  level::SetActive(LevelDec, false);
}

void TaskHandeler::LevelDecComplted() { level::SetActive(LevelDecCloesBtn, true); }

// ---- tasks ---------------------------------------------------------------------------------------------------

void TaskHandeler::BtnTaskPress(float delay) {
  // The button has to be hidden first: StartNewTask raises taskNo, after which the same index
  // would mean the next task's button.
  ShowEntry(TaskButton, taskNo, false, "TaskButton");
  StartNewTask(delay);
}

// With 4 entries, task 2 may advance to 3, but task 3 stops because 3 + 1 >= 4. The negative test
// is needed as well: -1 cast to size_t and raised by 1 wraps to 0 and would pass the size test.
// Together they keep TaskAssets[taskNo] in range after the increment.
void TaskHandeler::StartNewTask(float delay) {
  // Past the last task there is nothing to start: no coins, nothing hidden, the controls stay.
  if (taskNo < 0 || static_cast<size_t>(taskNo) + 1 >= TaskAssets.size()) {
    eng::Debug::LogError(fmt::format("StartNewTask: task {} is the last of {} ({} task entries); nothing started",
                                     taskNo, gameObject()->path(), TaskAssets.size()));
    return;
  }
  Keys::Score.Add(kCoinsPerTask);
  if (LevelHandeler::InstanceLevelH) LevelHandeler::InstanceLevelH->scoreUpdate();
  ShowEntry(Taskdec, taskNo, false, "Taskdec");
  ShowEntry(TaskAssets, taskNo, false, "TaskAssets");
  level::ScaleNow(GameControllerActive, 0);
  level::ScaleNow(ScreenUI, 0);
  taskNo += 1;
  ShowEntry(Taskdec, taskNo, true, "Taskdec");
  ShowEntry(TaskAssets, taskNo, true, "TaskAssets");
  eng::GameObject* task = TaskAssets[taskNo].get();
  eng::Transform* path = task ? task->transform().GetChild(0) : nullptr;
  StartCoroutine(ShowTaskPath(path ? path->gameObject() : nullptr, delay));
}

// The task object itself is already on; just its first child waits for the delay, along with the
// controls. A task without children still gets its controls back. The reference is taken by value
// so that the coroutine keeps its own copy while suspended.
eng::Routine TaskHandeler::ShowTaskPath(eng::Ref<eng::GameObject> path, float delay) {
  co_await eng::WaitSeconds(delay);
  level::ScaleNow(GameControllerActive, 1);
  level::ScaleNow(ScreenUI, 1);
  level::SetActive(path, true);
}

// ---- pet ------------------------------------------------------------------------------------------------------

void TaskHandeler::ShowPet(bool show) {
  // Relies on selectedPet, which Start loads from the saved choice; a call before that uses the
  // scene's value.
  if (selectedPet == 0) return;
  if (eng::GameObject* p = level::ObjectAt(Pets, selectedPet - 1, "Pets")) p->SetActive(show);
}

void TaskHandeler::PetEnabler() { ShowPet(true); }

void TaskHandeler::PetDisabler() { ShowPet(false); }

// ---- vibration ------------------------------------------------------------------------------------------------

void TaskHandeler::DoVibrate() { level::Vibrate(); }

void TaskHandeler::DoMultipleVibration() {
  if (countVibration > kLastPulseCount) return;
  level::Vibrate();
  StartCoroutine(VibrationPulse());
}

// The count rises once before and once after the next pulse is started. From 0, the phone is told
// to vibrate at counts 0, 1, 3, 5 and 7, five times at 0.3 second gaps; at 9 the chain stops and
// the count ends at 10. Nothing here resets it, so a later call returns at once.
eng::Routine TaskHandeler::VibrationPulse() {
  co_await eng::WaitSeconds(kVibrationGap);
  countVibration += 1;
  DoMultipleVibration();
  countVibration += 1;
}

// ---- satellites -----------------------------------------------------------------------------------------------

void AutoTaskStart::OnTriggerEnter(eng::Collider& /*other*/) {
  // The entering collider is not examined, so what can start the next task is decided by the
  // trigger's set-up in the scene.
  TaskHandeler* tasks = CurrentLevelGO ? CurrentLevelGO->GetComponent<TaskHandeler>() : nullptr;
  if (!tasks) {
    eng::Debug::LogError("AutoTaskStart on " + gameObject()->path() + ": CurrentLevelGO carries no TaskHandeler");
    return;
  }
  tasks->StartNewTask(timelineDelay);
  eng::Debug::Log("AutoTaskStart: next task from " + gameObject()->path());
}

void TaskButtonEnabeler::OnTriggerEnter(eng::Collider& /*other*/) { level::SetActive(TaskButton, true); }

void TaskButtonEnabeler::OnTriggerExit(eng::Collider& /*other*/) { level::SetActive(TaskButton, false); }

void TaskOnEnable::OnEnable() {
  if (LevelHandeler::InstanceLevelH) LevelHandeler::InstanceLevelH->onDisableTaskcmpl();
  else eng::Debug::LogError("TaskOnEnable: no level controller for the task-done panel");
  level::SetActive(Confetti, true);
  level::ScaleNow(GamePlayUI, 0);
  level::ScaleNow(ScreenUI, 0);
  eng::Debug::Log("Task done: " + gameObject()->path());
}

void TaskOnEnable::Start() {
  if (!instanceTE) instanceTE = this;
}

// Undoes what OnEnable did to the controls and closes the panel. It does not advance the task
// list; that takes a separate StartNewTask. Confetti is left as it is.
void TaskOnEnable::OnNextTask() {
  level::ScaleNow(GamePlayUI, 1);
  level::ScaleNow(ScreenUI, 1);
  level::SetActive(taskpanel, false);
  level::SetActive(TaskEnable, false);
}

void SpawnOnTask::Start() {
  level::PlaceAt(player.get(), spawnPoint.get());
  if (HasCar) AimArrow(player.get(), target);
  selectedPet = Keys::SelectedPet.Get();
  // Unlike TaskHandeler::Start, this also switches the pet on, at the same point as the player.
  if (selectedPet > 0)
    if (eng::GameObject* p = PlacePet(Pets, selectedPet, spawnPoint, selectedPlayer)) p->SetActive(true);
}

void PetEnabler::Start() {
  if (!taskHandelerScript) return;
  if (petEnable) taskHandelerScript->PetEnabler();
  else taskHandelerScript->PetDisabler();
}

void PlayerControllerEnabler::Start() {
  level::SetActive(RotateMobileUI, true);
  changeControllerPosition(state);
}

// The match is exact and case-sensitive; other text leaves the scale as it was. "Hide" leaves the
// object active at scale 0.
void PlayerControllerEnabler::changeControllerPosition(const std::string& position) {
  if (position == "Hide") level::ScaleNow(RotateMobileUI, 0);
  else if (position == "Show") level::ScaleNow(RotateMobileUI, 1);
}

// ---- daughter level start ---------------------------------------------------------------------------------------

void daughterTask::OnEnable() { Begin(); }

// The daughter's level is played with the pointer, so the cursor stays visible and free.
void daughterTask::Update() {
  // Repeated each frame, so a cursor lock made elsewhere lasts no longer than the next Update.
  eng::Cursor::SetVisible(true);
  eng::Cursor::SetLockState(eng::CursorLockMode::None);
}

void daughterTask::Start() {
  level::UseLevelCameraStates(_tpsCamera, state1);
  Begin();
}

// Called from both OnEnable and Start, so it has to bear repeating: it sets fixed states instead
// of toggling them. Each call starts its own UiStep, with its own closing timer. LevelDesc stays
// on after that timer.
void daughterTask::Begin() {
  level::SetActive(Player1, false);
  level::SetActive(Player2, true);
  level::SetActive(LevelDesc, true);
  StartCoroutine(UiStep());
}

eng::Routine daughterTask::UiStep() {
  co_await eng::WaitSeconds(0.1);
  level::ScaleNow(GameControllerActive, 1);
  level::ScaleNow(ScreenUI, 1);
  level::SetActive(LevelDecPanel, true);
  StartCoroutine(CloseDescription());
  level::SetActive(LevelDec, true);
  eng::Debug::Log(fmt::format("Daughter level {} described", Keys::CurrentLevel.Get()));
}

eng::Routine daughterTask::CloseDescription() {
  co_await eng::WaitSeconds(kDescriptionSeconds);
  level::SetActive(LevelDec, false);
  level::SetActive(LevelDecPanel, false);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(TaskHandeler) {
  using T = TaskHandeler;
  // closing_ is left out because it is the handle of a running coroutine, not scene data.
  r.Component<T>("TaskHandeler")
      IO_FIELDS(T, _tpsCamera, state1, audioData, startWithPlayer, playerFlag, Player, spawnPoint, Pets,
                   selectedPet, selectedPlayer, carFlag, car, carspawnPoint, target, startingWait,
                   LevelDecPanel, LevelDec, LevelDecCloesBtn, GameControllerActive, ScreenUI, Timelines,
                   TaskAssets, TaskButton, Taskdec, taskNo, DriveCamera, DriveCanvas, MobileUI, inHouseLevel,
                   countVibration)
      IO_OPS(T, StartNewTask, BtnTaskPress, StartWait, PetEnabler, PetDisabler, DoVibrate,
                DoMultipleVibration, closeLevelDialoguefor2, LevelDecComplted);
}

IO_REGISTER(AutoTaskStart) {
  r.Component<AutoTaskStart>("AutoTaskStart")
      IO_FIELDS(AutoTaskStart, CurrentLevelGO, timelineDelay);
}

IO_REGISTER(TaskButtonEnabeler) {
  r.Component<TaskButtonEnabeler>("TaskButtonEnabeler") IO_FIELDS(TaskButtonEnabeler, TaskButton);
}

IO_REGISTER(TaskOnEnable) {
  r.Component<TaskOnEnable>("TaskOnEnable")
      IO_FIELDS(TaskOnEnable, taskpanel, Confetti, TaskEnable, GamePlayUI, ScreenUI)
      IO_OPS(TaskOnEnable, OnNextTask);
}

IO_REGISTER(SpawnOnTask) {
  r.Component<SpawnOnTask>("SpawnOnTask")
      IO_FIELDS(SpawnOnTask, player, spawnPoint, HasCar, target, Pets, selectedPet, selectedPlayer);
}

IO_REGISTER(PetEnabler) {
  r.Component<PetEnabler>("PetEnabler")
      IO_FIELDS(PetEnabler, taskHandelerScript, petEnable);
}

IO_REGISTER(PlayerControllerEnabler) {
  r.Component<PlayerControllerEnabler>("PlayerControllerEnabler")
      IO_FIELDS(PlayerControllerEnabler, RotateMobileUI, state)
      IO_OPS(PlayerControllerEnabler, changeControllerPosition);
}

IO_REGISTER(daughterTask) {
  r.Component<daughterTask>("daughterTask")
      IO_FIELDS(daughterTask, GameControllerActive, ScreenUI, LevelDecPanel, LevelDec, LevelDesc, Player1,
                              Player2, Camera1, Camera2, _tpsCamera, state1);
}
