#pragma once
// Simulated timed and daily reward package.
//
// Daily rewards: a list of days, each with a reward. The first claim gives day 1; each later claim is
// allowed one day (24 h) after the previous one and gives the next day, back to day 1 after the last.
// A claim two days or more after the previous one has missed a day: with `resetPrize` it starts again at
// day 1. Timed rewards: a list of rewards and one cool-down; any reward may be claimed when the cool-down
// since the previous claim has passed (the first claim at once). Claims tell the prize-claimed
// subscribers at once, on the main thread, with the day number (from 1) or the reward index (from 0).
//
// Time is the package's clock: a start time (the system clock when the engine's package is made, or a
// set value for replayable runs) plus the engine's real time plus an offset the world side can advance.
// State lives in the settings store under "sdk.rewards.".
//
//   auto& daily = sdk::rewards::DailyRewards::Get();
//   daily.SubscribeClaimPrize([&](int day) { coins += daily.GetReward(day).reward; });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace io { class Registry; }
namespace eng { class Engine; }

namespace sdk::rewards {

struct Reward {
  std::string unit;  // what is given, e.g. "coins"
  int reward = 0;    // how much
};

constexpr double kSecondsPerDay = 24 * 60 * 60;

class RewardClock {
 public:
  RewardClock();
  static RewardClock& Get();

  // Seconds since the Unix epoch, as the package sees them.
  double Now() const;
  // Pins the start time for a replayable run.
  void SetStartTime(double epochSeconds) { start_ = epochSeconds; }

  // ---- world side ----
  void Advance(double seconds) { offset_ += seconds; }
  void AdvanceDays(double days) { offset_ += days * kSecondsPerDay; }
  double offset() const { return offset_; }

 private:
  eng::Engine* engine_;
  double start_;
  double offset_ = 0;
};

class DailyRewards {
 public:
  DailyRewards();
  ~DailyRewards();
  static DailyRewards& Get();

  void Configure(std::vector<Reward> rewards, bool resetPrize = true);
  const std::vector<Reward>& rewards() const { return rewards_; }
  bool resetPrize() const { return resetPrize_; }

  // The reward of day `day` (from 1); an empty reward, with a logged error, for a day out of range.
  Reward GetReward(int day) const;
  bool CanClaim() const;
  // The day the next claim gives (from 1); 0 without rewards.
  int availableDay() const;
  // The day claimed last; 0 before the first claim.
  int lastRewardDay() const;
  // Seconds until a claim is allowed; 0 when it is.
  double TimeUntilNextClaim() const;
  // Claims today's reward; false when it is not allowed yet or there are no rewards.
  bool ClaimPrize();

  // Return an id for the matching Unsubscribe.
  int SubscribeClaimPrize(std::function<void(int day)> fn);
  void UnsubscribeClaimPrize(int id);

  struct Listeners;

 private:
  // Seconds since the last claim; negative when never claimed.
  double SinceLastClaim() const;
  std::vector<Reward> rewards_;
  bool resetPrize_ = true;
  std::unique_ptr<Listeners> listeners_;
};

class TimedRewards {
 public:
  TimedRewards();
  ~TimedRewards();
  static TimedRewards& Get();

  void Configure(std::vector<Reward> rewards, double cooldownSeconds);
  const std::vector<Reward>& rewards() const { return rewards_; }
  double cooldownSeconds() const { return cooldown_; }

  // The reward at `index` (from 0); an empty reward, with a logged error, for an index out of range.
  Reward GetReward(int index) const;
  bool IsReady() const;
  // Seconds until the cool-down has passed; 0 when ready.
  double TimeUntilReady() const;
  // Claims reward `index`; false when not ready or the index is out of range.
  bool ClaimReward(int index);

  int SubscribeClaimPrize(std::function<void(int index)> fn);
  void UnsubscribeClaimPrize(int id);

  struct Listeners;

 private:
  std::vector<Reward> rewards_;
  double cooldown_ = 3600;
  std::unique_ptr<Listeners> listeners_;
};

// Scene set-up of the daily rewards (its reward list) and the operation its claim button calls.
class DailyRewardsPanel : public eng::Component {
 public:
  std::vector<Reward> rewards;
  bool resetPrize = true;

  void ClaimPrize();
  void Awake() override;
};

// Scene set-up of the timed rewards and the operation their claim buttons call.
class TimedRewardsPanel : public eng::Component {
 public:
  std::vector<Reward> rewards;
  double cooldownSeconds = 3600;

  void ClaimReward(int index);
  void Awake() override;
};

void RegisterRewardsTypes(io::Registry& r);

}  // namespace sdk::rewards
