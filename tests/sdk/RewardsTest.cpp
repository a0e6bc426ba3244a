/*
 * Drives the daily and the timed rewards through a clock that the tests move by hand, so days and
 * cool-downs pass at once. The fixture sets the clock, configures both reward objects and records
 * in one list what they announce, days counted from 1 and indexes from 0. A claim is then judged
 * by its return value, by that list and by the entries left in the world's store. The later tests
 * go round the fixture's set-up: one opens a second engine on copied entries, one damages an
 * entry, and one configures the rewards from scene text.
 */
#include "platform/sdk/rewards/Rewards.h"
#include "platform/store/Store.h"
#include "tests/sdk/SdkTest.h"

using sdk::rewards::DailyRewards;
using sdk::rewards::kSecondsPerDay;
using sdk::rewards::Reward;
using sdk::rewards::RewardClock;
using sdk::rewards::TimedRewards;

namespace {

constexpr double kStart = 1.7e9;  // a fixed date, so the runs replay

std::vector<Reward> Days(int n) {
  std::vector<Reward> out;
  // The amounts differ by day, so a reward tells which day it came from: Days(3) gives 100, 200
  // and 300 coins.
  for (int i = 1; i <= n; ++i) out.push_back({"coins", 100 * i});
  return out;
}

class RewardsTest : public sdk_test::SdkTest {
 protected:
  // The base class has built the world, and the two references below are bound, before this body
  // runs. Both callbacks write to the same list, so a test that claims from both sees the order of
  // the claims.
  RewardsTest() {
    RewardClock::Get().SetStartTime(kStart);
    daily.Configure(Days(3));
    timed.Configure({{"coins", 300}, {"gems", 5}, {"coins", 50}}, 3600);
    daily.SubscribeClaimPrize([this](int day) { claimed.push_back(day); });
    timed.SubscribeClaimPrize([this](int index) { claimed.push_back(index); });
  }
  void AdvanceHours(double h) { RewardClock::Get().Advance(h * 3600); }
  DailyRewards& daily = DailyRewards::Get();
  TimedRewards& timed = TimedRewards::Get();
  std::vector<int> claimed;
};

TEST_F(RewardsTest, DailyClaimsAreADayApartAndCycleThroughTheDays) {
  EXPECT_TRUE(daily.CanClaim());
  ASSERT_TRUE(daily.ClaimPrize());
  EXPECT_EQ(claimed, (std::vector<int>{1}));
  EXPECT_EQ(daily.GetReward(claimed.back()).reward, 100);

  EXPECT_FALSE(daily.ClaimPrize());
  AdvanceHours(23);
  EXPECT_FALSE(daily.ClaimPrize());
  // 23 of the 24 hours have passed, which leaves 3600 seconds.
  EXPECT_NEAR(daily.TimeUntilNextClaim(), 3600, 1e-3);
  EXPECT_EQ(daily.availableDay(), 2);
  AdvanceHours(1);
  ASSERT_TRUE(daily.ClaimPrize());
  AdvanceHours(24);
  ASSERT_TRUE(daily.ClaimPrize());
  AdvanceHours(30);
  ASSERT_TRUE(daily.ClaimPrize());  // after the last day, day 1 again
  EXPECT_EQ(claimed, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(daily.lastRewardDay(), 1);
}

TEST_F(RewardsTest, AMissedDayRestartsAtDayOneOnlyWithResetPrize) {
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset);
    // Clears the claims of the first pass, so the second also begins at day 1. The clock is not
    // set back and runs on from where the first pass left it.
    world.store().DeleteAll();
    daily.Configure(Days(3), reset);
    claimed.clear();
    daily.ClaimPrize();
    AdvanceHours(24);
    daily.ClaimPrize();
    AdvanceHours(48);  // day 3 was never claimed
    EXPECT_EQ(daily.availableDay(), reset ? 1 : 3);
    daily.ClaimPrize();
    EXPECT_EQ(claimed, (std::vector<int>{1, 2, reset ? 1 : 3}));
  }
}

TEST_F(RewardsTest, TimedRewardsWaitForTheirCoolDown) {
  EXPECT_TRUE(timed.IsReady());
  ASSERT_TRUE(timed.ClaimReward(1));
  EXPECT_EQ(claimed, (std::vector<int>{1}));
  EXPECT_EQ(timed.GetReward(1).unit, "gems");
  // The cool-down is shared by the whole list: claiming index 1 also blocks index 0.
  EXPECT_FALSE(timed.ClaimReward(0));
  RewardClock::Get().Advance(3599);
  EXPECT_FALSE(timed.IsReady());
  EXPECT_NEAR(timed.TimeUntilReady(), 1, 1e-3);
  // 3599 of the 3600 seconds came from Advance; the last one comes from running the engine.
  world.Run(1.0, 0.25);  // the engine's own real time counts too
  ASSERT_TRUE(timed.ClaimReward(0));
  EXPECT_EQ(claimed, (std::vector<int>{1, 0}));
}

TEST_F(RewardsTest, OutOfRangeDaysAndIndexesAreRefused) {
  // With three entries the valid days are 1 to 3 and the valid indexes 0 to 2, so these values lie
  // just outside. A refused lookup gives a reward of 0.
  for (int day : {0, 4, -1}) EXPECT_EQ(daily.GetReward(day).reward, 0) << day;
  for (int index : {-1, 3}) {
    EXPECT_EQ(timed.GetReward(index).reward, 0) << index;
    EXPECT_FALSE(timed.ClaimReward(index)) << index;
  }
  EXPECT_TRUE(world.log().Contains("no reward for day 4"));
  EXPECT_TRUE(timed.IsReady()) << "a refused claim does not start the cool-down";
  EXPECT_TRUE(claimed.empty());

  // Never configured, so there is no day to offer: the claim fails and the available day is 0.
  DailyRewards empty;
  EXPECT_FALSE(empty.ClaimPrize());
  EXPECT_EQ(empty.availableDay(), 0);
}

TEST_F(RewardsTest, StateLivesUnderItsOwnKeysAndCarriesToTheNextSession) {
  world.store().SetInt("Score", 120);
  daily.ClaimPrize();
  timed.ClaimReward(2);
  for (const auto& e : world.store().Entries())
    if (e.key != "Score") {
      // Searching from position 0 only and finding the prefix there means that the key starts with
      // it.
      EXPECT_EQ(e.key.rfind("sdk.rewards.", 0), 0u) << e.key;
    }

  // The next day, a new session on the same store.
  std::shared_ptr<eng::Store> store(eng::Store::InMemory());
  for (const auto& e : world.store().Entries()) {
    if (e.type == eng::Store::ValueType::Int) store->SetInt(e.key, e.i);
    if (e.type == eng::Store::ValueType::String) store->SetString(e.key, e.s);
  }
  eng::Engine next;
  eng::Engine::Scope scope(next);
  next.log().SetEchoLevel(eng::LogLevel::Off);
  next.InstallService<eng::Store>(store);
  RewardClock::Get().SetStartTime(kStart + kSecondsPerDay);
  // Get() is called afresh inside the new scope, because the fixture's references were bound
  // before the second engine existed.
  DailyRewards::Get().Configure(Days(3));
  TimedRewards::Get().Configure({{"coins", 1}}, 3600);
  EXPECT_EQ(DailyRewards::Get().availableDay(), 2);
  EXPECT_TRUE(DailyRewards::Get().CanClaim());
  EXPECT_TRUE(TimedRewards::Get().IsReady());
  EXPECT_EQ(store->GetInt("Score"), 120);
}

TEST_F(RewardsTest, ADamagedClaimTimeCountsAsNeverClaimed) {
  daily.ClaimPrize();
  // The claim above was made at this same clock time, so only the unreadable entry can make a new
  // claim possible.
  world.store().SetString("sdk.rewards.daily.lastClaim", "yesterday");
  EXPECT_TRUE(daily.CanClaim());
  EXPECT_TRUE(world.log().Contains("unreadable claim time"));
}

TEST_F(RewardsTest, ScenePanelsConfigureThePackageAndClaimFromButtons) {
  auto errors = world.LoadSceneText(R"({ "objects": [
    { "name": "Rewards", "components": [
      { "type": "DailyRewardsPanel", "resetPrize": false,
        "rewards": [ { "unit": "coins", "reward": 300 }, { "unit": "coins", "reward": 400 } ] },
      { "type": "TimedRewardsPanel", "cooldownSeconds": 60, "rewards": [ { "unit": "coins", "reward": 300 } ] } ] } ] })");
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(daily.rewards().size(), 2u);
  EXPECT_FALSE(daily.resetPrize());
  EXPECT_EQ(timed.cooldownSeconds(), 60);
  auto* go = engine.FindByPath("Rewards");
  auto& r = io::Registry::Global();
  // Invoked by name through the registry, which works because the fixture's base class has
  // registered the types.
  ASSERT_TRUE(r.Invoke(*go->GetComponentByName("DailyRewardsPanel"), "ClaimPrize"));
  ASSERT_TRUE(r.Invoke(*go->GetComponentByName("TimedRewardsPanel"), "ClaimReward", 0));
  EXPECT_EQ(claimed, (std::vector<int>{1, 0}));
  // 300 rather than the fixture's 100 shows that the panel's list has replaced the earlier one.
  EXPECT_EQ(daily.GetReward(1).reward, 300);
}

}  // namespace
