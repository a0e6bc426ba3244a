#include "ads/RegisterAds.h"

#include <cmath>

#include "ads/AdsConfigLoader.h"
#include "ads/AdsManager.h"
#include "ads/AppstoreHandler.h"
#include "ads/NativeAds.h"
#include "platform/ui/Ui.h"
#include "ads/StoreConfig.h"
#include "ads/core/RegisterAdsCore.h"
#include "platform/io/Registry.h"

void RegisterAdsTypes(io::Registry& r) {
  RegisterAdsCoreTypes(r);
  r.AssetType<StoreConfig>("StoreConfig")
      IO_FIELDS(StoreConfig, PackageName, StoreHost, PrivacyPolicyURL);

  auto m = r.Component<AdsManager>("AdsManager");
  m IO_FIELDS(AdsManager, storeConfig, Banner, bannerPosition, showCollapsibleBanner, collapsibleBanner,
                          collapsibleBannerPosition, refreshBannerTimer, nativeAdsPositions,
                          BannerBehaviourOnHide, NativeBehaviourOnHide, Memory, Disable, DisableCPAds,
                          interstitial_value, rewarded_value, appOpen_value, game_version, isBannerON,
                          isNativeBannerON, isAppOpenON, isRewardedON, isIntertitialRewardedON, CP_Ads)
      IO_OPS(AdsManager, ShowAds)
      .OpFn("ShowRewardedAds", io::ArgKind::None, [](AdsManager& a, const io::Arg&) { a.ShowRewardedAds(); })
      IO_OPS(AdsManager, ShowAppOpenAd, ShowBanner, BannerRefresh, ShowCollapsibleBanner, ShowNativeAd,
                         RateUs, MoreGames, OpenPrivacyPolicy, RemoveAds, RemoveCrossPromo, LoadAd, Init);
  // The refresh period is refused where it is set: the routine never sees one that is not above 0.
  m.info().fields.push_back({"bannerRefreshTime", [](void* obj, const io::Data& d, io::LoadContext& ctx) {
                               float seconds = 0;
                               if (!io::ReadFloat(d, seconds, ctx)) return false;
                               if (!(seconds > 0) || !std::isfinite(seconds)) {
                                 ctx.Error("bannerRefreshTime must be above 0 seconds");
                                 return false;
                               }
                               static_cast<AdsManager*>(static_cast<eng::Component*>(obj))->bannerRefreshTime = seconds;
                               return true;
                             }});

  r.Component<AdsConfigLoader>("AdsConfigLoader")
      IO_FIELDS(AdsConfigLoader, adsConfigIOS, adsConfigAndroid, iOSIdsTextFile, androidIdsTextFile);
  r.Component<AdsSettings>("AdsSettings");

  r.Component<NativeAdsController>("NativeAdsController");
  r.Component<TestAdsScript>("TestAdsScript")
      IO_FIELDS(TestAdsScript, NativeAdsController, NativeButton, debugText)
      IO_OPS(TestAdsScript, ShowAds, ShowCollapsibleBanner, ShowRewardedAds, RemoveAds, RevertRemoveAds,
                            RemoveCP, RevertRemoveCP, RemoveAllAds, RevertRemoveAllAds, NativeState);
  r.Component<AppstoreHandler>("AppstoreHandler")
      IO_OPS(AppstoreHandler, openAppInStore, ShowOverlay, appstoreClosed, CloseOverlay);
}
