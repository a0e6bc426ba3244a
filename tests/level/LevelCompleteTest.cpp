/*
 * Walks a body tagged as the player into a level's trigger volume and checks what completing the
 * level stores, freezes and shows as game time passes. The fixture wires the volume to the panel
 * of the shared rig; a test then sets the stored level, calls rig.Start(), moves the player in
 * with Enter() and runs the clock past the delays. The stored state has to be set before the start
 * that reads it. The second half puts a countdown on the completion panel or the task panel and
 * times its digits and its run-out in 10 ms frames.
 */
#include <climits>

#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "level/LevelComplete.h"
#include "level/SetPieces.h"
#include "platform/engine/Physics.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"
#include "tests/level/LevelWorld.h"

namespace {

using leveltest::LevelRig;
using leveltest::SetLevelState;

// The completion volume of a level, the UI roots that the trumpet instance hides, and a body tagged
// "Player" (the level controller's player) that walks into it.
class LevelCompleteTest : public ::testing::Test {
 protected:
  // The player starts 80 units away from the volume (z -50 against 30), so the two do not touch
  // before Enter(). The last-level buttons and the ending start inactive and the last path starts
  // active, so that a switch in either direction can be seen.
  LevelCompleteTest() {
    volume = rig.Make("Finish");
    volume->transform().localPosition = {0, 0, 30};
    volume->AddComponent<eng::BoxCollider>()->isTrigger = true;
    complete = volume->AddComponent<LevelComplete>();
    complete->CompleteLevelPanel = rig.level->LevelCompletePanel;
    complete->delay = 1;
    complete->playButtonOnLastLevel = rig.Make("PlayOnLastLevel", false);
    complete->nextBtnForLastLevel = rig.Make("NextOnLastLevel", false);
    complete->EndingTimeLine = rig.Make("Ending", false);
    complete->LastTaskPathAssets = rig.Make("LastPath");

    trumpet = rig.Make("Trumpet")->AddComponent<trumptplay>();
    trumpet->mobileui = rig.Make("MobileUI");
    trumpet->screenui = rig.Make("ScreenUIRoot");

    player = rig.level->Player.get();
    player->tag = "Player";
    body = player->AddComponent<eng::Rigidbody>();
    player->AddComponent<eng::BoxCollider>();
    player->transform().localPosition = {0, 0, -50};
  }

  void Enter() {
    // The player lands on the centre of the volume, and the 0.05 s give physics time to report the
    // overlap. Payment and freezing are done when this returns, while the panel still waits for
    // its delays.
    player->transform().SetPosition(volume->transform().position());
    rig.Run(0.05);
  }

  // The rig keeps a reference to the world, so the world is declared first: members are built in
  // this order and destroyed in reverse.
  testing_support::GameWorld world;
  LevelRig rig{world};
  eng::GameObject* volume = nullptr;
  LevelComplete* complete = nullptr;
  trumptplay* trumpet = nullptr;
  eng::GameObject* player = nullptr;
  eng::Rigidbody* body = nullptr;
};

struct CompletionCase {
  int level, open;
  int expectOpen;
};

class CompletionTest : public LevelCompleteTest, public ::testing::WithParamInterface<CompletionCase> {};

// One completion runs through three waits: 1 s to the confetti and the hidden UI, 2 s more to the
// panel, 1 s more to the advert request and the log entry. The 0.05 s already spent in Enter() put
// the checks slightly after those moments, at about 1.05, 3.05 and 4.05 s.
TEST_P(CompletionTest, PaysFreezesAndShowsThePanelAfterItsDelays) {
  const CompletionCase& c = GetParam();
  SetLevelState(c.level, c.open, 100);
  rig.Start();
  // A non-zero value makes the reset to 0 visible. It is not paid out: the score rises by 200,
  // from 100 to 300, not by 400.
  rig.level->rewardOnVideo = 400;
  Enter();
  EXPECT_EQ(Keys::OpneLevels.Get(), c.expectOpen);
  EXPECT_EQ(Keys::Score.Get(), 300);
  EXPECT_EQ(rig.scoreText->text, "300");
  EXPECT_EQ(rig.level->rewardOnVideo, 0);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_EQ(complete->currentLevel, c.level);
  EXPECT_FALSE(complete->LastTaskPathAssets->activeSelf());
  EXPECT_FALSE(complete->EndingTimeLine->activeSelf());
  EXPECT_FALSE(complete->playButtonOnLastLevel->activeSelf());

  rig.Run(1.0);  // the delay
  EXPECT_FALSE(trumpet->mobileui->activeSelf());
  EXPECT_FALSE(trumpet->screenui->activeSelf());
  EXPECT_TRUE(rig.level->ConfettiParticles->activeSelf());
  EXPECT_FALSE(rig.level->LevelCompletePanel->activeSelf());
  rig.Run(2.0);
  EXPECT_FALSE(rig.level->ConfettiParticles->activeSelf());
  EXPECT_TRUE(rig.level->LevelCompletePanel->activeSelf());
  EXPECT_EQ(AdsManager::Instance()->RequestCount(AdRequestKind::Interstitial), 0);
  rig.Run(1.0);
  EXPECT_EQ(AdsManager::Instance()->RequestCount(AdRequestKind::Interstitial), 1);
  EXPECT_TRUE(world.log().Contains("PM => level_Complete_" + std::to_string(c.level)));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompletionTest,
                         ::testing::Values(CompletionCase{5, 5, 6},    // the highest unlocked level
                                           CompletionCase{3, 7, 7}));  // a replay unlocks nothing

// Adding the reward of 200 to INT_MAX would overflow, so the sum has to stop at the limit. The
// unlock does not depend on the payment and still goes from 5 to 6.
TEST_F(LevelCompleteTest, CompletingWithCoinsAtTheLimitKeepsTheLimit) {
  SetLevelState(5, 5, INT_MAX);
  rig.Start();
  Enter();
  EXPECT_EQ(Keys::Score.Get(), INT_MAX);
  EXPECT_EQ(Keys::OpneLevels.Get(), 6);
  EXPECT_EQ(rig.scoreText->text, "2147483647");
}

TEST_F(LevelCompleteTest, LastLevelShowsBothLastLevelButtonsAndTheEnding) {
  SetLevelState(28, 28);
  complete->HasEndingTimeline = true;
  rig.Start();
  Enter();
  EXPECT_TRUE(complete->playButtonOnLastLevel->activeSelf());
  EXPECT_TRUE(complete->nextBtnForLastLevel->activeSelf());
  EXPECT_TRUE(complete->EndingTimeLine->activeSelf());
  EXPECT_FALSE(complete->LastTaskPathAssets->activeSelf());
}

// The rig's roots are numbered 0 to 28, so 29 equals their count. The button checked here belongs
// to the level controller and starts active; the completion volume has a field of the same name
// that points to a different object.
TEST_F(LevelCompleteTest, CompletingTheLevelNumberedLikeTheRootCountHidesTheNextButton) {
  SetLevelState(29, 29);
  rig.Start();
  Enter();
  EXPECT_FALSE(rig.level->nextBtnForLastLevel->activeSelf());
}

// The trumpet is destroyed before the start, so there is no instance whose UI roots could be
// hidden. The 4 s cover the waits of 1, 2 and 1 s, so the log entry at the end proves that the
// sequence ran through.
TEST_F(LevelCompleteTest, ALevelWithoutTrumpetStillReachesThePanel) {
  SetLevelState(5, 5, 0);
  world.engine.Destroy(trumpet->gameObject());
  rig.Start();
  Enter();
  rig.Run(4.0);
  EXPECT_TRUE(rig.level->LevelCompletePanel->activeSelf());
  EXPECT_TRUE(world.log().Contains("PM => level_Complete_5"));
}

// The 5 s outlast the whole sequence of about 4 s, so a completion that was merely late would
// still be noticed.
TEST_F(LevelCompleteTest, OnlyThePlayerCompletes) {
  SetLevelState(5, 5, 0);
  rig.Start();
  player->tag = "Untagged";
  Enter();
  rig.Run(5);
  EXPECT_EQ(Keys::Score.Get(), 0);
  EXPECT_EQ(Keys::OpneLevels.Get(), 5);
  EXPECT_FALSE(rig.level->LevelCompletePanel->activeSelf());
}

// Calling the controller directly skips the volume and its delay: the confetti is on at once, and
// both the panel and the advert request are there by 2.05 s. Coins and unlocked levels belong to
// the volume's route and stay at 10 and 4.
TEST_F(LevelCompleteTest, SceneEventCompletionGrantsNothing) {
  SetLevelState(4, 4, 10);
  rig.Start();
  rig.level->levelCompleteandAnalytic();
  EXPECT_TRUE(rig.level->ConfettiParticles->activeSelf());
  rig.Run(2.05);
  EXPECT_TRUE(rig.level->LevelCompletePanel->activeSelf());
  EXPECT_EQ(AdsManager::Instance()->RequestCount(AdRequestKind::Interstitial), 1);
  EXPECT_TRUE(world.log().Contains("PM => level_Complete_4"));
  EXPECT_EQ(Keys::Score.Get(), 10);
  EXPECT_EQ(Keys::OpneLevels.Get(), 4);
}

// ---- countdown --------------------------------------------------------------------------------------------

struct CountdownCase {
  int duration;
  double runOut;  // seconds after the start step
};

class CountdownTest : public LevelCompleteTest, public ::testing::WithParamInterface<CountdownCase> {
 protected:
  // The object stays inactive until its fields are set, so the countdown first becomes active with
  // its duration, text and panel in place. Just one of the two panel fields is filled, and that
  // choice decides what the run-out does. The panel itself must already be active.
  CountDouwn* MakeCountdown(eng::GameObject* panel, bool onLevelComplete) {
    eng::GameObject* o = rig.Make("Countdown", false, panel);
    auto* c = o->AddComponent<CountDouwn>();
    c->countdownDuration = GetParam().duration;
    c->countdownText = rig.Make("Digits", true, o)->AddComponent<eng::Text>();
    c->Timer = rig.Make("TimerDisplay", true, panel);
    if (onLevelComplete) c->LevelComplete = panel;
    else c->TaskComplete = panel;
    o->SetActive(true);
    return c;
  }
};

TEST_P(CountdownTest, ShowsF2StepsAndRunsOutOneTickAfterZero) {
  const CountdownCase& c = GetParam();
  SetLevelState(5, 5);
  rig.Start();
  eng::GameObject* panel = rig.level->LevelCompletePanel.get();
  panel->SetActive(true);
  CountDouwn* countdown = MakeCountdown(panel, true);
  eng::Text* digits = countdown->countdownText.get();

  // Frames of 10 ms; the start step runs in the first of them. Every change of the display and the
  // run-out are timed from there.
  world.engine.Step(0.01);
  const double started = eng::Time::time();
  std::vector<std::pair<double, std::string>> shown;
  double ranOut = -1;
  while (eng::Time::time() - started < c.runOut + 3) {
    world.engine.Step(0.01);
    // A sample is stored when the text differs from the last one, so the list holds display
    // changes, not frames. The loop goes on for 3 s after the expected run-out, which would reveal
    // extra digits or a second level step.
    if (shown.empty() || shown.back().second != digits->text) shown.emplace_back(eng::Time::time() - started, digits->text);
    if (ranOut < 0 && countdown->LoadNextLevel) ranOut = eng::Time::time() - started;
  }
  // Zero is displayed too, so a duration of 5 gives six entries, "5.00" to "0.00". Entry 2, for
  // example, reads "3.00" and is expected near 0.01 + 1.5 * 2 = 3.01 s; the tolerance is one and a
  // half frames.
  ASSERT_EQ(shown.size(), static_cast<size_t>(c.duration + 1));
  for (int i = 0; i <= c.duration; ++i) {
    EXPECT_EQ(shown[i].second, std::to_string(c.duration - i) + ".00");
    EXPECT_NEAR(shown[i].first, 0.01 + 1.5 * i, 0.015) << shown[i].second;
  }
  EXPECT_NEAR(ranOut, c.runOut, 0.015);
  EXPECT_FALSE(countdown->Timer->activeSelf());
  // On the completion panel the run-out is the next-level rule, once.
  EXPECT_EQ(Keys::CurrentLevel.Get(), 6);
  EXPECT_EQ(Keys::OpneLevels.Get(), 6);
}

// The controls are put into their hidden state first (a ScreenUI scale of zero, TaskEnable on), so
// their return is a real change. The stored level stays at 5, because the next-level rule belongs
// to the completion panel.
TEST_P(CountdownTest, OnTheTaskPanelItGivesTheControlsBack) {
  SetLevelState(5, 5);
  rig.Start();
  eng::GameObject* panel = rig.level->taskpanel.get();
  panel->SetActive(true);
  rig.level->TaskEnable->SetActive(true);
  rig.level->ScreenUI->transform().localScale = eng::Vec3::zero();
  CountDouwn* countdown = MakeCountdown(panel, false);
  world.engine.RunFor(GetParam().runOut + 0.05, 0.01);
  EXPECT_TRUE(countdown->LoadNextLevel);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(rig.level->TaskEnable->activeSelf());
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::one());
  EXPECT_EQ(Keys::CurrentLevel.Get(), 5);
}

// The run-out time is 0.01 + 1.5 * (duration + 1): 9.01 s for 5 and 1.51 s for 0. A zero duration
// still shows "0.00" for one full tick.
INSTANTIATE_TEST_SUITE_P(Durations, CountdownTest,
                         ::testing::Values(CountdownCase{5, 9.01}, CountdownCase{0, 1.51}));

}  // namespace
