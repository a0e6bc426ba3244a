/*
 * Gathers the type registrations of the platform's modules behind one call, handing each the same
 * registry in turn.
 */
#include "platform/types/PlatformTypes.h"

#include <mutex>

#include "platform/device/Device.h"
#include "platform/io/SceneFile.h"
#include "platform/media/Media.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/iap/IAPButton.h"
#include "platform/sdk/rewards/Rewards.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace eng {

void RegisterPlatformTypes(io::Registry& r) {
  static std::once_flag once;
  // The guard belongs to the process, not to the registry: a later call with a different registry
  // adds nothing to it.
  std::call_once(once, [&r] {
    io::RegisterEngineTypes(r);
    RegisterUiTypes(r);
    RegisterMediaTypes(r);
    RegisterTweenTypes(r);
    RegisterDeviceTypes(r);
    sdk::iap::RegisterIapTypes(r);
    sdk::rewards::RegisterRewardsTypes(r);
    sdk::controllers::RegisterControllersTypes(r);
  });
}

}  // namespace eng
