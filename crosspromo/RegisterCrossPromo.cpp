#include "crosspromo/InHouseManager.h"
#include "crosspromo/Views.h"
#include "platform/io/Registry.h"
#include "platform/media/Animator.h"
#include "platform/ui/Ui.h"

void RegisterCrossPromoTypes(io::Registry& r) {
  r.Enum<InHouse>("InHouse", {{"Banner", 0}, {"Icon", 1}, {"Native", 2}, {"InhouseAd", 3}, {"AppOpen", 4}});
  r.Enum<InHouseImageType>("InHouseImageType", {{"Icon", 0}, {"Render", 1}});
  r.Component<InHouseManager>("InHouseManager")
      .Field("ShowAdOnStart", &InHouseManager::ShowAdOnStart)
      .Field("RefreshTime", &InHouseManager::RefreshTime)
      .Field("DescriptorUrl", &InHouseManager::DescriptorUrl)
      .Field("PromoWindow", &InHouseManager::PromoWindow)
      .Field("PlayBtn", &InHouseManager::PlayBtn)
      .Field("OkBtn", &InHouseManager::OkBtn)
      .Field("PromoImage", &InHouseManager::PromoImage)
      .Field("AppName", &InHouseManager::AppName)
      .Field("AppDescription", &InHouseManager::AppDescription)
      .Field("inHouse", &InHouseManager::inHouse)
      .Field("ImageType", &InHouseManager::ImageType)
      .Field("CanShowOverlay", &InHouseManager::CanShowOverlay)
      .Field("UseOldFile", &InHouseManager::UseOldFile)
      .Field("Debugging", &InHouseManager::Debugging)
      .Op("ShowAd", &InHouseManager::ShowAd)
      .Op("HideInhouseAd", &InHouseManager::HideInhouseAd);
  r.Component<InHouseAdsController>("InHouseAdsController")
      .Field("AppOpen", &InHouseAdsController::AppOpen)
      .Field("NativeInHouse", &InHouseAdsController::NativeInHouse)
      .Field("BannerInHouse", &InHouseAdsController::BannerInHouse)
      .Field("LargeBannerInHouse", &InHouseAdsController::LargeBannerInHouse)
      .Field("InHouseAd", &InHouseAdsController::InHouseAd)
      .Field("InHouse", &InHouseAdsController::InHouse);
  r.Component<InhouseAd>("InhouseAd")
      .Field("delay", &InhouseAd::delay)
      .Field("OnEnableEvents", &InhouseAd::OnEnableEvents)
      .Field("DelayEvents", &InhouseAd::DelayEvents)
      .Op("PauseApp", &InhouseAd::PauseApp);
  r.Component<InHouseAppOpen>("InHouseAppOpen")
      .Field("AppIcon", &InHouseAppOpen::AppIcon)
      .Field("AppName", &InHouseAppOpen::AppName)
      .Field("anim", &InHouseAppOpen::anim);
  r.Component<ScrollViewAdsController>("ScrollViewAdsController")
      .Field("SiblingCheck", &ScrollViewAdsController::SiblingCheck);
}
