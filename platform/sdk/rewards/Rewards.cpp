/*
 * Decides when daily and cool-down rewards may be claimed, comparing the last claim time kept in
 * PlayerPrefs with the time RewardClock gives. A panel's Awake hands its reward list to the
 * service of the current engine, and its claim operation later calls that same service. A claim
 * first checks that it is allowed, then stores the new state, and only then tells the listeners.
 * Both services read the one clock, so advancing it moves both along. The registrations at the end
 * describe the reward struct and the two panels to the registry.
 */
#include "platform/sdk/rewards/Rewards.h"

#include <chrono>
#include <cstdlib>
#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/sdk/Listeners.h"
#include "platform/store/PlayerPrefs.h"

namespace sdk::rewards {

namespace {

// Saved progress is found by these names: after a rename, existing players would count as never
// having claimed.
constexpr const char* kDailyDayKey = "sdk.rewards.daily.lastDay";
constexpr const char* kDailyTimeKey = "sdk.rewards.daily.lastClaim";
constexpr const char* kTimedTimeKey = "sdk.rewards.timed.lastClaim";

// Claim times are kept as text: a 32-bit number cannot hold seconds since the epoch to the millisecond.
void WriteTime(const char* key, double t) { eng::PlayerPrefs::SetString(key, fmt::format("{:.3f}", t)); }

// False when never written. A value that is not a time (a damaged store) counts as never claimed.
bool ReadTime(const char* key, double& t) {
  if (!eng::PlayerPrefs::HasKey(key)) return false;
  std::string text = eng::PlayerPrefs::GetString(key);
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so "12.5x" leaves end on the x and is
  // refused. Empty text needs its own test, because there end equals both the start and the end.
  // Callers must not use t after a false result.
  t = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) {
    eng::Debug::LogWarning(std::string("Rewards: ignoring the unreadable claim time in '") + key + "'");
    return false;
  }
  return true;
}

}  // namespace

// ---- clock ----------------------------------------------------------------------------------------

RewardClock::RewardClock()
    : engine_(&eng::Engine::Current()),
      start_(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) {}

RewardClock& RewardClock::Get() { return eng::Engine::Current().EnsureService<RewardClock>(); }

// The system clock is read once, in the constructor, so changing it during a run does not move
// this time. With a start of 1000, 5 s of engine time and one day advanced, the result is 1000 + 5
// + 86400 = 87405.
double RewardClock::Now() const { return start_ + engine_->time().unscaledTime + offset_; }

// ---- daily ----------------------------------------------------------------------------------------

struct DailyRewards::Listeners : sdk::Listeners<int> {};
struct TimedRewards::Listeners : sdk::Listeners<int> {};

DailyRewards::DailyRewards() : listeners_(std::make_unique<Listeners>()) {}
// Defined here, where Listeners is a complete type; the unique_ptr could not delete it from the
// header, which only declares it.
DailyRewards::~DailyRewards() = default;

DailyRewards& DailyRewards::Get() { return eng::Engine::Current().EnsureService<DailyRewards>(); }

void DailyRewards::Configure(std::vector<Reward> rewards, bool resetPrize) {
  rewards_ = std::move(rewards);
  resetPrize_ = resetPrize;
}

Reward DailyRewards::GetReward(int day) const {
  if (day < 1 || day > static_cast<int>(rewards_.size())) {
    eng::Debug::LogError(fmt::format("DailyRewards: no reward for day {} (there are {} days)", day, rewards_.size()));
    return {};
  }
  return rewards_[static_cast<size_t>(day - 1)];
}

// Needs both the day and the time: if either is missing or unreadable, the player counts as never
// having claimed.
double DailyRewards::SinceLastClaim() const {
  double last = 0;
  if (lastRewardDay() == 0 || !ReadTime(kDailyTimeKey, last)) return -1;
  // A clock set back before the last claim counts as no time passed.
  double since = RewardClock::Get().Now() - last;
  // The clamp also keeps a negative difference from being taken for the -1 that means never
  // claimed, which would allow a claim at once.
  return since < 0 ? 0 : since;
}

int DailyRewards::lastRewardDay() const {
  int day = eng::PlayerPrefs::GetInt(kDailyDayKey, 0);
  // A negative stored day counts as no claim, so availableDay never takes the remainder of a
  // negative number.
  return day < 0 ? 0 : day;
}

bool DailyRewards::CanClaim() const {
  if (rewards_.empty()) return false;
  double since = SinceLastClaim();
  // The negative case is the first claim. After that, 86399 s is still too early and 86400 s is
  // enough.
  return since < 0 || since >= kSecondsPerDay;
}

int DailyRewards::availableDay() const {
  int days = static_cast<int>(rewards_.size());
  if (days == 0) return 0;
  double since = SinceLastClaim();
  if (since < 0) return 1;
  // With resetPrize the next day is given from 86400 s up to just under 172800 s; from there on
  // the list starts over.
  if (since >= 2 * kSecondsPerDay && resetPrize_) return 1;
  // With 7 rewards, last day 3 gives 4 and last day 7 gives 1. The remainder also keeps the day in
  // range when the list has become shorter: last day 7 with 5 rewards gives 3.
  return lastRewardDay() % days + 1;
}

double DailyRewards::TimeUntilNextClaim() const {
  double since = SinceLastClaim();
  if (since < 0 || since >= kSecondsPerDay) return 0;
  return kSecondsPerDay - since;
}

bool DailyRewards::ClaimPrize() {
  if (rewards_.empty()) {
    eng::Debug::LogWarning("DailyRewards: no rewards are configured");
    return false;
  }
  if (!CanClaim()) return false;
  // Worked out before anything is written, because availableDay reads the very day and time that
  // the next two lines replace.
  int day = availableDay();
  eng::PlayerPrefs::SetInt(kDailyDayKey, day);
  WriteTime(kDailyTimeKey, RewardClock::Get().Now());
  // The new state is already stored, so a listener that asks sees this day as lastRewardDay() and
  // the wait for the next claim running.
  listeners_->Invoke(day);
  return true;
}

int DailyRewards::SubscribeClaimPrize(std::function<void(int)> fn) { return listeners_->Add(std::move(fn)); }
void DailyRewards::UnsubscribeClaimPrize(int id) { listeners_->Remove(id); }

// ---- timed ----------------------------------------------------------------------------------------

TimedRewards::TimedRewards() : listeners_(std::make_unique<Listeners>()) {}
TimedRewards::~TimedRewards() = default;

TimedRewards& TimedRewards::Get() { return eng::Engine::Current().EnsureService<TimedRewards>(); }

void TimedRewards::Configure(std::vector<Reward> rewards, double cooldownSeconds) {
  rewards_ = std::move(rewards);
  // A negative cool-down becomes 0, which leaves rewards always ready.
  cooldown_ = cooldownSeconds < 0 ? 0 : cooldownSeconds;
}

Reward TimedRewards::GetReward(int index) const {
  if (index < 0 || index >= static_cast<int>(rewards_.size())) {
    eng::Debug::LogError(fmt::format("TimedRewards: no reward {} (there are {})", index, rewards_.size()));
    return {};
  }
  return rewards_[static_cast<size_t>(index)];
}

double TimedRewards::TimeUntilReady() const {
  double last = 0;
  if (!ReadTime(kTimedTimeKey, last)) return 0;
  double since = RewardClock::Get().Now() - last;
  // After a clock set back the full cool-down is due again, never more than that. In the normal
  // case, 600 s into a cool-down of 3600 s leaves 3000 s.
  if (since < 0) since = 0;
  return since >= cooldown_ ? 0 : cooldown_ - since;
}

bool TimedRewards::IsReady() const { return TimeUntilReady() <= 0; }

bool TimedRewards::ClaimReward(int index) {
  // The index is checked before the cool-down, so a wrong one is logged even while no claim is
  // possible.
  if (index < 0 || index >= static_cast<int>(rewards_.size())) {
    eng::Debug::LogError(fmt::format("TimedRewards: cannot claim reward {} (there are {})", index, rewards_.size()));
    return false;
  }
  if (!IsReady()) return false;
  // One time serves the whole list: claiming any reward starts the wait for all of them.
  WriteTime(kTimedTimeKey, RewardClock::Get().Now());
  listeners_->Invoke(index);
  return true;
}

int TimedRewards::SubscribeClaimPrize(std::function<void(int)> fn) { return listeners_->Add(std::move(fn)); }
void TimedRewards::UnsubscribeClaimPrize(int id) { listeners_->Remove(id); }

// ---- scene components -----------------------------------------------------------------------------

void DailyRewardsPanel::Awake() { DailyRewards::Get().Configure(rewards, resetPrize); }
// The result is dropped, so calling this too early simply changes nothing.
void DailyRewardsPanel::ClaimPrize() { DailyRewards::Get().ClaimPrize(); }

void TimedRewardsPanel::Awake() { TimedRewards::Get().Configure(rewards, cooldownSeconds); }
void TimedRewardsPanel::ClaimReward(int index) { TimedRewards::Get().ClaimReward(index); }

}  // namespace sdk::rewards

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(sdk::rewards::Reward) {
  using sdk::rewards::Reward;
  r.Struct<Reward>("sdk.rewards.Reward") IO_FIELDS(Reward, unit, reward);
}

IO_REGISTER(sdk::rewards::DailyRewardsPanel) {
  using sdk::rewards::DailyRewardsPanel;
  r.Component<DailyRewardsPanel>("DailyRewardsPanel")
      IO_FIELDS(DailyRewardsPanel, rewards, resetPrize)
      IO_OPS(DailyRewardsPanel, ClaimPrize);
}

IO_REGISTER(sdk::rewards::TimedRewardsPanel) {
  using sdk::rewards::TimedRewardsPanel;
  r.Component<TimedRewardsPanel>("TimedRewardsPanel")
      IO_FIELDS(TimedRewardsPanel, rewards, cooldownSeconds)
      IO_OPS(TimedRewardsPanel, ClaimReward);
}

// Each type with a registration block above is named here as well.
IO_REGISTER_TYPES(sdk::rewards::RegisterRewardsTypes, sdk::rewards::Reward, sdk::rewards::DailyRewardsPanel,
                  sdk::rewards::TimedRewardsPanel)
