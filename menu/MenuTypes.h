#pragma once
namespace io { class Registry; }

// MainMenuUI, RewardBox (with its UserReward and UserRewardType), DailyRewardClaimHandler,
// TimedRewardClaimHandler and iapbuy.
void RegisterMenuTypes(io::Registry& r);
