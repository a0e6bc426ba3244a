/*
 * Drives the level controller through its button handlers and its start, and checks the stored
 * progress, the active scene objects, the time scale, the adverts requested and the scenes loaded.
 * A test usually writes Keys first, then calls rig.Start(), which picks the level root from them,
 * then calls a handler and advances the clock with rig.Run(). Waiting handlers are tested just
 * before and just after the expected moment. The rewarded-advert tests also need a simulated
 * advert service and a loaded advert before the button is pressed.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ads/AdsManager.h"
#include "tests/support/Adverts.h"
#include "platform/device/Device.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/media/Audio.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"
#include "tests/level/LevelWorld.h"

namespace {

using leveltest::LevelRig;
using leveltest::SetLevelState;

// The fixture does not start the scene itself, because the start reads the stored level and volume
// that a test has to set first. Tests of handlers that need no started level leave rig.Start()
// out.
class LevelHandelerTest : public ::testing::Test {
 protected:
  testing_support::GameWorld world;
  LevelRig rig{world};
  LevelHandeler& level() { return *rig.level; }
  AdsManager& ads() { return *AdsManager::Instance(); }
};

// ---- next level and skip arithmetic ------------------------------------------------------------------------

struct NextCase {
  // from is used for both the current level and the unlocked count, so expectOpenRise is counted
  // from the same number. skipVariant selects the overload that takes an int.
  const char* name;
  bool skipVariant;
  int from;
  int expectCurrent;  // -1: a random level 0..27
  int expectOpenRise;
  bool rootDeactivated;
};

class NextLevelTest : public LevelHandelerTest, public ::testing::WithParamInterface<NextCase> {};

// Checks the step itself right after the call, then the delayed load. The time scale is lowered to
// 0.5 beforehand to show that the handler sets it back to 1; without that the load would take
// twice as long.
TEST_P(NextLevelTest, StepsTheStoredLevelAndLoadsTheGameplaySceneOnce) {
  const NextCase& c = GetParam();
  SetLevelState(c.from, c.from, 0);
  rig.Start();
  // Without an active root at this point, the later check for a deactivated one would pass for the
  // wrong reason.
  ASSERT_TRUE(rig.roots[c.from]->activeSelf());
  eng::Time::SetTimeScale(0.5f);
  // The 7 turns up in no expected value: the step is counted from the stored level, so 5 becomes 6
  // whatever is passed here.
  if (c.skipVariant) level().BtnNextLevel(7);
  else level().BtnNextLevel();

  int current = Keys::CurrentLevel.Get();
  if (c.expectCurrent >= 0) EXPECT_EQ(current, c.expectCurrent);
  else EXPECT_TRUE(current >= 0 && current <= 27) << current;
  EXPECT_EQ(Keys::OpneLevels.Get(), c.from + c.expectOpenRise);
  EXPECT_EQ(rig.roots[c.from]->activeSelf(), !c.rootDeactivated);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(level().LoadingPanel->activeSelf());
  EXPECT_EQ(eng::Device::Current().vibrationCount(), 1);

  // The bar fills in about 3.3 s and the scene loads 3 s later, once.
  rig.Run(6.0);
  // The expected load is at about 3.3 + 3 = 6.3 s, between this check at 6.0 s and the next at 6.6
  // s. By now the loading value has run past 1, while the slider stays at its full 1.
  EXPECT_EQ(rig.scenes.builds["Gameplay"], 0);
  EXPECT_GT(level().loadingValue(), 1.0f);
  EXPECT_FLOAT_EQ(rig.slider->value(), 1.0f);
  rig.Run(0.6);
  EXPECT_EQ(rig.scenes.builds["Gameplay"], 1);
  // The level must not be stepped or drawn again by the load, which matters most where it was a
  // random one.
  EXPECT_EQ(Keys::CurrentLevel.Get(), current);
}

// The two variants part at the end of the story. From 27 the plain step already draws a random
// level, while the skip goes to 28. From 28 both draw, but the plain step leaves the unlocked
// count and the level root alone, whereas the skip raises the count and switches the root off.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextLevelTest,
    ::testing::Values(NextCase{"next_from_5", false, 5, 6, 1, true},
                      NextCase{"next_from_27", false, 27, -1, 1, true},
                      NextCase{"next_from_28", false, 28, -1, 0, false},
                      NextCase{"skip_from_5", true, 5, 6, 1, true},
                      NextCase{"skip_from_27", true, 27, 28, 1, true},
                      NextCase{"skip_from_28", true, 28, -1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With uniform draws, 400 tries miss at least one of the 28 levels with a chance of about 28 *
// (27/28)^400, roughly 1 in 74,000, so a failure here points to the range and not to bad luck.
TEST_F(LevelHandelerTest, RandomLevelsAfterTheLastCoverThePoolAndNeverReach28) {
  std::vector<bool> seen(28, false);
  for (int i = 0; i < 400; ++i) {
    // Each round goes back to 27, where the plain step draws at random. Going on from the drawn
    // level would mostly count upwards instead, 5 to 6 for example.
    Keys::CurrentLevel.Set(27);
    level().BtnNextLevel();
    int l = Keys::CurrentLevel.Get();
    // The assertion also guards the next line, where the level is used as an index into 28
    // entries.
    ASSERT_TRUE(l >= 0 && l <= 27) << l;
    seen[l] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 28);
}

struct SkipCase {
  int current, open;
  int expectCurrent, expectOpen;
};

class SkipLevelTest : public LevelHandelerTest, public ::testing::WithParamInterface<SkipCase> {};

// The skip pays 200 coins (1000 to 1200) and asks for one interstitial. The log entry carries the
// new level, so skipping from 5 reports "_skiplevel6".
TEST_P(SkipLevelTest, PaysAndUnlocksAndReportsTheLevelMovedTo) {
  const SkipCase& c = GetParam();
  SetLevelState(c.current, c.open, 1000);
  rig.Start();
  level().onRewardedSkipLevel();
  EXPECT_EQ(Keys::CurrentLevel.Get(), c.expectCurrent);
  EXPECT_EQ(Keys::OpneLevels.Get(), c.expectOpen);
  EXPECT_EQ(Keys::Score.Get(), 1200);
  EXPECT_EQ(rig.scoreText->text, "1200");
  EXPECT_EQ(ads().RequestCount(AdRequestKind::Interstitial), 1);
  EXPECT_TRUE(world.log().Contains("PM => _skiplevel" + std::to_string(c.expectCurrent)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipLevelTest,
                         ::testing::Values(SkipCase{5, 5, 6, 7},    // the highest unlocked level: +2
                                           SkipCase{3, 7, 4, 8}));  // an older level: +1

// Stored counters at the limit (the menu can leave them there): the skip's reward and steps stop at it.
TEST_F(LevelHandelerTest, SkippingWithCountersAtTheLimitSaturates) {
  // INT_MAX has no level root, so the start has to cope with that as well. Adding one to it would
  // overflow an int, which is why the steps must stop at the limit before the random draw replaces
  // the level.
  SetLevelState(INT_MAX, INT_MAX, INT_MAX);
  rig.Start();
  level().onRewardedSkipLevel();
  EXPECT_EQ(Keys::Score.Get(), INT_MAX);
  EXPECT_EQ(Keys::OpneLevels.Get(), INT_MAX);
  int current = Keys::CurrentLevel.Get();  // past the last level: a random story level
  EXPECT_TRUE(current >= 0 && current <= 27) << current;
}

// ---- double reward -------------------------------------------------------------------------------------------

TEST_F(LevelHandelerTest, DoubleRewardWatchedTwicePaysTwiceAndShowsTheSum) {
  // The simulated service has to be in place before an advert is loaded. The 0.1 s let the load
  // finish, and the 1.5 s let the advert be watched and closed, after which the reward arrives.
  testing_support::AddSimulatedAdMob(ads().gameObject());
  SetLevelState(3, 3, 500);
  rig.Start();
  testing_support::LoadRewarded();
  rig.Run(0.1);
  level().BtnDualCoin();
  EXPECT_EQ(Keys::Score.Get(), 500);  // nothing before the advert was watched
  rig.Run(1.5);
  // A shown advert is used up, so the second press needs a fresh one.
  testing_support::LoadRewarded();  // what the loading routine does after the advert closed
  rig.Run(0.2);
  level().BtnDualCoin();
  rig.Run(1.5);
  // rewardOnVideo adds up what the adverts paid, 200 + 200 = 400, and both labels show that sum.
  // The score goes from 500 over 700 to 900.
  EXPECT_EQ(level().rewardOnVideo, 400);
  EXPECT_EQ(rig.rewardText->text, "400");
  EXPECT_EQ(rig.rewardText1->text, "400");
  EXPECT_EQ(Keys::Score.Get(), 900);
  EXPECT_EQ(rig.scoreText->text, "900");
}

TEST_F(LevelHandelerTest, DoubleRewardWatchedAfterTheLevelWasLeftStillPays) {
  testing_support::AddSimulatedAdMob(ads().gameObject());
  SetLevelState(3, 3, 500);
  rig.Start();
  testing_support::LoadRewarded();
  rig.Run(0.1);
  level().BtnDualCoin();
  // The controller goes away while the advert is still open, so the reward has to reach the stored
  // score without it. From here on the test reads just the static handle and Keys, not level().
  world.engine.Destroy(level().gameObject());
  rig.Run(1.5);
  EXPECT_FALSE(LevelHandeler::InstanceLevelH);
  EXPECT_EQ(Keys::Score.Get(), 700);
}

TEST_F(LevelHandelerTest, DoubleRewardWithCoinsAtTheLimitKeepsTheLimit) {
  testing_support::AddSimulatedAdMob(ads().gameObject());
  SetLevelState(3, 3, INT_MAX);
  rig.Start();
  // The shown sum and the stored coins are two separate additions, and both start at the limit so
  // that each has to saturate by itself.
  level().rewardOnVideo = INT_MAX;
  testing_support::LoadRewarded();
  rig.Run(0.1);
  level().BtnDualCoin();
  rig.Run(1.5);
  EXPECT_EQ(Keys::Score.Get(), INT_MAX);
  EXPECT_EQ(level().rewardOnVideo, INT_MAX);
  EXPECT_EQ(rig.scoreText->text, "2147483647");
}

// Covers the two ways to get nothing: an advert closed early, and a press with no advert loaded.
// The answer has to be set before the advert is shown.
TEST_F(LevelHandelerTest, DoubleRewardWithoutACompletedAdvertPaysNothing) {
  auto* person = testing_support::AddSimulatedAdMob(ads().gameObject());
  person->answer = testing_support::AdvertPerson::Answer::Close;
  SetLevelState(3, 3, 500);
  rig.Start();
  testing_support::LoadRewarded();
  rig.Run(0.1);
  level().BtnDualCoin();
  rig.Run(2);
  // Proves that an advert really appeared; if none had, the zero reward below would say nothing
  // about closing early.
  EXPECT_EQ(person->answered, 1) << "the advert was shown and closed early";
  level().BtnDualCoin();  // nothing ready now
  rig.Run(2);
  EXPECT_EQ(level().rewardOnVideo, 0);
  EXPECT_EQ(Keys::Score.Get(), 500);
}

// ---- pause ---------------------------------------------------------------------------------------------------

TEST_F(LevelHandelerTest, PauseFreezesTheTaskDoneSequenceUntilResume) {
  // The sequence opens the task panel after about 2 s of game time and asks for an advert about 1
  // s later. One second passes before the pause, the 10 s during it do not count because the time
  // scale is 0, and 1.1 s after it make 2.1 s. The first interstitial comes from the pause button,
  // the second from the sequence.
  SetLevelState(3, 3);
  rig.Start();
  level().Confetti->SetActive(true);
  level().onDisableTaskcmpl();
  rig.Run(1.0);
  level().BtnPause();
  EXPECT_TRUE(level().PausePanel->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(ads().RequestCount(AdRequestKind::Interstitial), 1);
  rig.Run(10.0);
  EXPECT_FALSE(level().taskpanel->activeSelf());
  EXPECT_TRUE(level().Confetti->activeSelf());

  level().BtnResume();
  EXPECT_FALSE(level().PausePanel->activeSelf());
  rig.Run(1.1);
  EXPECT_TRUE(level().taskpanel->activeSelf());
  EXPECT_FALSE(level().Confetti->activeSelf());
  EXPECT_EQ(level().GamePlayUI->transform().localScale, eng::Vec3::zero());
  EXPECT_EQ(level().ScreenUI->transform().localScale, eng::Vec3::zero());
  EXPECT_EQ(ads().RequestCount(AdRequestKind::Interstitial), 1);
  rig.Run(1.0);
  EXPECT_EQ(ads().RequestCount(AdRequestKind::Interstitial), 2);

  // Hiding the controls is done by scale, not by deactivating them, so closing the panel has to
  // set the scale back to one.
  level().OnNextTask();
  EXPECT_FALSE(level().taskpanel->activeSelf());
  EXPECT_EQ(level().ScreenUI->transform().localScale, eng::Vec3::one());
}

// One more rig.Start() is enough to see the scene built, with none of the 6.3 s that the loading
// bar takes. The time scale is set to 0 first, as a pause would leave it.
TEST_F(LevelHandelerTest, RestartAndHomeLoadAtOnce) {
  rig.Start();
  eng::Time::SetTimeScale(0);
  level().BtnRestart();
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  rig.Start();
  EXPECT_EQ(rig.scenes.builds["Gameplay"], 1);
}

// The time scale is still 0 when the menu is loaded, so this load must not wait on game time.
TEST_F(LevelHandelerTest, HomeLoadsTheMenuAndLeavesTheTimeScaleToIt) {
  rig.Start();
  level().BtnPause();
  level().BtnHome();
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  rig.Start();
  EXPECT_EQ(rig.scenes.builds["MainMenu"], 1);
  EXPECT_EQ(rig.scenes.builds["Gameplay"], 0);
}

// Unlike the next-level button, this handler keeps the time scale and leaves the unlocked count at
// 9, although the stored level drops to 2.
TEST_F(LevelHandelerTest, PlayLevelStoresLevelTwoAndLoadsThroughTheBarAtTheCurrentTimeScale) {
  SetLevelState(9, 9);
  rig.Start();
  eng::Time::SetTimeScale(0.5f);
  level().BtnplayLevel();
  EXPECT_EQ(Keys::CurrentLevel.Get(), 2);
  EXPECT_EQ(Keys::OpneLevels.Get(), 9);
  EXPECT_TRUE(level().LoadingPanel->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 0.5f);
  // At half speed the 6.3 s of game time take 12.6 s.
  rig.Run(12.0);
  EXPECT_EQ(rig.scenes.builds["Gameplay"], 0);
  rig.Run(1.0);
  EXPECT_EQ(rig.scenes.builds["Gameplay"], 1);
}

// ---- scene operations on the player --------------------------------------------------------------------------

TEST_F(LevelHandelerTest, LevelCompleteAndNextFreezeAndReleaseTheFourBodies) {
  std::vector<eng::Rigidbody*> bodies;
  for (int i = 0; i < 4; ++i) {
    eng::GameObject* b = rig.Make("Body" + std::to_string(i));
    bodies.push_back(b->AddComponent<eng::Rigidbody>());
    level()._Player.push_back(b);
  }
  level().onLevelComple();
  for (auto* b : bodies) EXPECT_TRUE(b->isKinematic);
  level().onLevelNext();
  for (auto* b : bodies) EXPECT_FALSE(b->isKinematic);

  // A scene with fewer bodies freezes those it has.
  level()._Player.resize(2);
  level().onLevelComple();
  EXPECT_TRUE(bodies[0]->isKinematic && bodies[1]->isKinematic);
  EXPECT_FALSE(bodies[2]->isKinematic);
}

// The angle between the two rotations is compared with a small tolerance, since quaternions built
// from Euler angles need not match bit for bit.
TEST_F(LevelHandelerTest, CameraTurnsBehindThePlayer) {
  eng::GameObject* pivot = rig.Make("Pivot");
  eng::GameObject* body = rig.Make("Body");
  body->transform().SetEulerAngles({0, 135, 0});
  level().PlayerCaeraRotation = &pivot->transform();
  level().PlayerRotation = &body->transform();
  level().AudtoTarget();
  EXPECT_LT(eng::Quat::Angle(pivot->transform().rotation(), body->transform().rotation()), 0.1f);
}

// ---- level start -----------------------------------------------------------------------------------------------

struct StartCase {
  const char* name;
  int level;       // -1: no "CurrentLevel" entry
  float volume;    // < 0: no "Volume" entry
  int activeRoot;  // -1: none
  bool driving;
  bool listener;
};

class LevelStartTest : public LevelHandelerTest, public ::testing::WithParamInterface<StartCase> {};

// The rig leaves the level roots, cameras, controls, listener and environment inactive, so what is
// active afterwards was switched on by the start. The time scale is set to 0 beforehand because
// the start has to bring it back to 1.
TEST_P(LevelStartTest, ActivatesTheLevelRootAndTheControlsThatSuitIt) {
  const StartCase& c = GetParam();
  if (c.level >= 0) Keys::CurrentLevel.Set(c.level);
  if (c.volume >= 0) Keys::Volume.Set(c.volume);
  Keys::Score.Set(75);
  auto* bg = rig.Make("Music")->AddComponent<eng::AudioSource>();
  // The rig does not wire a music source, so this test supplies its own to read the volume from.
  level().audioBG = bg;
  eng::Time::SetTimeScale(0);
  rig.Start();

  for (int i = 0; i < static_cast<int>(rig.roots.size()); ++i)
    EXPECT_EQ(rig.roots[i]->activeSelf(), i == c.activeRoot) << "root " << i;
  EXPECT_EQ(level().carCam->activeSelf(), c.driving);
  EXPECT_EQ(level().carUI->activeSelf(), c.driving);
  EXPECT_EQ(level().playerCam->activeSelf(), !c.driving);
  EXPECT_EQ(level().playerUi->activeSelf(), !c.driving);
  // The listener follows the volume: on at 1.0, off at 0. A missing volume entry counts as 0 and
  // therefore also keeps it off.
  EXPECT_EQ(level().AudioListnerr->activeSelf(), c.listener);
  EXPECT_FLOAT_EQ(bg->volume, c.volume < 0 ? 0.0f : c.volume);
  EXPECT_TRUE(level().environemnt->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(rig.scoreText->text, "75");
  EXPECT_EQ(LevelHandeler::InstanceLevelH.get(), &level());
}

// Levels 6 and 26 are in the rig's list of driving levels, which switches the car's camera and
// controls on in place of the player's. Level 40 has no root, so no root is activated and the
// controls on foot are used.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelStartTest,
    ::testing::Values(StartCase{"on_foot", 4, 1.0f, 4, false, true},
                      StartCase{"driving_6", 6, 1.0f, 6, true, true},
                      StartCase{"driving_26", 26, 1.0f, 26, true, true},
                      StartCase{"no_level_key", -1, 1.0f, -1, false, true},
                      StartCase{"level_without_root", 40, 1.0f, -1, false, true},
                      StartCase{"negative_level", -3, 1.0f, -1, false, true},
                      StartCase{"muted", 2, 0.0f, 2, false, false},
                      StartCase{"no_volume_key", 2, -1.0f, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// 29 is one past the last root, 28, so the start logs it instead of indexing with it. The plain
// step from -2 is simple arithmetic and stores -1, with no root touched.
TEST_F(LevelHandelerTest, ANumberWithoutRootIsNeverUsedAsAnIndex) {
  SetLevelState(29, 29);
  rig.Start();
  EXPECT_TRUE(world.log().Contains("level 29 has no level root"));
  level().BtnNextLevel(0);  // the skip step from a level without root still moves on
  int current = Keys::CurrentLevel.Get();
  EXPECT_TRUE(current >= 0 && current <= 27);
  Keys::CurrentLevel.Set(-2);
  level().BtnNextLevel();
  EXPECT_EQ(Keys::CurrentLevel.Get(), -1);
}

// ---- rating ------------------------------------------------------------------------------------------------------

struct RateCase {
  int star;
  int coloured;  // stars 0..coloured-1 turn white
};

class RateGameTest : public LevelHandelerTest, public ::testing::WithParamInterface<RateCase> {};

// Stars count from 0, so pressing star 2 turns stars 0, 1 and 2 white. -1 colours none, and 9
// stops at the five that exist. The order in which they are pushed into Buttons sets their
// numbers.
TEST_P(RateGameTest, ColoursTheStarsUpToThePressedOne) {
  const eng::Color grey{0.5f, 0.5f, 0.5f, 1};
  std::vector<eng::Image*> stars;
  for (int i = 0; i < 5; ++i) {
    eng::GameObject* s = rig.Make("Star" + std::to_string(i));
    stars.push_back(s->AddComponent<eng::Image>());
    stars.back()->color = grey;
    level().Buttons.push_back(s);
  }
  level().RateGame(GetParam().star);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(stars[i]->color == eng::Color::white(), i < GetParam().coloured) << "star " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, RateGameTest,
                         ::testing::Values(RateCase{2, 3}, RateCase{0, 1}, RateCase{-1, 0}, RateCase{9, 5}));

// The size is asserted before the first entry is read, and it also shows that the page is opened
// once. The address ends in the application identifier of the current device profile.
TEST_F(LevelHandelerTest, RateUsRecordsAndOpensTheStorePage) {
  level().RateUs();
  EXPECT_EQ(Keys::RateUs.Get(), 1);
  ASSERT_EQ(eng::Device::Current().openedUrls().size(), 1u);
  EXPECT_EQ(eng::Device::Current().openedUrls()[0],
            "https://play.google.com/store/apps/details?id=" + eng::Device::Current().profile().identifier);
}

}  // namespace
