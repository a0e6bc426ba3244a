/*
 * Plays the watch-and-win box of the menu scene: each watch grants the next of six rewards, and
 * after the sixth the box stays closed until the cool-down has passed. Two stored entries carry
 * this over a menu start, the index of the next reward and the completion time; the start reads
 * them and either keeps the box closed or begins a new cycle. Tests jump the reward clock to skip
 * hours, while Wait runs the engine through the watch and the bar. RewardWorld sets that clock
 * before any menu opens, so stored times can be written as constants.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "menu/RewardTime.h"
#include "platform/io/Registry.h"
#include "platform/media/Particles.h"
#include "platform/sdk/rewards/Rewards.h"
#include "state/GameData.h"
#include "state/Keys.h"

namespace {

constexpr const char* kPanel = "Canvas/WatchAndWinPanel";
// The scene's rewards: coins 100, gems 5, coins 200, gems 10, coins 300, coins 500; cool-down 240 min.
constexpr double kCooldownMinutes = 240;

std::string P(const std::string& rest) { return std::string(kPanel) + "/" + rest; }

// An unreadable text fails the test but does not stop it; the caller then gets 0.
long long LocalTime(const char* iso) {
  long long t = 0;
  EXPECT_TRUE(menu::ParseRewardDateTime(iso, t)) << iso;
  return t;
}

// A session whose wall clock starts at 2026-12-23 16:05:00 local time.
class RewardWorld : public MenuWorld {
 public:
  // The base world is fully built by the time this runs, and no menu has started yet, so the first
  // start already sees this time.
  RewardWorld() { sdk::rewards::RewardClock::Get().SetStartTime(static_cast<double>(LocalTime("2026-12-23T16:05:00"))); }
  void OpenBox() {
    OpenMainMenu();
    Press("Canvas/MainPanel/WatchAndWinBtn");
    ASSERT_TRUE(Shown(kPanel));
  }
  // One watch press and the whole grant: the simulated watch (at most 1.3 s) and the bar (1.5 s).
  void Watch() {
    Press(P("WatchBtn"));
    // Watch and bar take at most 1.3 + 1.5 = 2.8 s, which leaves 0.2 s to spare. A shorter wait
    // could end before the reward is stored.
    Wait(3.0);
  }
  // Moves the reward clock without running engine frames. The callers start the menu again
  // afterwards, so that the box checks the new time.
  void AdvanceMinutes(double minutes) { sdk::rewards::RewardClock::Get().Advance(minutes * 60); }
  float Fill() const { return Obj(P("ProgressBar/Fill"))->GetComponent<eng::Image>()->fillAmount(); }
  // Rewards go in order, so one number splits the cards: with 3 taken, cards 0 to 2 are hidden and
  // ticked, 3 to 5 shown and unticked. It reads each object's own active flag and so also works
  // while the panel is closed, as after a plain StartMenu.
  void ExpectTaken(int taken) {
    for (int k = 0; k < 6; ++k) {
      std::string n = std::to_string(k);
      EXPECT_EQ(Obj(P("Rewards/Reward" + n))->activeSelf(), k >= taken) << k;
      EXPECT_EQ(Obj(P("CheckMarks/Check" + n))->activeSelf(), k < taken) << k;
    }
  }
};

}  // namespace

TEST(RewardBoxTest, FreshInstallShowsAllSixRewards) {
  RewardWorld w;
  w.OpenBox();
  RewardBox& box = w.rewardBox();
  for (int k = 0; k < 6; ++k) {
    std::string card = P("Rewards/Reward" + std::to_string(k));
    EXPECT_EQ(w.Obj(card + "/Icon")->GetComponent<eng::Image>()->sprite, box.userRewards[k].Icon);
    EXPECT_NE(box.userRewards[k].Icon, nullptr);
    EXPECT_EQ(w.TextOf(card + "/Amount"), std::to_string(box.userRewards[k].Amount));
  }
  EXPECT_EQ(w.TextOf(P("Badge/Text")), "6");
  EXPECT_EQ(w.TextOf(P("WatchedText")), "0/6");
  EXPECT_EQ(w.Fill(), 0.0f);
  EXPECT_EQ(w.TextOf(P("WatchBtn/Label")), "WATCH");
  w.ExpectTaken(0);
  // Opening the box stores nothing; an absent index counts as 0.
  EXPECT_FALSE(Keys::CurrentRewardIndex.Has());
}

TEST(RewardBoxTest, OnePressGrantsTheNextRewardAfterTheWaitAndTheBar) {
  RewardWorld w;
  Keys::Score.Set(40);
  w.OpenBox();
  w.Press(P("WatchBtn"));
  EXPECT_EQ(w.TextOf(P("WatchBtn/Label")), "LOADING..");
  EXPECT_FALSE(w.Interactable(P("WatchBtn")));
  w.Wait(0.25);
  EXPECT_EQ(Keys::Score.Get(), 40);  // the watch takes at least 0.3 s
  w.Wait(2.75);
  EXPECT_EQ(Keys::Score.Get(), 140);
  EXPECT_EQ(w.TextOf(P("Coins/Text")), "140");
  EXPECT_EQ(w.TextOf(P("WatchBtn/Label")), "WATCH");
  EXPECT_TRUE(w.Interactable(P("WatchBtn")));
  EXPECT_EQ(w.TextOf(P("Badge/Text")), "5");
  EXPECT_EQ(w.TextOf(P("WatchedText")), "1/6");
  // 1/6 has no exact float value, hence the tolerance.
  EXPECT_NEAR(w.Fill(), 1.0f / 6, 1e-5);
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 1);
  EXPECT_TRUE(w.log().Contains("<color=orange>Coins Reward : +100</color>"));
  EXPECT_EQ(w.Obj(P("CoinsFx"))->GetComponent<eng::ParticleSystem>()->playCount(), 1);
  w.ExpectTaken(1);

  // The second reward is gems: the balance of coins stays, the gems grow.
  w.Watch();
  EXPECT_EQ(Keys::Score.Get(), 140);
  EXPECT_EQ(Keys::Gems.Get(), 5);
  // The balance held by GameData and the stored entry have to agree after a grant.
  EXPECT_EQ(GameData::Gems(), 5);
  EXPECT_TRUE(w.log().Contains("<color=green>Gems Reward : +5</color>"));
}

TEST(RewardBoxTest, CoinRewardStartsFromTheStoredBalance) {
  RewardWorld w;
  Keys::Score.Set(1000);
  w.OpenBox();
  EXPECT_EQ(GameData::Coins(), 1000);
  Keys::Score.Set(Keys::Score.Get() + 200);  // a level paid 200 directly meanwhile
  w.Watch();
  // 1000 + 200 + 100. Adding to the 1000 that GameData read at the start would give 1100 and lose
  // the level's pay.
  EXPECT_EQ(Keys::Score.Get(), 1300);
}

TEST(RewardBoxTest, ThreePressesThenARestartShowHalfTheBoxTaken) {
  RewardWorld w;
  w.OpenBox();
  for (int i = 0; i < 3; ++i) w.Watch();
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 3);
  // Nothing but the stored entries links the new scene to the old one, so card, bar and text
  // states are rebuilt from index 3.
  w.StartMenu();
  w.ExpectTaken(3);
  EXPECT_FLOAT_EQ(w.Fill(), 0.5f);
  EXPECT_EQ(w.TextOf(P("Badge/Text")), "3");
  EXPECT_EQ(w.TextOf(P("WatchedText")), "3/6");
  EXPECT_TRUE(w.Interactable(P("WatchBtn")));
}

TEST(RewardBoxTest, CycleAcrossRestartsBeforeAndAfterTheCooldown) {
  RewardWorld w;
  w.OpenBox();
  for (int i = 0; i < 6; ++i) w.Watch();
  EXPECT_EQ(Keys::Score.Get(), 100 + 200 + 300 + 500);
  // The two gem rewards, 5 + 10; the four coin rewards make up the 1100 above.
  EXPECT_EQ(Keys::Gems.Get(), 15);
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 6);
  std::string completed = Keys::RewardsCompletionDateTime.Get();
  long long completedAt = 0;
  ASSERT_TRUE(menu::ParseRewardDateTime(completed, completedAt)) << completed;
  // Reading the stored text and writing it again must give the same text, which shows that it is
  // in the written form.
  EXPECT_EQ(completed, menu::RewardDateTimeText(completedAt));
  // The reward clock runs along with the engine, so completion falls about 4 + 18 + 2 = 24 s after
  // the start, accepted from 21 to 27 s.
  EXPECT_NEAR(static_cast<double>(completedAt - LocalTime("2026-12-23T16:05:00")), 4 + 6 * 3.0 + 2, 3);
  EXPECT_FALSE(w.Interactable(P("WatchBtn")));
  EXPECT_TRUE(w.Shown(P("NoMoreRewards")));
  EXPECT_FALSE(w.Shown(P("Badge")));
  // A press on the closed box does nothing.
  w.rewardBox().WatchAdButtonClick();
  w.Wait(3);
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 6);

  // Before the cool-down: still closed.
  w.AdvanceMinutes(kCooldownMinutes - 1);
  // 239 minutes have passed here and 241 at the start further down, one on each side of the
  // 240-minute limit.
  w.StartMenu();
  w.ExpectTaken(6);
  EXPECT_TRUE(w.Obj(P("NoMoreRewards"))->activeSelf());
  EXPECT_FALSE(w.Interactable(P("WatchBtn")));
  EXPECT_FALSE(w.Obj(P("Badge"))->activeSelf());
  EXPECT_FLOAT_EQ(w.Fill(), 1.0f);
  EXPECT_TRUE(w.log().Contains("wait for "));
  // A start that finds the box closed must keep the old time; writing a new one would begin the
  // cool-down again at each restart.
  EXPECT_EQ(Keys::RewardsCompletionDateTime.Get(), completed);

  // After it: a new cycle with both entries cleared.
  w.AdvanceMinutes(2);
  w.StartMenu();
  EXPECT_TRUE(w.log().Contains("Time Passed Since Last Reward: "));
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 0);
  EXPECT_EQ(Keys::RewardsCompletionDateTime.Get(), "");
  w.ExpectTaken(0);
  EXPECT_EQ(w.TextOf(P("Badge/Text")), "6");
  EXPECT_EQ(w.TextOf(P("WatchedText")), "0/6");
  EXPECT_TRUE(w.Interactable(P("WatchBtn")));
  // The panel was not opened after this start, so the step behind the button is called directly.
  w.rewardBox().WatchAdButtonClick();
  w.Wait(3.0);
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 1);
}

TEST(RewardBoxTest, StoredCompletionTimesOfEveryFormAndNoneAtAll) {
  // The clock reads 2026-12-23 16:05:00 local time at the start of each case.
  struct Case {
    const char* stored;  // nullptr: the entry is absent
    bool stillClosed;
  } cases[] = {
      {"2026-12-23T14:05:00", true},      // 120 minutes ago, in the written form
      {"2026-12-23T12:05:00", false},     // exactly the cool-down ago
      {"12/23/2026 3:05:00 PM", true},    // an older US build
      {"12/23/2026 11:05:00 AM", false},
      {"23/12/2026 15:05:00", true},      // an older day-first build
      {"23.12.2026 10:00:00", false},
      {"12/23/2026 16:05:00", true},      // month first, 24-hour
      {"garbage", false},                 // unreadable: the box opens
      {"", false},
      {nullptr, false},
      {"31/02/2026 10:00:00", false},     // not a date
  };
  // The box stays closed for less than 240 minutes: 3:05 PM is 60 minutes ago, 11:05 AM is 300 and
  // opens it, and exactly 240 opens it too. A text that gives no date also opens it, so a damaged
  // entry cannot lock the player out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    RewardWorld w;
    // 6 means that the whole box is taken, the state in which the completion time decides.
    Keys::CurrentRewardIndex.Set(6);
    if (c.stored) Keys::RewardsCompletionDateTime.Set(c.stored);
    w.StartMenu();
    EXPECT_EQ(Keys::CurrentRewardIndex.Get(), c.stillClosed ? 6 : 0);
    EXPECT_EQ(w.Interactable(P("WatchBtn")), !c.stillClosed);
    w.ExpectTaken(c.stillClosed ? 6 : 0);
    if (!c.stillClosed) {
      EXPECT_EQ(Keys::RewardsCompletionDateTime.Get(), "");
    }
  }
}

TEST(RewardBoxTest, CompletionTimeInTheFutureWaitsNoLongerThanTheCooldown) {
  RewardWorld w;
  Keys::CurrentRewardIndex.Set(6);
  Keys::RewardsCompletionDateTime.Set("2027-06-01T09:00:00");  // the clock was set back
  w.StartMenu();
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 6);
  // The future time is replaced by the current one, so a single full cool-down follows and 241
  // minutes later the box opens. Left as stored, it would keep the box closed until the next June.
  EXPECT_EQ(Keys::RewardsCompletionDateTime.Get(), "2026-12-23T16:05:00");
  w.AdvanceMinutes(kCooldownMinutes + 1);
  w.StartMenu();
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 0);
}

TEST(RewardBoxTest, StoredIndexOutOfRangeIsBroughtIntoTheCycle) {
  struct Case {
    int stored;
    int taken;
  } cases[] = {{-3, 0}, {9, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    RewardWorld w;
    Keys::CurrentRewardIndex.Set(c.stored);
    // Five minutes before the clock's start, well inside the cool-down. With 9 brought down to 6
    // the box is therefore closed and shows six taken; an old time would have opened a new cycle
    // and shown none.
    Keys::RewardsCompletionDateTime.Set("2026-12-23T16:00:00");
    w.StartMenu();
    w.ExpectTaken(c.taken);
    EXPECT_TRUE(w.log().Contains("stored reward index " + std::to_string(c.stored) + " is out of range"));
  }
}

TEST(RewardBoxTest, CompletedAdvertEntryGrantsAndCloseRefreshesTheMenu) {
  RewardWorld w;
  w.OpenBox();
  w.rewardBox().OnRewardGiven();
  // There is no watch on this path, only the bar of 1.5 s, so 2 s is enough.
  w.Wait(2.0);
  EXPECT_EQ(Keys::Score.Get(), 100);
  EXPECT_EQ(w.TextOf("Canvas/MainPanel/Coins/Text"), "0");  // refreshed on close
  w.Press(P("CloseBtn"));
  EXPECT_FALSE(w.Shown(kPanel));
  EXPECT_TRUE(w.Shown("Canvas/MainPanel"));
  EXPECT_EQ(w.TextOf("Canvas/MainPanel/Coins/Text"), "100");
}

TEST(RewardBoxTest, EveryStepAndFieldOfTheBoxIsReachableByName) {
  RewardWorld w;
  w.OpenBox();
  io::Registry& r = io::Registry::Global();
  const io::TypeInfo* type = r.Find("RewardBox");
  ASSERT_NE(type, nullptr);
  for (const char* op : {"OpenUI", "CloseUI", "WatchAdButtonClick", "OnRewardGiven", "AdClose", "RewardUser",
                         "CheckForAvailableRewards", "DrawRewardsUI", "UpdateCoinsTextUI",
                         "UpdateRemainingRewardsTextUI", "UpdateWatchedADsTextUI"})
    EXPECT_NE(type->FindOp(op, io::ArgKind::None), nullptr) << op;
  // These lookups go by text, so a changed registration name still compiles and shows only at run
  // time.
  for (const char* field : {"remainingAdsBadgeText", "watchAdButtonText", "watchAdButtonDefaultText", "isAdWatched",
                            "waitTimeToActivateRewards", "userRewards"})
    EXPECT_NE(type->FindField(field), nullptr) << field;
  std::string error;
  ASSERT_TRUE(r.Invoke(w.rewardBox(), "MarkRewardAsCheked", io::Arg{2}, &error)) << error;
  EXPECT_FALSE(w.Obj(P("Rewards/Reward2"))->activeSelf());
  EXPECT_TRUE(w.Obj(P("CheckMarks/Check2"))->activeSelf());
}

// Two sessions stepped in turn on one thread: each grants its own next reward from its own cycle.
TEST(RewardBoxTest, TwoSessionsOnOneThreadKeepTheirOwnCycle) {
  RewardWorld a;
  a.OpenBox();
  a.Watch();  // a takes the first reward (coins 100); its next is gems 5
  RewardWorld b;
  b.OpenBox();
  {
    // b was created last, so its engine is the current one. The scope makes a's engine current for
    // this press and gives the place back to b's when the block ends.
    eng::Engine::Scope scope(a.engine);
    a.Press(P("WatchBtn"));
  }
  b.Press(P("WatchBtn"));
  // 90 frames of 1/30 s make 3 s for each session, as long as Watch waits, but interleaved, so
  // that state shared between the two would mix their grants.
  for (int frame = 0; frame < 90; ++frame) {
    a.engine.Step(1.0 / 30);
    b.engine.Step(1.0 / 30);
  }
  // Keys reads the entries of the current engine, which is b's here: one reward, 100 coins and no
  // gems.
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 1);
  EXPECT_EQ(Keys::Score.Get(), 100);
  EXPECT_EQ(Keys::Gems.Get(), 0);
  EXPECT_EQ(b.TextOf(P("WatchedText")), "1/6");
  // From here on Keys reads a's entries: the coins of its first reward and the 5 gems of its
  // second.
  eng::Engine::Scope scope(a.engine);
  EXPECT_EQ(Keys::CurrentRewardIndex.Get(), 2);
  EXPECT_EQ(Keys::Score.Get(), 100);
  EXPECT_EQ(Keys::Gems.Get(), 5);
  EXPECT_EQ(a.TextOf(P("WatchedText")), "2/6");
}
