#include "crosspromo/InHouseManager.h"
#include "crosspromo/Views.h"
#include "platform/io/Registry.h"
#include "platform/media/Animator.h"
#include "platform/ui/Ui.h"

void RegisterCrossPromoTypes(io::Registry& r) {
  r.Enum<InHouse>("InHouse", {IO_ENUM_VALUES(InHouse, Banner, Icon, Native, InhouseAd, AppOpen)});
  r.Enum<InHouseImageType>("InHouseImageType", {IO_ENUM_VALUES(InHouseImageType, Icon, Render)});
  r.Component<InHouseManager>("InHouseManager")
      IO_FIELDS(InHouseManager, ShowAdOnStart, RefreshTime, DescriptorUrl, PromoWindow, PlayBtn, OkBtn,
                                PromoImage, AppName, AppDescription, inHouse, ImageType, CanShowOverlay,
                                UseOldFile, Debugging)
      IO_OPS(InHouseManager, ShowAd, HideInhouseAd);
  r.Component<InHouseAdsController>("InHouseAdsController")
      IO_FIELDS(InHouseAdsController, AppOpen, NativeInHouse, BannerInHouse, LargeBannerInHouse, InHouseAd,
                                      InHouse);
  r.Component<InhouseAd>("InhouseAd")
      IO_FIELDS(InhouseAd, delay, OnEnableEvents, DelayEvents)
      IO_OPS(InhouseAd, PauseApp);
  r.Component<InHouseAppOpen>("InHouseAppOpen")
      IO_FIELDS(InHouseAppOpen, AppIcon, AppName, anim);
  r.Component<ScrollViewAdsController>("ScrollViewAdsController")
      IO_FIELDS(ScrollViewAdsController, SiblingCheck);
}
