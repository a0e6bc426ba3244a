// The gameplay scene's level roots as data: every level 0..28 is there, its task arrays agree, every task
// has a way forward and the last one a way out, the paths are short, and the car is where it belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "level/LevelComplete.h"
#include "level/LevelHandeler.h"
#include "level/SetPieces.h"
#include "level/TaskHandeler.h"
#include "platform/engine/Physics.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"
#include "tests/content/ContentWorld.h"

namespace {

using content::ContentWorld;
using content::LevelPath;

// Levels whose controller switches to the driving camera and controls.
const std::set<int> kDrivingLevels = {6, 9, 23, 26};
// Levels that begin in the car: the driving levels except 26 (on foot beside the car), and 25.
const std::set<int> kCarStarts = {6, 9, 23, 25};

bool IsVolume(eng::GameObject& go) {
  for (eng::Collider* c : go.GetComponents<eng::Collider>())
    if (c->isTrigger) return true;
  return false;
}

// The first volume of a task path that the task is played through.
eng::GameObject* FirstTaskVolume(eng::GameObject& path) {
  for (eng::Transform* t : path.transform().children()) {
    eng::GameObject& go = *t->gameObject();
    if (IsVolume(go) && (go.GetComponent<AutoTaskStart>() || go.GetComponent<TaskButtonEnabeler>() ||
                         go.GetComponent<LevelComplete>()))
      return &go;
  }
  return nullptr;
}

// Whether a click starts the next task of `root`: through its task list or the trumpet set-piece.
bool StartsNextTask(const eng::Button& button, eng::GameObject& root) {
  for (const io::PersistentCall& c : button.onClick.calls) {
    if (c.target.get() == &root && c.component == "TaskHandeler" &&
        (c.method == "BtnTaskPress" || c.method == "StartNewTask"))
      return true;
    if (c.component == "trumptplay" && (c.method == "play" || c.method == "play2") && c.target)
      if (auto* trumpet = c.target->GetComponent<trumptplay>(); trumpet && trumpet->CurrentLevelGO.get() == &root)
        return true;
  }
  return false;
}

class LevelDataTest : public ::testing::Test {
 protected:
  // Any level will do: the scene holds every level root whichever one is played.
  void SetUp() override { w.LoadLevel(0); }
  ContentWorld w;
};

TEST_F(LevelDataTest, GameplaySceneLoadsAllLevelRootsWithoutErrors) {
  ASSERT_NE(w.Level(), nullptr) << "the gameplay scene did not load";
  EXPECT_EQ(w.Errors(), std::vector<std::string>{});
  ASSERT_EQ(w.Level()->AllLevels.size(), static_cast<size_t>(content::kLevelRoots));
  for (int n = 0; n < content::kLevelRoots; ++n) {
    eng::GameObject* root = w.At(LevelPath(n));
    ASSERT_NE(root, nullptr) << n;
    EXPECT_EQ(w.Level()->AllLevels[static_cast<size_t>(n)].get(), root) << n;
    // Only the level being played is switched on.
    EXPECT_EQ(root->activeSelf(), n == 0) << n;
  }
}

class LevelRootTest : public LevelDataTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelRootTest, TasksAreWiredFromTheFirstToTheCompletionVolume) {
  const int n = GetParam();
  eng::GameObject* root = w.At(LevelPath(n));
  ASSERT_NE(root, nullptr);
  TaskHandeler* tasks = root->GetComponent<TaskHandeler>();
  ASSERT_NE(tasks, nullptr);

  const size_t entries = tasks->TaskAssets.size();
  ASSERT_GE(entries, 3u) << "a level has at least one task before its last";
  ASSERT_EQ(tasks->Taskdec.size(), entries);
  ASSERT_EQ(tasks->TaskButton.size(), entries);
  EXPECT_FALSE(tasks->TaskAssets[0] || tasks->Taskdec[0] || tasks->TaskButton[0]) << "entry 0 is not used";
  EXPECT_TRUE(tasks->LevelDecPanel && tasks->LevelDec && tasks->LevelDecCloesBtn);
  EXPECT_TRUE(tasks->GameControllerActive && tasks->ScreenUI && tasks->spawnPoint && tasks->Player);
  ASSERT_EQ(tasks->Pets.size(), 3u);
  for (auto& p : tasks->Pets) EXPECT_TRUE(p);

  const int last = static_cast<int>(entries) - 1;
  for (int t = 1; t <= last; ++t) {
    SCOPED_TRACE("task " + std::to_string(t));
    eng::GameObject* task = tasks->TaskAssets[static_cast<size_t>(t)].get();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->transform().parent(), &root->transform());
    EXPECT_FALSE(task->activeSelf());
    eng::Transform* path = task->transform().GetChild(0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->gameObject()->name, "Path");

    eng::GameObject* describe = tasks->Taskdec[static_cast<size_t>(t)].get();
    ASSERT_NE(describe, nullptr);
    auto* words = describe->GetComponent<eng::Text>();
    ASSERT_NE(words, nullptr);
    EXPECT_GE(words->text.size(), 10u) << "a short, human description";

    eng::GameObject* volume = FirstTaskVolume(*path->gameObject());
    ASSERT_NE(volume, nullptr) << "nothing to walk or drive to";
    auto* finish = volume->GetComponent<LevelComplete>();
    if (t == last) {
      ASSERT_NE(finish, nullptr) << "the last task ends in the completion volume";
      EXPECT_EQ(finish->CompleteLevelPanel.get(), w.At("Canvas/Panels/LevelComplete"));
      EXPECT_TRUE(finish->playButtonOnLastLevel && finish->nextBtnForLastLevel);
      EXPECT_EQ(finish->LastTaskPathAssets.get(), w.At(path->gameObject()->path() + "/Arrow"));
      continue;
    }
    EXPECT_EQ(finish, nullptr) << "only the last task completes the level";
    if (auto* walk = volume->GetComponent<AutoTaskStart>()) {
      EXPECT_EQ(walk->CurrentLevelGO.get(), root);
      continue;
    }
    auto* offer = volume->GetComponent<TaskButtonEnabeler>();
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->TaskButton);
    EXPECT_EQ(tasks->TaskButton[static_cast<size_t>(t)].get(), offer->TaskButton.get());
    EXPECT_FALSE(offer->TaskButton->activeSelf()) << "a task button waits for its zone";
    auto* button = offer->TaskButton->GetComponent<eng::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(StartsNextTask(*button, *root)) << offer->TaskButton->path() << " does not lead on";
  }
}

// Walking at 4 m/s or driving at 12 m/s, a level takes seconds: the route from the start through the first
// volume of every task stays within tens of metres on foot.
TEST_P(LevelRootTest, PathIsCompact) {
  const int n = GetParam();
  TaskHandeler* tasks = w.Tasks(n);
  ASSERT_NE(tasks, nullptr);
  eng::GameObject* start = tasks->startWithPlayer ? tasks->spawnPoint.get() : tasks->carspawnPoint.get();
  ASSERT_NE(start, nullptr);
  eng::Vec3 at = start->transform().position();
  float route = 0;
  for (size_t t = 1; t < tasks->TaskAssets.size(); ++t) {
    eng::GameObject* path = tasks->TaskAssets[t]->transform().GetChild(0)->gameObject();
    eng::GameObject* volume = FirstTaskVolume(*path);
    ASSERT_NE(volume, nullptr);
    route += eng::Vec3::Distance(at, volume->transform().position());
    at = volume->transform().position();
  }
  EXPECT_GT(route, 10.0f);
  EXPECT_LE(route, tasks->carFlag ? 200.0f : 120.0f) << "level " << n;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRootTest, ::testing::Range(0, content::kLevelRoots));

TEST_F(LevelDataTest, OnlyTheDrivingLevelsAndLevel25StartInTheCar) {
  std::set<int> carStarts, withCar;
  for (int n = 0; n < content::kLevelRoots; ++n) {
    TaskHandeler* tasks = w.Tasks(n);
    ASSERT_NE(tasks, nullptr) << n;
    if (!tasks->startWithPlayer) carStarts.insert(n);
    if (tasks->carFlag) {
      withCar.insert(n);
      EXPECT_TRUE(tasks->car && tasks->carspawnPoint && tasks->target) << n;
    }
  }
  EXPECT_EQ(std::set<int>(w.Level()->drivingLevels.begin(), w.Level()->drivingLevels.end()), kDrivingLevels);
  EXPECT_EQ(carStarts, kCarStarts);
  std::set<int> expected = kDrivingLevels;
  expected.insert(25);
  EXPECT_EQ(withCar, expected);
}

// What the player holds in their hands when each level starts: the driving controls in the car levels,
// the on-foot ones elsewhere, with the car parked beside the player in level 26.
class LevelStartTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelStartTest, StartsWithTheControlsOfItsKind) {
  const int n = GetParam();
  ContentWorld w;
  w.LoadLevel(n);
  ASSERT_TRUE(w.RunUntil([&] { return w.Shown(LevelPath(n) + "/LevelUI/Description"); }, 3));
  w.Run(0.2);
  const bool car = kCarStarts.count(n) > 0;
  EXPECT_EQ(w.Shown("Canvas/GamePlayUI/CarUI"), car);
  EXPECT_EQ(w.Shown("Canvas/GamePlayUI/PlayerUI"), !car);
  EXPECT_EQ(w.Active("Car"), car || n == 26);
  EXPECT_EQ(w.Active("Player"), !car);
  EXPECT_EQ(w.Active("Cameras/CarCam"), car);
  EXPECT_EQ(w.Active("Cameras/PlayerCam"), !car);
  // The first task's path is on show, and the level told the player what it is about.
  eng::GameObject* first = w.Tasks(n)->TaskAssets[1].get();
  EXPECT_TRUE(first->transform().GetChild(0)->gameObject()->activeInHierarchy());
  EXPECT_TRUE(w.Shown(LevelPath(n) + "/LevelUI/Tasks/Task1"));
  EXPECT_EQ(w.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStartTest, ::testing::Range(0, content::kLevelRoots));

}  // namespace
