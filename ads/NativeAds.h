#pragma once
// The native slot panels and the developer test panel. A panel that has room for a native banner carries
// a NativeAdsController: while it is open the native banner may show and the main banner gives way.
// TestAdsScript's buttons drive every placement of AdsManager directly (scene "AdsTest").
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

class NativeAdsController : public eng::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

class TestAdsScript : public eng::Component {
 public:
  eng::Ref<eng::GameObject> NativeAdsController;  // the native test panel
  eng::Ref<eng::Image> NativeButton;               // its toggle button
  eng::Ref<eng::Text> debugText;

  void Start() override;

  void ShowAds();
  void ShowCollapsibleBanner();
  void ShowRewardedAds();  // with a reward action that logs "Reward Granted"
  void RemoveAds();
  void RevertRemoveAds();  // "RemoveAds" = 0, nothing else
  void RemoveCP();
  void RevertRemoveCP();   // "RemoveCP" = 0, nothing else
  void RemoveAllAds();
  void RevertRemoveAllAds();
  void NativeState();      // toggles the native test panel
};
