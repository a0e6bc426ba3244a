// The gameplay scene file played through the world side only: the thumbs on the controls (walking and
// driving toward a point) and taps on buttons by object path.
#include <gtest/gtest.h>

#include "level/LevelComplete.h"

#include "ads/AdsManager.h"
#include "level/LevelHandeler.h"
#include "level/TaskHandeler.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/controllers/ControllerInput.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"
#include "tests/level/LevelWorld.h"
#include "tests/support/scenes/GameplayWorld.h"

namespace {

namespace ctl = sdk::controllers;
constexpr double kFrame = testing_support::GameplayWorld::kFrame;

class GameplaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override { world.log().SetEchoLevel(eng::LogLevel::Error); }

  // Loads the gameplay scene as the menu does: "CurrentLevel" first, then scene 2.
  void LoadLevel(int level) {
    world.LoadLevel(level);
    ASSERT_TRUE(LevelHandeler::InstanceLevelH) << "the gameplay scene did not load";
  }

  eng::GameObject* At(const std::string& path) { return world.At(path); }
  bool Shown(const std::string& path) { return world.Shown(path); }
  TaskHandeler* Tasks(int level) { return world.Tasks(level); }

  // Walks the player (or drives the car) toward the object at `path` until `done` holds.
  bool GoTo(const std::string& path, bool driving, const std::function<bool()>& done, double timeout = 60) {
    eng::GameObject* o = At(path);
    if (!o) return false;
    auto& input = ctl::ControllerInput::Get();
    eng::Vec3 p = o->transform().position();
    if (driving) input.DriveCarToward(p);
    else input.MovePlayerToward(p);
    bool ok = world.RunUntil(done, timeout, kFrame);
    input.Stop();
    return ok;
  }

  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const eng::LogLine& l : world.log().lines())
      if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
  }

  eng::Result Press(const std::string& path) {
    eng::Result r = eng::PressButton(world.engine, path);
    world.engine.Step(kFrame);
    return r;
  }

  testing_support::GameplayWorld world;
};

TEST_F(GameplaySceneTest, LevelZeroPlaysFromStartToTheCompletionPanel) {
  Keys::Score.Set(0);
  LoadLevel(0);
  TaskHandeler* tasks = Tasks(0);
  ASSERT_NE(tasks, nullptr);
  EXPECT_TRUE(At("Levels/Level0")->activeSelf());
  EXPECT_TRUE(world.engine.GetSceneByName("House") || world.RunUntil([&] { return world.engine.GetSceneByName("House"); }, 2));

  // The description opens after the starting wait and closes by itself.
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Levels/Level0/LevelUI/Description"); }, 2));
  EXPECT_TRUE(At("Player")->activeSelf());
  EXPECT_TRUE(world.RunUntil([&] { return !Shown("Levels/Level0/LevelUI/Description"); }, 6));

  // Task 1: walk to the kitchen door, collecting the coins on the way.
  ASSERT_TRUE(GoTo("Levels/Level0/Task1/Path/KitchenDoor", false, [&] { return tasks->taskNo == 2; }));
  EXPECT_EQ(Keys::Score.Get(), 2 * 20 + 50);

  // Task 2: the parcel's button appears at its spot; the task-done panel follows the press.
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Levels/Level0/Task2/Path/ParcelSpot"); }, 3));
  ASSERT_TRUE(GoTo("Levels/Level0/Task2/Path/ParcelSpot", false,
                   [&] { return Shown("Levels/Level0/LevelUI/PickButton"); }));
  ASSERT_TRUE(Press("Levels/Level0/LevelUI/PickButton")) << "pick button";
  EXPECT_EQ(tasks->taskNo, 3);
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Canvas/Panels/TaskDone"); }, 3));
  EXPECT_EQ(At("Canvas/ScreenUI")->transform().localScale, eng::Vec3::zero());
  ASSERT_TRUE(Press("Canvas/Panels/TaskDone/Continue"));
  EXPECT_FALSE(Shown("Canvas/Panels/TaskDone"));
  EXPECT_TRUE(Shown("Canvas/ScreenUI/PauseButton"));

  // Task 3: the wardrobe; buy nothing, wear outfit 1 (free) and close.
  ASSERT_TRUE(GoTo("Levels/Level0/Task3/Path/WardrobeSpot", false,
                   [&] { return Shown("Levels/Level0/LevelUI/WardrobeButton"); }));
  ASSERT_TRUE(Press("Levels/Level0/LevelUI/WardrobeButton"));
  ASSERT_TRUE(Shown("WardrobeCanvas/CustomPanel"));
  ASSERT_TRUE(Press("WardrobeCanvas/CustomPanel/Tabs/Cloths/Cloth1"));
  ASSERT_TRUE(Press("WardrobeCanvas/CustomPanel/Select"));
  EXPECT_FALSE(Shown("WardrobeCanvas/CustomPanel"));
  EXPECT_EQ(Keys::SelectedShoes.Get(), 1);
  EXPECT_EQ(tasks->taskNo, 4);

  // Task 4: out to the garden gate; the completion panel follows its delays.
  int before = Keys::Score.Get();
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Levels/Level0/Task4/Path/Finish"); }, 3));
  ASSERT_TRUE(GoTo("Levels/Level0/Task4/Path/Finish", false, [&] { return Keys::Score.Get() == before + 200; }));
  EXPECT_EQ(Keys::OpneLevels.Get(), 1);
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Canvas/Panels/LevelComplete"); }, 4));
  // The way on shows once the completion has asked for its advert and sent its event.
  EXPECT_FALSE(Shown("Canvas/Panels/LevelComplete/Navigation/Next"));
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Canvas/Panels/LevelComplete/Navigation/Next"); }, 2));
  EXPECT_TRUE(world.log().Contains("PM => level_Complete_0"));
  EXPECT_GE(AdsManager::Instance()->RequestCount(AdRequestKind::Interstitial), 2);

  // Next: the loading screen, then the gameplay scene again with level 1.
  ASSERT_TRUE(Press("Canvas/Panels/LevelComplete/Navigation/Next"));
  EXPECT_EQ(Keys::CurrentLevel.Get(), 1);
  EXPECT_TRUE(Shown("Canvas/Panels/Loading"));
  ASSERT_TRUE(world.RunUntil([&] { return At("Levels/Level1") && At("Levels/Level1")->activeSelf(); }, 8));
  EXPECT_FALSE(Shown("Canvas/Panels/Loading"));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// Every level root of the scene plays to its completion panel the way a player would: follow the path of
// the current task, press the button a task offers, carry on after a task-done panel, close the wardrobe.
class EveryLevelTest : public GameplaySceneTest, public ::testing::WithParamInterface<int> {
 protected:
  bool Driving() { return At("Car")->activeInHierarchy() && !At("Player")->activeInHierarchy(); }

  // One step of play; false when nothing could be done.
  bool Step(int level, TaskHandeler& tasks) {
    if (Shown("Canvas/Panels/TaskDone")) return static_cast<bool>(Press("Canvas/Panels/TaskDone/Continue"));
    if (Shown("WardrobeCanvas/CustomPanel")) return static_cast<bool>(Press("WardrobeCanvas/CustomPanel/Select"));
    eng::GameObject* task = tasks.TaskAssets[tasks.taskNo].get();
    eng::Transform* path = task ? task->transform().GetChild(0) : nullptr;
    if (!path || !path->gameObject()->activeInHierarchy()) return world.RunUntil([&] {
      return path && path->gameObject()->activeInHierarchy();
    }, 10);
    int taskNo = tasks.taskNo;
    std::string where = path->gameObject()->path();
    for (eng::Transform* child : path->children()) {
      eng::GameObject* o = child->gameObject();
      std::string at = where + "/" + o->name;
      if (o->GetComponent<LevelComplete>())
        return GoTo(at, Driving(), [&] { return Keys::OpneLevels.Get() == level + 1; });
      if (o->GetComponent<AutoTaskStart>()) return GoTo(at, Driving(), [&] { return tasks.taskNo != taskNo; });
      if (auto* offer = o->GetComponent<TaskButtonEnabeler>()) {
        std::string button = offer->TaskButton->path();
        if (!GoTo(at, Driving(), [&] { return Shown(button); })) return false;
        if (!Press(button)) return false;
        return world.RunUntil([&] { return tasks.taskNo != taskNo; }, 10);
      }
    }
    return false;
  }
};

TEST_P(EveryLevelTest, PlaysToTheCompletionPanel) {
  int level = GetParam();
  Keys::Score.Set(0);
  LoadLevel(level);
  TaskHandeler* tasks = Tasks(level);
  ASSERT_NE(tasks, nullptr);
  ASSERT_TRUE(world.RunUntil([&] { return Shown("Levels/Level" + std::to_string(level) + "/LevelUI/Description"); }, 2));
  bool drove = false;
  for (int step = 0; step < 20 && Keys::OpneLevels.Get() == level; ++step) {
    drove = drove || Driving();
    ASSERT_TRUE(Step(level, *tasks)) << "level " << level << ", task " << tasks->taskNo;
  }
  // Levels 6, 9 and 23 are driving levels and 25 starts in the car; 26 begins beside the parked car and
  // is driven once the player gets in.
  EXPECT_EQ(drove, level == 6 || level == 9 || level == 23 || level == 25 || level == 26);
  EXPECT_EQ(Keys::OpneLevels.Get(), level + 1);
  EXPECT_TRUE(world.RunUntil([&] { return Shown("Canvas/Panels/LevelComplete"); }, 5));
  EXPECT_GE(Keys::Score.Get(), 250);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(0, Keys::LastLevel + 1));

}  // namespace
