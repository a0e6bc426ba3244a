#include "ads/networks/RegisterNetworks.h"

#include "ads/networks/GoogleAdsManager.h"
#include "ads/networks/LevelPlayAdsManager.h"
#include "ads/networks/MaxAdsManager.h"

void RegisterNetworkTypes(io::Registry& r) {
  RegisterGoogleAdsTypes(r);
  RegisterMaxAdsTypes(r);
  RegisterLevelPlayAdsTypes(r);
}
