// Levels of different kinds played to their completion panel through the world side only, each with the
// moments that make it what it is; and the way from one level to the next through the end of the story.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "level/LevelHandeler.h"
#include "level/TaskHandeler.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/media/Animator.h"
#include "platform/media/Renderer.h"
#include "state/Keys.h"
#include "tests/content/ContentWorld.h"

namespace {

using content::ContentWorld;
using content::LevelPath;
using content::LevelPlayer;
using content::PlayLog;

// Falls back to an empty string when the object, its animator or the controller is absent, so a
// missing piece shows up as a plain mismatch against the expected path instead of a crash.
std::string ControllerOf(ContentWorld& w, const std::string& path) {
  eng::GameObject* o = w.At(path);
  auto* animator = o ? o->GetComponent<eng::Animator>() : nullptr;
  return animator && animator->runtimeAnimatorController() ? animator->runtimeAnimatorController()->path : "";
}

// Measured between world positions. Both paths must name existing objects, because the lookups are
// used directly.
float Distance(ContentWorld& w, const std::string& a, const std::string& b) {
  return eng::Vec3::Distance(w.At(a)->transform().position(), w.At(b)->transform().position());
}

using Check = std::function<void(ContentWorld&, const PlayLog&)>;

// One row of the table below. The rows fill it by position, so a field added or moved here shifts
// the meaning of every row. A trailing {} leaves atEnd an empty function, which the test body
// tests for before calling.
struct PlayCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // and underscores.
  const char* name;
  int level;
  // Written to Keys::SelectedPet before the level loads. The rows that look at a pet set it; the
  // others leave it at 0.
  int selectedPet = 0;
  bool waitForCountdowns = false;
  // These checks receive an empty PlayLog, because the real one is returned only when the
  // play-through ends. They can look at the world but not at what was pressed or driven so far.
  std::map<int, Check> whenTaskStarts;  // checked as soon as that task is the current one
  Check atEnd;                          // checked once the completion panel is up
};

// Whether the body was steered on foot, by car, or both, in a play-through.
void Moved(const PlayLog& log, bool walked, bool drove) {
  // Both flags are compared exactly, so a driving level also fails if the body took a single step
  // on foot.
  EXPECT_EQ(log.walked, walked);
  EXPECT_EQ(log.drove, drove);
}

const PlayCase kCases[] = {
    {"breakfast_fixed_placements", 1, 0, true,
     {{3, [](ContentWorld& w, const PlayLog&) {
        // The hundredth of a unit leaves room for rounding only: merely having walked close to the
        // marker does not count as being placed on it.
        EXPECT_LT(Distance(w, "Player", "Levels/Level1/Placements/AtTheStove"), 0.01f) << "placed at the stove";
      }}},
     [](ContentWorld& w, const PlayLog& log) {
       EXPECT_LT(Distance(w, "Levels/Level1/Cutscenes/Cooking/CutSceneCamera", "Levels/Level1/Placements/CookingView"),
                 0.01f);
       // Both task-done panels closed by their countdowns: nothing was pressed on them.
       EXPECT_EQ(log.taskDonePanels, 2);
       EXPECT_EQ(std::count(log.pressed.begin(), log.pressed.end(), "Canvas/Panels/TaskDone/Continue"), 0);
       Moved(log, true, false);
     }},
    {"garden_placements_between_tasks", 3, 0, false,
     {{2, [](ContentWorld& w, const PlayLog&) {
        // Each change of task has its own marker, so all three are checked at their own moment; by
        // the end of the level only the last placement could still be seen.
        EXPECT_LT(Distance(w, "Player", "Levels/Level3/Placements/ByTheLawn"), 0.01f);
      }},
      {3, [](ContentWorld& w, const PlayLog&) {
        EXPECT_LT(Distance(w, "Player", "Levels/Level3/Placements/ByTheFlowers"), 0.01f);
      }},
      {4, [](ContentWorld& w, const PlayLog&) {
        EXPECT_LT(Distance(w, "Player", "Levels/Level3/Placements/ByTheShed"), 0.01f);
      }}},
     [](ContentWorld& w, const PlayLog& log) {
       EXPECT_FALSE(w.Active("Levels/Level3/Props/Rake"));
       EXPECT_EQ(log.taskDonePanels, 2);
     }},
    {"yoga_fixed_placements", 4, 0, false,
     {{2, [](ContentWorld& w, const PlayLog&) {
        // This row ends without an end check. Completion, the opened level, the last task number
        // and the absence of errors are still checked by the test body.
        EXPECT_LT(Distance(w, "Player", "Levels/Level4/Placements/OnTheMat"), 0.01f);
      }},
      {3, [](ContentWorld& w, const PlayLog&) {
        EXPECT_LT(Distance(w, "Player", "Levels/Level4/Placements/InTheShower"), 0.01f);
      }}},
     {}},
    {"wardrobe_before_the_market", 8, 0, false, {},
     [](ContentWorld& w, const PlayLog& log) {
       // The two searches ask for at least one press each and say nothing about their order; the
       // last check then makes sure that the wardrobe was closed again before the end.
       EXPECT_NE(std::find(log.pressed.begin(), log.pressed.end(), "Levels/Level8/LevelUI/WardrobeButton"),
                 log.pressed.end());
       EXPECT_NE(std::find(log.pressed.begin(), log.pressed.end(), "WardrobeCanvas/CustomPanel/Select"),
                 log.pressed.end());
       EXPECT_FALSE(w.Shown("WardrobeCanvas/CustomPanel"));
     }},
    {"drive_with_coins_on_the_road", 9, 0, false, {},
     [](ContentWorld& w, const PlayLog& log) {
       Moved(log, false, true);
       // A lookup finds inactive objects too, as the parcel check of level 19 relies on, so null
       // means that the coin is gone from the world and not just switched off.
       EXPECT_EQ(w.At("Levels/Level9/Task1/Path/Coin1"), nullptr) << "the car picked the coin up";
       EXPECT_EQ(w.At("Levels/Level9/Task1/Path/Coin2"), nullptr);
       // Score is set to 0 before the level loads, so at least 100 + 200 + 40 = 340 has to be
       // earned in this run. More is accepted.
       EXPECT_GE(Keys::Score.Get(), 2 * 50 + 200 + 2 * 20);
     }},
    {"expecting_look_kicks_and_the_new_dress", 10, 0, false,
     {{2, [](ContentWorld& w, const PlayLog&) {
        // The look is made of two independent parts, the blend shape on the body and the animator
        // controller, so either could be missed while the other is applied.
        auto* body = w.At("Player/Body")->GetComponent<eng::SkinnedMeshRenderer>();
        EXPECT_EQ(body->GetBlendShapeWeight(0), 100.0f);
        EXPECT_EQ(ControllerOf(w, "Player"), "level/controllers/PlayerExpecting.json");
      }}},
     [](ContentWorld& w, const PlayLog&) {
       EXPECT_EQ(w.Tasks(10)->countVibration, 10) << "one burst of five pulses";
       // A floor and not an exact number, so further vibrations do not fail the row, while the
       // level's own counter above has to match exactly.
       EXPECT_GE(eng::Device::Of(w.world.engine).vibrationCount(), 5);
       // Task 2 started with the expecting controller, so this shows that the later change
       // replaced it.
       EXPECT_EQ(ControllerOf(w, "Player"), "level/controllers/PlayerDress.json");
       EXPECT_FALSE(w.Active("Levels/Level10/Props/Dress"));
       // The stored choice and the visible shoes are checked apart, because their numbers differ:
       // the key holds 4 while the object switched on is Shoes2.
       EXPECT_EQ(Keys::SelectedShoes.Get(), 4);
       EXPECT_TRUE(w.At("Player/Shoes2")->activeSelf());
     }},
    {"trumpet_wakes_the_daughter", 11, 0, false,
     {{3, [](ContentWorld& w, const PlayLog&) {
        // Trumpet and daughter each exist twice, and the change is made by switching one copy on
        // and the other off. Checking both halves catches a doubled or a vanished object.
        EXPECT_TRUE(w.Active("Player/Hand/Trumpet"));
        EXPECT_FALSE(w.Active("Levels/Level11/Props/Trumpet"));
        EXPECT_TRUE(w.Active("Levels/Level11/Props/Daughter"));
        EXPECT_FALSE(w.Active("Levels/Level11/Props/SleepingDaughter"));
        EXPECT_TRUE(w.At("Levels/Level11/LevelUI/Description/Awake")->activeSelf());
      }}},
     [](ContentWorld& w, const PlayLog& log) {
       EXPECT_TRUE(w.Active("Cameras/PlayerCam")) << "the gameplay camera is back after the cut-scenes";
       EXPECT_FALSE(w.Active("Levels/Level11/Cutscenes/DaughterCamera"));
       EXPECT_EQ(log.taskDonePanels, 0) << "the daughter waking up is the moment itself";
     }},
    {"walk_the_pet_to_the_park", 14, 2, false, {},
     [](ContentWorld& w, const PlayLog& log) {
       // The row stores pet 2 before loading, so the level has to bring out that pet and leave the
       // first one off.
       EXPECT_TRUE(w.Active("Pets/Pet2"));
       EXPECT_FALSE(w.Active("Pets/Pet1"));
       Moved(log, true, false);
     }},
    {"parcel_walk", 19, 0, false,
     {{2, [](ContentWorld& w, const PlayLog&) {
        // The carrying controller is expected while the parcel is under way; task 3 then expects
        // the ordinary look of this level again.
        EXPECT_EQ(ControllerOf(w, "Player"), "level/controllers/PlayerParcel.json");
      }},
      {3, [](ContentWorld& w, const PlayLog&) {
        EXPECT_EQ(ControllerOf(w, "Player"), "level/controllers/PlayerExpecting.json");
        // Carried in the hand all the way, and gone once handed over.
        eng::GameObject* parcel = w.At("Player/Hand/Parcel");
        // Guards the dereference below. A failed ASSERT leaves only this lambda, so the
        // play-through itself carries on and the failure is still reported.
        ASSERT_NE(parcel, nullptr);
        EXPECT_FALSE(parcel->activeSelf());
      }}},
     {}},
    {"hospital_streamed_for_the_scan", 20, 0, false,
     {{1, [](ContentWorld& w, const PlayLog&) {
        // The scene is streamed in and need not be there at the moment the task starts, so the
        // check advances the world, up to its limit, from inside the task callback.
        EXPECT_TRUE(w.RunUntil([&] { return w.world.engine.GetSceneByName("Hospital") != nullptr; }, 2));
      }}},
     [](ContentWorld& w, const PlayLog& log) {
       // Checked a second time because the scene must also still be loaded when the level ends.
       EXPECT_NE(w.world.engine.GetSceneByName("Hospital"), nullptr);
       EXPECT_EQ(log.taskDonePanels, 2);
     }},
    {"car_start_then_on_foot", 25, 3, false,
     {{2, [](ContentWorld& w, const PlayLog&) {
        // Getting out takes a while. The checks after this one describe the finished change, so
        // they have to come after the wait for the walking controls.
        EXPECT_TRUE(w.RunUntil([&] { return w.Shown("Canvas/GamePlayUI/PlayerUI"); }, 3));
        EXPECT_FALSE(w.Active("Canvas/GamePlayUI/CarUI"));
        EXPECT_TRUE(w.Active("Cameras/PlayerCam"));
        EXPECT_FALSE(w.Active("Cameras/CarCam"));
        // The world has run on during the wait above, so this also shows that the body stays where
        // it was put.
        EXPECT_LT(Distance(w, "Player", "Levels/Level25/Task2/GetOut"), 0.01f);
        EXPECT_TRUE(w.Active("Car")) << "the car stays parked";
      }}},
     [](ContentWorld& w, const PlayLog& log) {
       Moved(log, true, true);
       EXPECT_TRUE(w.Active("Pets/Pet3")) << "the pet jumps out with the player";
     }},
    {"on_foot_then_into_the_car", 26, 1, false,
     {{1, [](ContentWorld& w, const PlayLog&) { EXPECT_TRUE(w.Active("Pets/Pet1")); }},
      {2, [](ContentWorld& w, const PlayLog&) {
        EXPECT_FALSE(w.Active("Levels/Level26/Props/SunShade"));
        // The mirror image of level 25: wait for the car controls first, then expect the player
        // object, the walking controls and the pet to be out of the way.
        EXPECT_TRUE(w.RunUntil([&] { return w.Shown("Canvas/GamePlayUI/CarUI"); }, 3));
        EXPECT_FALSE(w.Active("Player"));
        EXPECT_FALSE(w.Active("Canvas/GamePlayUI/PlayerUI"));
        EXPECT_TRUE(w.Active("Cameras/CarCam"));
      }}},
     [](ContentWorld& w, const PlayLog& log) {
       Moved(log, true, true);
       EXPECT_FALSE(w.Active("Pets/Pet1")) << "the pet stays home";
     }},
    {"last_level_buttons", 28, 0, false, {},
     [](ContentWorld& w, const PlayLog&) {
       // The navigation buttons come up later than the panel that ends the play-through, so they
       // are waited for before they are looked at.
       ASSERT_TRUE(w.RunUntil([&] { return w.Shown("Canvas/Panels/LevelComplete/Navigation"); }, 3));
       // This pair is particular to the last level: after level 27 the flow test below finds Next
       // shown and PlayAgain hidden.
       EXPECT_TRUE(w.Shown("Canvas/Panels/LevelComplete/Navigation/PlayAgain"));
       EXPECT_TRUE(w.Shown("Canvas/Panels/LevelComplete/Navigation/NextLastLevel"));
       EXPECT_TRUE(w.Active("Levels/Level28/Cutscenes/FamilyHug")) << "the ending cut-scene plays";
     }},
};

// Holds no state. Each row builds its own world in the test body, and the keys the rows depend on
// are set there again.
class LevelPlayTest : public ::testing::TestWithParam<PlayCase> {};

// Sets the keys, loads the level, waits for its description, then lets LevelPlayer play to the end
// while the row's checks hook into the task changes.
TEST_P(LevelPlayTest, PlaysToTheCompletionPanel) {
  const PlayCase& c = GetParam();
  ContentWorld w;
  // Score and pet have to be in place before LoadLevel, so that the level starts from them and not
  // from values left by something else.
  Keys::Score.Set(0);
  Keys::SelectedPet.Set(c.selectedPet);
  w.LoadLevel(c.level);
  // Stops here if the level has no task handler, since the checks after the play-through
  // dereference it.
  ASSERT_NE(w.Tasks(c.level), nullptr);
  ASSERT_TRUE(w.RunUntil([&] { return w.Shown(LevelPath(c.level) + "/LevelUI/Description"); }, 3));

  LevelPlayer player(w, c.level);
  player.waitForCountdowns = c.waitForCountdowns;
  // Called back from inside Play, so the captured world and row must outlive that call, which they
  // do as locals of this test.
  player.onTask = [&](int task) {
    SCOPED_TRACE("when task " + std::to_string(task) + " starts");
    // Tasks without an entry pass silently. The trace above adds the task number to a failure,
    // which would otherwise point only at a line of the table.
    if (auto it = c.whenTaskStarts.find(task); it != c.whenTaskStarts.end()) it->second(w, {});
  };
  PlayLog log = player.Play();
  // When the play-through gets stuck, the log's own text says where, and the end checks are not
  // tried on a half-played level.
  ASSERT_TRUE(log.completed) << log.stuck;
  // Completing a level opens the following one: after level 1 the key has to read 2.
  EXPECT_EQ(Keys::OpneLevels.Get(), c.level + 1);
  // Task numbers count from 0, so with five task assets the handler has to stand at 4. This shows
  // that no task at the end was left out.
  EXPECT_EQ(w.Tasks(c.level)->taskNo, static_cast<int>(w.Tasks(c.level)->TaskAssets.size()) - 1);
  if (c.atEnd) c.atEnd(w, log);
  // Comes last so that errors logged while the end checks were running the world are caught as
  // well.
  EXPECT_EQ(w.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, LevelPlayTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// However quickly the player moves on, every task done gets its own panel before the next task can be
// finished, and none of them comes up over the completion panel.
class EveryLevelPlayTest : public ::testing::TestWithParam<int> {};

// Plays with the player's default settings and knows nothing about the single level, so it holds
// for levels with any number of tasks, including none that shows a panel.
TEST_P(EveryLevelPlayTest, OnePanelPerTaskDoneAndNoneOverTheCompletion) {
  const int n = GetParam();
  ContentWorld w;
  w.LoadLevel(n);
  ASSERT_TRUE(w.RunUntil([&] { return w.Shown(LevelPath(n) + "/LevelUI/Description"); }, 3));
  PlayLog log = LevelPlayer(w, n).Play();
  ASSERT_TRUE(log.completed) << log.stuck;
  // Equality works both ways: a panel that was swallowed and a panel that came up twice both fail.
  EXPECT_EQ(log.taskDonePanels, log.tasksDone);
  EXPECT_FALSE(log.panelOverCompletion);
  EXPECT_EQ(w.Errors(), std::vector<std::string>{});
}

// The end of the range is exclusive: the levels run from 0 to kLevelRoots - 1.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelPlayTest, ::testing::Range(0, content::kLevelRoots));

// ---- from one level to the next ------------------------------------------------------------------------------

class LevelFlowTest : public ::testing::Test {
 protected:
  // Does not load anything: it waits for the level to come up by itself, so a wrong successor
  // fails here with its number. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  void PlayCurrent(int level) {
    ASSERT_TRUE(w.RunUntil([&] { return w.Active(LevelPath(level)) && w.Shown(LevelPath(level) + "/LevelUI/Description"); }, 12))
        << "level " << level << " did not start";
    LevelPlayer player(w, level);
    PlayLog log = player.Play();
    ASSERT_TRUE(log.completed) << log.stuck;
  }
  // One world for the whole test, so keys, score and interface carry over from one level to the
  // next as they do in the game.
  ContentWorld w;
};

// The completion panel's countdown carries on by itself into the last story level; its next button then
// leads on to a random level, which starts and plays like any other.
TEST_F(LevelFlowTest, FromLevel26ThroughTheLastStoryLevelToARandomLevel) {
  // The only level loaded directly; the following ones have to be reached through the completion
  // panel.
  w.LoadLevel(26);
  PlayCurrent(26);
  // Nothing is pressed here, so the change of the key can come only from the countdown.
  EXPECT_TRUE(w.RunUntil([&] { return Keys::CurrentLevel.Get() == 27; }, 12)) << "the countdown ran out";
  PlayCurrent(27);
  ASSERT_TRUE(w.RunUntil([&] { return w.Shown("Canvas/Panels/LevelComplete/Navigation/Next"); }, 5));
  EXPECT_FALSE(w.Shown("Canvas/Panels/LevelComplete/Navigation/PlayAgain"));
  ASSERT_TRUE(w.Press("Canvas/Panels/LevelComplete/Navigation/Next"));
  // Read right after the press without running the world, so the choice has to be made within the
  // click itself.
  const int next = Keys::CurrentLevel.Get();
  EXPECT_GE(next, 0);
  // 27 is the highest number allowed, which keeps level 28 out of the random choice.
  EXPECT_LE(next, 27);
  PlayCurrent(next);
  EXPECT_EQ(w.Errors(), std::vector<std::string>{});
}

// Level 28 is reached only by skipping level 27.
TEST_F(LevelFlowTest, SkippingLevel27LeadsToTheLastLevel) {
  w.LoadLevel(27);
  ASSERT_TRUE(w.RunUntil([&] { return w.Shown("Canvas/ScreenUI/SkipButton"); }, 3));
  ASSERT_TRUE(w.Press("Canvas/ScreenUI/SkipButton"));
  // The skip, too, has to change the current level at once; PlayCurrent then waits for level 28 to
  // appear.
  EXPECT_EQ(Keys::CurrentLevel.Get(), 28);
  PlayCurrent(28);
  EXPECT_EQ(Keys::OpneLevels.Get(), 29);  // the skip raised it twice, replaying nothing above it
  EXPECT_EQ(w.Errors(), std::vector<std::string>{});
}

}  // namespace
