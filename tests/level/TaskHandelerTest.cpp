/*
 * Runs a TaskHandeler on a level root with three tasks and follows it through a level: start on
 * foot or in the car, the timed description panel, the steps from task to task and their score.
 * The fixture wires the fields; a test may change them, then calls StartLevel, and after the
 * starting wait of one second the first task is playable. Later tests cover components around the
 * task list, such as spawn placement, trigger volumes and the task-done marker. Times are counted
 * in 30 steps per second, so checks leave a small margin around each expected moment.
 */
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "level/Companions.h"
#include "level/TaskHandeler.h"
#include "platform/device/Device.h"
#include "platform/engine/Physics.h"
#include "platform/media/Audio.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"
#include "tests/level/LevelWorld.h"

namespace {

using leveltest::LevelRig;
namespace ctl = sdk::controllers;

// Index into rig.roots as well as the default level number, so the root the controller switches on
// is the one with the task list.
constexpr int kLevel = 3;

// Level root 3 with three tasks (entries 1..3), each task root with a "Path" child, a description and a
// button per task, three pets, the player, a car with its way-arrow and the third-person camera.
class TaskHandelerTest : public ::testing::Test {
 protected:
  TaskHandelerTest() {
    root = rig.roots[kLevel];
    tasks = root->AddComponent<TaskHandeler>();
    tasks->GameControllerActive = rig.level->GamePlayUI;
    tasks->ScreenUI = rig.level->ScreenUI;
    tasks->LevelDecPanel = rig.Make("LevelDecPanel", false);
    tasks->LevelDec = rig.Make("LevelDec", false);
    tasks->LevelDecCloesBtn = rig.Make("LevelDecClose", false);
    click = rig.Make("Click")->AddComponent<eng::AudioSource>();
    click->clip = std::make_shared<eng::AudioClip>();
    // Keeps playCount at zero until the closing of the description plays the click.
    click->playOnAwake = false;
    tasks->audioData = click;
    for (int i = 0; i <= 3; ++i) {
      // The lists are indexed by task number, which starts at 1; empty entries at 0 keep the three
      // of them aligned.
      if (i == 0) {
        tasks->TaskAssets.emplace_back();
        tasks->Taskdec.emplace_back();
        tasks->TaskButton.emplace_back();
        continue;
      }
      eng::GameObject* t = rig.Make("Task" + std::to_string(i), false, root);
      rig.Make("Path", false, t);
      tasks->TaskAssets.push_back(t);
      tasks->Taskdec.push_back(rig.Make("Desc" + std::to_string(i), false));
      tasks->TaskButton.push_back(rig.Make("Button" + std::to_string(i), true));
    }
    player = rig.level->Player.get();
    // Switched off so that a test can see the level start bring the player on.
    player->SetActive(false);
    tasks->Player = player;
    spawn = rig.Make("Spawn", true, root);
    spawn->transform().localPosition = {4, 0, 2};
    spawn->transform().SetEulerAngles({0, 90, 0});
    tasks->spawnPoint = spawn;
    for (int i = 0; i < 3; ++i) {
      eng::GameObject* p = rig.Make("Pet" + std::to_string(i + 1), false);
      p->AddComponent<pet>();
      tasks->Pets.push_back(p);
    }
    // Not a pet number: this value is handed on to the selected pet's own selectedPlayer field.
    tasks->selectedPlayer = 2;
    car = rig.Make("Car", false);
    // A child of the car, since nothing else connects the two: the task list has to find the arrow
    // below the car.
    arrow = rig.Make("Arrow", true, car)->AddComponent<destinationDirection>();
    tasks->car = car;
    tasks->carspawnPoint = rig.Make("CarSpawn", true, root);
    tasks->carspawnPoint->transform().localPosition = {-10, 0, 5};
    tasks->target = rig.Make("Destination");
    camera = rig.Make("PlayerCam")->AddComponent<ctl::ThirdPersonCamera>();
    auto states = std::make_shared<ctl::CameraStateListData>();
    // Two states, with "Strafing" second, so that selecting it differs from merely taking the
    // first entry.
    states->tpCameraStates = {{"Default"}, {"Strafing"}};
    tasks->_tpsCamera = camera;
    tasks->state1 = states;
    // Explains the Run(1.05) in the tests: just over this wait, so the level start is complete.
    tasks->startingWait = 1;
  }

  // The level number has to be stored before the first frame, as the controller's start step runs
  // there. Changes to the fields of tasks belong before this call too.
  void StartLevel(int level = kLevel) {
    Keys::CurrentLevel.Set(level);
    rig.Start();
  }

  testing_support::GameWorld world;
  LevelRig rig{world};
  eng::GameObject* root = nullptr;
  TaskHandeler* tasks = nullptr;
  eng::AudioSource* click = nullptr;
  eng::GameObject* player = nullptr;
  eng::GameObject* spawn = nullptr;
  eng::GameObject* car = nullptr;
  destinationDirection* arrow = nullptr;
  ctl::ThirdPersonCamera* camera = nullptr;
};

// An empty reference counts as not shown, and an active object under an inactive parent does too.
bool Shown(const eng::Ref<eng::GameObject>& o) { return o && o->activeInHierarchy(); }
// The first child is the "Path" object, so the task root needs at least one child. The task number
// is not range-checked; only 1 to 3 are valid here.
bool PathShown(TaskHandeler& t, int task) { return t.TaskAssets[task]->transform().GetChild(0)->gameObject()->activeInHierarchy(); }

TEST_F(TaskHandelerTest, LevelStartPlacesThePlayerAndPetAndOpensTheDescription) {
  Keys::SelectedPet.Set(2);
  StartLevel();
  // Pet numbers start at 1 and list positions at 0, so pet 2 is Pets[1].
  eng::GameObject* pet2 = tasks->Pets[1].get();
  EXPECT_EQ(pet2->transform().position(), spawn->transform().position());
  EXPECT_EQ(pet2->GetComponent<pet>()->selectedPlayer, 2);
  // Already placed and given its player number, but it appears only after the starting wait.
  EXPECT_FALSE(pet2->activeSelf());
  EXPECT_TRUE(Shown(tasks->Taskdec[1]));
  EXPECT_FALSE(Shown(tasks->TaskAssets[1]));

  rig.Run(1.05);
  EXPECT_TRUE(PathShown(*tasks, 1));
  EXPECT_TRUE(Shown(tasks->LevelDecPanel));
  EXPECT_TRUE(Shown(tasks->LevelDec));
  EXPECT_TRUE(player->activeSelf());
  EXPECT_TRUE(pet2->activeSelf());
  EXPECT_FALSE(tasks->Pets[0]->activeSelf());
  EXPECT_FALSE(car->activeSelf());
  EXPECT_EQ(camera->currentStateName, "Strafing");
  // playerFlag is off: the player stays where the scene put it.
  EXPECT_NE(player->transform().position(), spawn->transform().position());

  // The panel opened about 1 s into the level and stays 5 s. This check is at 5.85 s, the next at
  // 6.15 s, when it must be closed with a single click sound.
  rig.Run(4.8);
  EXPECT_TRUE(Shown(tasks->LevelDecPanel));
  rig.Run(0.3);
  EXPECT_FALSE(Shown(tasks->LevelDecPanel));
  EXPECT_FALSE(Shown(tasks->LevelDec));
  EXPECT_EQ(click->playCount(), 1);
}

TEST_F(TaskHandelerTest, PlayerFlagGivesThePlayerTheSpawnPlacement) {
  tasks->playerFlag = true;
  StartLevel();
  rig.Run(1.05);
  EXPECT_EQ(player->transform().position(), spawn->transform().position());
  // The spawn point is turned by 90 degrees, so a player that kept its own rotation would fail
  // here.
  EXPECT_LT(eng::Quat::Angle(player->transform().rotation(), spawn->transform().rotation()), 0.1f);
}

// A level number with the two things that depend on it: whether the level26 component is called,
// and whether the controls for walking replace those for driving.
struct CarStartCase {
  const char* name;
  int level;
  bool level26Called;
  bool onFootFromCar;
};

class CarStartTest : public TaskHandelerTest, public ::testing::WithParamInterface<CarStartCase> {};

TEST_P(CarStartTest, StartsInTheCarWithoutPlayerOrPet) {
  const CarStartCase& c = GetParam();
  Keys::SelectedPet.Set(1);
  tasks->startWithPlayer = false;
  tasks->carFlag = true;
  // Driving objects start on and the walking UI off, so only a level with onFootFromCar changes
  // these three.
  tasks->DriveCamera = rig.Make("DriveCamera");
  tasks->DriveCanvas = rig.Make("DriveCanvas");
  tasks->MobileUI = rig.Make("MobileUI", false);
  level26* switcher = rig.Make("Level26Switch")->AddComponent<level26>();
  switcher->MobileUI = rig.Make("SwitchMobileUI");
  switcher->DriveUI = rig.Make("SwitchDriveUI", false);
  // The controller switches on root c.level; this test's task list sits on root 3 whatever the number.
  StartLevel(c.level);
  // For levels 25 and 26 the controller activates another root, so the one with the task list is
  // switched on by hand.
  root->SetActive(true);
  rig.Run(1.05);

  EXPECT_TRUE(car->activeSelf());
  EXPECT_FALSE(player->activeSelf());
  EXPECT_FALSE(tasks->Pets[0]->activeSelf());
  EXPECT_EQ(car->transform().position(), tasks->carspawnPoint->transform().position());
  // The arrow had no target before; the start in the car must pass the destination on to it.
  EXPECT_EQ(arrow->target.get(), tasks->target.get());
  // A call of level26 shows up as a swap: its DriveUI goes on and its MobileUI goes off.
  EXPECT_EQ(switcher->DriveUI->activeSelf(), c.level26Called);
  EXPECT_EQ(switcher->MobileUI->activeSelf(), !c.level26Called);
  EXPECT_EQ(tasks->DriveCamera->activeSelf(), !c.onFootFromCar);
  EXPECT_EQ(tasks->DriveCanvas->activeSelf(), !c.onFootFromCar);
  EXPECT_EQ(tasks->MobileUI->activeSelf(), c.onFootFromCar);
}

// The component named level26 is expected to act at level 25 and not at level 26, which instead
// leaves the driving view for the walking controls. Level 3 does neither.
INSTANTIATE_TEST_SUITE_P(Cases, CarStartTest,
                         ::testing::Values(CarStartCase{"level_3", 3, false, false},
                                           CarStartCase{"level_25", 25, true, false},
                                           CarStartCase{"level_26", 26, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskHandelerTest, NextTaskWithoutDelayIsPlayableOnTheNextFrame) {
  Keys::Score.Set(10);
  StartLevel();
  rig.Run(1.05);
  tasks->StartNewTask(0);
  EXPECT_EQ(tasks->taskNo, 2);
  // A step to the next task pays 50: 10 + 50 = 60, in the store and in the text alike.
  EXPECT_EQ(Keys::Score.Get(), 60);
  EXPECT_EQ(rig.scoreText->text, "60");
  EXPECT_FALSE(Shown(tasks->TaskAssets[1]));
  EXPECT_FALSE(Shown(tasks->Taskdec[1]));
  EXPECT_TRUE(Shown(tasks->Taskdec[2]));
  // Even with a delay of 0 the new task is not playable at once. The old one is gone and the
  // controls are scaled to zero until the next frame.
  EXPECT_FALSE(PathShown(*tasks, 2));
  EXPECT_EQ(tasks->ScreenUI->transform().localScale, eng::Vec3::zero());
  rig.Run(1.0 / 30.0);
  EXPECT_TRUE(PathShown(*tasks, 2));
  EXPECT_EQ(tasks->ScreenUI->transform().localScale, eng::Vec3::one());
  EXPECT_EQ(tasks->GameControllerActive->transform().localScale, eng::Vec3::one());
}

TEST_F(TaskHandelerTest, NextTaskWaitsForItsCutScene) {
  StartLevel();
  rig.Run(1.05);
  // Hides the button of the task being left, here number 1, and passes its argument on as the
  // delay before task 2 opens.
  tasks->BtnTaskPress(2.0f);
  EXPECT_FALSE(tasks->TaskButton[1]->activeSelf());
  rig.Run(1.9);
  EXPECT_FALSE(PathShown(*tasks, 2));
  EXPECT_EQ(tasks->GameControllerActive->transform().localScale, eng::Vec3::zero());
  rig.Run(0.2);
  EXPECT_TRUE(PathShown(*tasks, 2));
  EXPECT_EQ(tasks->GameControllerActive->transform().localScale, eng::Vec3::one());
}

TEST_F(TaskHandelerTest, NoStepPastTheLastTask) {
  Keys::Score.Set(0);
  StartLevel();
  rig.Run(1.05);
  tasks->StartNewTask(0);
  // Called before the first step has finished opening its task. Both still count: the number goes
  // from 1 to 3 and the score to 2 x 50 = 100.
  tasks->StartNewTask(0);
  EXPECT_EQ(tasks->taskNo, 3);
  EXPECT_EQ(Keys::Score.Get(), 100);
  rig.Run(0.1);
  // With task 3 the last, the press must change neither number nor score, and must not leave the
  // controls hidden, since no later step would bring them back.
  tasks->BtnTaskPress(0);
  EXPECT_EQ(tasks->taskNo, 3);
  EXPECT_EQ(Keys::Score.Get(), 100);
  EXPECT_TRUE(Shown(tasks->TaskAssets[3]));
  EXPECT_EQ(tasks->ScreenUI->transform().localScale, eng::Vec3::one());
  EXPECT_TRUE(world.log().Contains("StartNewTask: task 3 is the last"));
}

TEST_F(TaskHandelerTest, VibrationBurstGivesFivePulsesOnceInALevelRun) {
  StartLevel();
  auto& device = eng::Device::Current();
  // The device may already have counted pulses, so only the difference is compared.
  int before = device.vibrationCount();
  tasks->DoMultipleVibration();
  // The first pulse comes within the call; the other four follow, one in each 0.3 s run.
  EXPECT_EQ(device.vibrationCount() - before, 1);
  for (int pulse = 2; pulse <= 5; ++pulse) {
    rig.Run(0.3);
    EXPECT_EQ(device.vibrationCount() - before, pulse) << "pulse " << pulse;
  }
  rig.Run(1.0);
  EXPECT_EQ(device.vibrationCount() - before, 5);
  // Ends at 10 after five pulses, so it is not a plain count of them.
  EXPECT_EQ(tasks->countVibration, 10);

  // A second burst in the same level run must stay silent, even after 2 s.
  tasks->DoMultipleVibration();
  rig.Run(2.0);
  EXPECT_EQ(device.vibrationCount() - before, 5);
}

TEST_F(TaskHandelerTest, PetNumbersWithoutEntryChangeNothing) {
  // Pet 7 would be list position 6, but the three pets take up 0 to 2. The log line names the
  // position, not the pet number.
  Keys::SelectedPet.Set(7);
  StartLevel();
  rig.Run(1.05);
  for (auto& p : tasks->Pets) EXPECT_FALSE(p->activeSelf());
  EXPECT_TRUE(world.log().Contains("Pets: no entry 6"));
}

TEST_F(TaskHandelerTest, DescriptionCloseRestartsItsFiveSeconds) {
  StartLevel();
  rig.Run(1.05);  // description opened
  rig.Run(3.0);
  // Called about 4.05 s into the level, so closing moves from about 6 s to about 9 s. The check at
  // 8.85 s finds the panel open and no click, which shows that the earlier timer was dropped.
  tasks->closeLevelDialoguefor2();
  rig.Run(4.8);
  EXPECT_TRUE(Shown(tasks->LevelDecPanel));
  EXPECT_EQ(click->playCount(), 0);
  rig.Run(0.3);
  EXPECT_FALSE(Shown(tasks->LevelDecPanel));
  EXPECT_FALSE(Shown(tasks->LevelDec));
  EXPECT_EQ(click->playCount(), 1);
  tasks->LevelDecComplted();
  EXPECT_TRUE(Shown(tasks->LevelDecCloesBtn));
}

// ---- satellites ----------------------------------------------------------------------------------------------

TEST_F(TaskHandelerTest, SpawnOnTaskPlacesThePlayerAimsItsArrowAndShowsThePet) {
  Keys::SelectedPet.Set(3);
  eng::GameObject* walker = rig.Make("TaskPlayer");
  auto* walkerArrow = rig.Make("Arrow", true, walker)->AddComponent<destinationDirection>();
  // Created inactive so that all fields are set before the component wakes.
  auto* spawnOn = rig.Make("SpawnOnTask", false)->AddComponent<SpawnOnTask>();
  spawnOn->player = walker;
  spawnOn->spawnPoint = spawn;
  spawnOn->HasCar = true;
  spawnOn->target = tasks->target;
  spawnOn->Pets = tasks->Pets;
  // Differs from the pet number 3 to tell the two apart: the number picks Pets[2], this value goes
  // into that pet's selectedPlayer.
  spawnOn->selectedPlayer = 4;
  spawnOn->gameObject()->SetActive(true);
  rig.Start();
  EXPECT_EQ(walker->transform().position(), spawn->transform().position());
  EXPECT_LT(eng::Quat::Angle(walker->transform().rotation(), spawn->transform().rotation()), 0.1f);
  // The arrow is only a child of the walker and is assigned to no field, so it must be found
  // through the player object.
  EXPECT_EQ(walkerArrow->target.get(), tasks->target.get());
  eng::GameObject* pet3 = tasks->Pets[2].get();
  EXPECT_TRUE(pet3->activeSelf());
  EXPECT_EQ(pet3->transform().position(), spawn->transform().position());
  EXPECT_EQ(pet3->GetComponent<pet>()->selectedPlayer, 4);
  EXPECT_FALSE(tasks->Pets[0]->activeSelf());
}


struct PositionCase {
  const char* state;
  float expectScale;
};

class ControllerPositionTest : public TaskHandelerTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(ControllerPositionTest, ComparesTheWordExactly) {
  eng::GameObject* rotate = rig.Make("Rotate");
  // Half size is neither of the two results, so a word that is not recognised is visible as an
  // unchanged 0.5.
  rotate->transform().localScale = {0.5f, 0.5f, 0.5f};
  auto* enabler = rig.Make("Enabler", false)->AddComponent<PlayerControllerEnabler>();
  enabler->RotateMobileUI = rotate;
  enabler->state = GetParam().state;
  enabler->gameObject()->SetActive(true);
  rig.Start();
  EXPECT_FLOAT_EQ(rotate->transform().localScale.x, GetParam().expectScale);
}

// "Show" gives 1 and "Hide" gives 0; "show" differs only in the case of its first letter and must
// leave the scale alone.
INSTANTIATE_TEST_SUITE_P(Cases, ControllerPositionTest,
                         ::testing::Values(PositionCase{"Show", 1}, PositionCase{"Hide", 0}, PositionCase{"show", 0.5f},
                                           PositionCase{"", 0.5f}));

// A body tagged "Player" walked into trigger volumes by moving its transform.
struct Walker {
  // Parks the body at (100, 0, 100), clear of the volumes; Away returns it there to cause an exit.
  Walker(LevelRig& rig, const char* tag) {
    body = rig.Make("Walker");
    body->tag = tag;
    body->AddComponent<eng::Rigidbody>();
    body->AddComponent<eng::BoxCollider>();
    body->transform().localPosition = {100, 0, 100};
  }
  void MoveTo(eng::GameObject* o) { body->transform().SetPosition(o->transform().position()); }
  void Away() { body->transform().SetPosition({100, 0, 100}); }
  eng::GameObject* body;
};

// The position is a parameter because one test uses two volumes, which must lie far enough apart
// for the body to touch one at a time.
eng::GameObject* Volume(LevelRig& rig, const char* name, eng::Vec3 at) {
  eng::GameObject* v = rig.Make(name);
  v->transform().localPosition = at;
  v->AddComponent<eng::BoxCollider>()->isTrigger = true;
  return v;
}

TEST_F(TaskHandelerTest, TriggerVolumesStartTasksOfferButtonsAndMarkTasksDone) {
  StartLevel();
  rig.Run(1.05);
  // The tag is not "Player" on purpose: the button offer and the automatic start must both answer
  // to this body.
  Walker walker(rig, "Untagged");
  eng::GameObject* zone = Volume(rig, "Zone", {0, 0, 20});
  auto* offer = zone->AddComponent<TaskButtonEnabeler>();
  offer->TaskButton = rig.Make("OfferedButton", false);
  eng::GameObject* gate = Volume(rig, "Gate", {0, 0, 40});
  auto* autoStart = gate->AddComponent<AutoTaskStart>();
  autoStart->CurrentLevelGO = root;
  autoStart->timelineDelay = 0.5f;

  walker.MoveTo(zone);
  rig.Run(0.1);
  EXPECT_TRUE(offer->TaskButton->activeSelf());
  walker.Away();
  rig.Run(0.1);
  EXPECT_FALSE(offer->TaskButton->activeSelf());

  walker.MoveTo(gate);
  rig.Run(0.1);
  // The number moves on entry, although timelineDelay is 0.5 s; the delay does not hold back the
  // count.
  EXPECT_EQ(tasks->taskNo, 2);

  // The task-done marker: confetti and hidden controls at once, the panel 2 s later.
  eng::GameObject* done = rig.Make("Done", false);
  auto* marker = done->AddComponent<TaskOnEnable>();
  marker->Confetti = rig.level->Confetti;
  marker->GamePlayUI = rig.level->GamePlayUI;
  marker->ScreenUI = rig.level->ScreenUI;
  marker->taskpanel = rig.level->taskpanel;
  // Lets the 0.5 s of the task just started run out, so that its return of the controls cannot
  // undo the hiding checked next.
  rig.Run(1.0);
  done->SetActive(true);
  EXPECT_TRUE(rig.level->Confetti->activeSelf());
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::zero());
  rig.Run(2.1);
  EXPECT_TRUE(rig.level->taskpanel->activeSelf());
  // Called directly, as a press of the panel's button would; panel and controls must change within
  // the call, without a frame.
  marker->OnNextTask();
  EXPECT_FALSE(rig.level->taskpanel->activeSelf());
  EXPECT_EQ(rig.level->GamePlayUI->transform().localScale, eng::Vec3::one());
}

}  // namespace
