#pragma once
// The cross-promotion slots as the advertising manager and the adapters see them. crosspromo/ implements
// them: InHouseManager derives from InHouseSlot, InHouseAdsController from InHouseAdsContract, and the
// scrolling-list tile (ScrollViewAdsController) from InHouseListTile. How they are found: AdsHost.h.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace ads {

// One place that can show an in-house advert.
class InHouseSlot : public eng::Component {
 public:
  // Shows one pick (the slot applies the cross-promotion switch and the "RemoveCP" purchase itself).
  virtual void ShowAd() = 0;
  // Stops the rotation and hides the slot's window.
  virtual void HideInhouseAd() = 0;
};

// Marks a slot's object as a tile of a scrolling list: the ad-removal purchases destroy such objects.
class InHouseListTile : public eng::Component {};

// The five well-known slots the manager shows and hides (scene references; any may be empty).
class InHouseAdsContract : public eng::Component {
 public:
  InHouseAdsContract();
  static InHouseAdsContract* Instance();

  eng::Ref<InHouseSlot> AppOpen;
  eng::Ref<InHouseSlot> NativeInHouse;
  eng::Ref<InHouseSlot> BannerInHouse;
  eng::Ref<InHouseSlot> LargeBannerInHouse;
  eng::Ref<InHouseSlot> InHouseAd;  // the interstitial
};

// Shows (or hides) one slot of the registered holder; nothing when either is missing.
void ShowSlot(eng::Ref<InHouseSlot> InHouseAdsContract::*slot);
void HideSlot(eng::Ref<InHouseSlot> InHouseAdsContract::*slot);

}  // namespace ads
