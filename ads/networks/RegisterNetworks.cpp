/*
 * Registers the three network adapters in one call, so a new adapter must be listed here.
 */
#include "ads/networks/RegisterNetworks.h"

#include "ads/networks/GoogleAdsManager.h"
#include "ads/networks/LevelPlayAdsManager.h"
#include "ads/networks/MaxAdsManager.h"
#include "platform/io/Registry.h"

IO_REGISTER_TYPES(RegisterNetworkTypes, GoogleAdsManager, MaxAdsManager, LevelPlayAdsManager)
