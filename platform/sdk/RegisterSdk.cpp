/*
 * Gathers the packages' type registration in one call that hands the same registry to each in
 * turn.
 */
#include "platform/sdk/RegisterSdk.h"

#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/iap/IAPButton.h"
#include "platform/sdk/rewards/Rewards.h"

namespace sdk {

void RegisterSdkTypes(io::Registry& r) {
  sdk::iap::RegisterIapTypes(r);
  sdk::rewards::RegisterRewardsTypes(r);
  sdk::controllers::RegisterControllersTypes(r);
}

}  // namespace sdk
