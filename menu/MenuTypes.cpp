/*
 * Gathers the registrations of the menu's component and data types into one function,
 * RegisterMenuTypes.
 */
#include "menu/MenuTypes.h"

#include "menu/MainMenuUI.h"
#include "menu/PurchaseHandlers.h"
#include "menu/RewardBox.h"
#include "platform/io/Registry.h"

IO_REGISTER_TYPES(RegisterMenuTypes, MainMenuUI, RewardBox::UserRewardType, RewardBox::UserReward, RewardBox,
                  DailyRewardClaimHandler, TimedRewardClaimHandler, iapbuy)
