#include "ads/RegisterAds.h"

#include "ads/AdsConfigLoader.h"
#include "ads/AdsManager.h"
#include "ads/AppstoreHandler.h"
#include "ads/NativeAds.h"
#include "ads/StoreConfig.h"
#include "ads/core/AdsConfig.h"
#include "ads/core/AdsTypes.h"
#include "ads/core/NativeAdsManager.h"
#include "platform/io/Registry.h"

// The shared enumerations and configuration assets first; the adapters and slots register their own
// concrete types after these.
IO_REGISTER_TYPES(RegisterAdsTypes, BannerType, BannerPosition, NativeBannerPosition, BannerBehavior,
                  NativeBehavior, Ram, AdPosition, AdsConfigAndroid, AdsConfigIOS, TextAsset, NativeAdsManager,
                  StoreConfig, AdsManager, AdsConfigLoader, AdsSettings, NativeAdsController, TestAdsScript,
                  AppstoreHandler)
