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
      .Field("PackageName", &StoreConfig::PackageName)
      .Field("StoreHost", &StoreConfig::StoreHost)
      .Field("PrivacyPolicyURL", &StoreConfig::PrivacyPolicyURL);

  auto m = r.Component<AdsManager>("AdsManager");
  m.Field("storeConfig", &AdsManager::storeConfig)
      .Field("Banner", &AdsManager::Banner)
      .Field("bannerPosition", &AdsManager::bannerPosition)
      .Field("showCollapsibleBanner", &AdsManager::showCollapsibleBanner)
      .Field("collapsibleBanner", &AdsManager::collapsibleBanner)
      .Field("collapsibleBannerPosition", &AdsManager::collapsibleBannerPosition)
      .Field("refreshBannerTimer", &AdsManager::refreshBannerTimer)
      .Field("nativeAdsPositions", &AdsManager::nativeAdsPositions)
      .Field("BannerBehaviourOnHide", &AdsManager::BannerBehaviourOnHide)
      .Field("NativeBehaviourOnHide", &AdsManager::NativeBehaviourOnHide)
      .Field("Memory", &AdsManager::Memory)
      .Field("Disable", &AdsManager::Disable)
      .Field("DisableCPAds", &AdsManager::DisableCPAds)
      .Field("interstitial_value", &AdsManager::interstitial_value)
      .Field("rewarded_value", &AdsManager::rewarded_value)
      .Field("appOpen_value", &AdsManager::appOpen_value)
      .Field("game_version", &AdsManager::game_version)
      .Field("isBannerON", &AdsManager::isBannerON)
      .Field("isNativeBannerON", &AdsManager::isNativeBannerON)
      .Field("isAppOpenON", &AdsManager::isAppOpenON)
      .Field("isRewardedON", &AdsManager::isRewardedON)
      .Field("isIntertitialRewardedON", &AdsManager::isIntertitialRewardedON)
      .Field("CP_Ads", &AdsManager::CP_Ads)
      .Op("ShowAds", &AdsManager::ShowAds)
      .OpFn("ShowRewardedAds", io::ArgKind::None, [](AdsManager& a, const io::Arg&) { a.ShowRewardedAds(); })
      .Op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd)
      .Op("ShowBanner", &AdsManager::ShowBanner)
      .Op("BannerRefresh", &AdsManager::BannerRefresh)
      .Op("ShowCollapsibleBanner", &AdsManager::ShowCollapsibleBanner)
      .Op("ShowNativeAd", &AdsManager::ShowNativeAd)
      .Op("RateUs", &AdsManager::RateUs)
      .Op("MoreGames", &AdsManager::MoreGames)
      .Op("OpenPrivacyPolicy", &AdsManager::OpenPrivacyPolicy)
      .Op("RemoveAds", &AdsManager::RemoveAds)
      .Op("RemoveCrossPromo", &AdsManager::RemoveCrossPromo)
      .Op("LoadAd", &AdsManager::LoadAd)
      .Op("Init", &AdsManager::Init);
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
      .Field("adsConfigIOS", &AdsConfigLoader::adsConfigIOS)
      .Field("adsConfigAndroid", &AdsConfigLoader::adsConfigAndroid)
      .Field("iOSIdsTextFile", &AdsConfigLoader::iOSIdsTextFile)
      .Field("androidIdsTextFile", &AdsConfigLoader::androidIdsTextFile);
  r.Component<AdsSettings>("AdsSettings");

  r.Component<NativeAdsController>("NativeAdsController");
  r.Component<TestAdsScript>("TestAdsScript")
      .Field("NativeAdsController", &TestAdsScript::NativeAdsController)
      .Field("NativeButton", &TestAdsScript::NativeButton)
      .Field("debugText", &TestAdsScript::debugText)
      .Op("ShowAds", &TestAdsScript::ShowAds)
      .Op("ShowCollapsibleBanner", &TestAdsScript::ShowCollapsibleBanner)
      .Op("ShowRewardedAds", &TestAdsScript::ShowRewardedAds)
      .Op("RemoveAds", &TestAdsScript::RemoveAds)
      .Op("RevertRemoveAds", &TestAdsScript::RevertRemoveAds)
      .Op("RemoveCP", &TestAdsScript::RemoveCP)
      .Op("RevertRemoveCP", &TestAdsScript::RevertRemoveCP)
      .Op("RemoveAllAds", &TestAdsScript::RemoveAllAds)
      .Op("RevertRemoveAllAds", &TestAdsScript::RevertRemoveAllAds)
      .Op("NativeState", &TestAdsScript::NativeState);
  r.Component<AppstoreHandler>("AppstoreHandler")
      .Op("openAppInStore", &AppstoreHandler::openAppInStore)
      .Op("ShowOverlay", &AppstoreHandler::ShowOverlay)
      .Op("appstoreClosed", &AppstoreHandler::appstoreClosed)
      .Op("CloseOverlay", &AppstoreHandler::CloseOverlay);
}
