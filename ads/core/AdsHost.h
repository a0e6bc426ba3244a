#pragma once
// What flows back up from the network adapters and the cross-promotion views to the advertising manager.
// AdsManager (ads/) is the one implementation; adapters (ads/networks/), crosspromo/ and the consent
// components include only ads/core and reach it as
//
//   if (ads::AdsHost* host = ads::AdsHost::Instance()) host->LoadAd();
//
// Who finds whom (one set per engine, see ads/core/Instances.h):
//   - every component below registers itself when it is created, so scene 0's advertising object (the
//     manager with the adapters, the configuration loader and NativeAdsManager under it) is found without
//     any wiring; the lazy variants also find a component placed in a later scene;
//   - AdsHost::Instance()               the manager (lazy lookup)
//   - GoogleAdsContract::Instance()     the AdMob adapter (lazy), owner of CanShowAppOpen
//   - MaxAdsContract::Instance()        the MAX adapter (lazy)
//   - LevelPlayAdsContract::Instance()  the LevelPlay adapter (plain field)
//   - InHouseAdsContract::Instance()    the holder of the five cross-promotion slots (lazy)
//   - AdsConfigSource::Instance()       the identifier configuration (lazy)
//   - AppTrackingContract::Instance()   the tracking-authorisation component (plain field)
//   - NativeAdsManager::Instance()      the native-slot permission flags (plain field)
// The concrete classes register in the io::Registry under the names the scenes use ("GoogleAdsManager",
// "InHouseManager"...); a contract is found by dynamic type, so any subclass serves.
#include "ads/core/AdsTypes.h"
#include "platform/engine/Component.h"

namespace ads {

class AdsHost : public eng::Component {
 public:
  AdsHost();
  static AdsHost* Instance();

  // Initialises the three networks (again after the consent dialog closes).
  virtual void Init() = 0;
  // The device has at least the memory its class needs; asked before every load and show.
  virtual bool HaveMemory() const = 0;
  // After every full-screen advert closes or fails to show: restart the loading routine, game time runs.
  virtual void LoadAd() = 0;
  virtual void ShowBanner() = 0;
  virtual void ShowAppOpenAd() = 0;
  virtual bool NoAdsPurchased() const = 0;  // "RemoveAds"
  virtual bool NoCPPurchased() const = 0;   // "RemoveCP"
  // Hides the AdMob and the LevelPlay banner (what an in-house full-screen view does when it appears).
  virtual void HideNetworkBanners() = 0;

  // ---- layout settings (scene values of the advertising object) ----------------------------------
  BannerType Banner = BannerType::None;
  BannerPosition bannerPosition = BannerPosition::Top;
  bool showCollapsibleBanner = false;  // consulted by nothing
  BannerType collapsibleBanner = BannerType::None;
  AdPosition collapsibleBannerPosition = AdPosition::Top;
  NativeBannerPosition nativeAdsPositions = NativeBannerPosition::BottomLeft;
  BannerBehavior BannerBehaviourOnHide = BannerBehavior::DestroyBanner;
  NativeBehavior NativeBehaviourOnHide = NativeBehavior::DestroyNative;

  // ---- switches --------------------------------------------------------------------------------------
  bool Disable = false;       // every advert off (version switch)
  bool DisableCPAds = false;  // cross-promotion adverts off
};

}  // namespace ads
