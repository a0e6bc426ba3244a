#pragma once
// The components that make the cross-promotion slots behave like advert formats: the holder of the five
// slots the advertising manager shows and hides, the pause of a full-screen in-house advert, the in-house
// app-open screen and the in-house tile of a scrolling list. Each acts when its object is enabled, disabled
// or started; a slot's window is deactivated and reactivated at every show and rotation.
#include <string>

#include "ads/core/InHouseSlot.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"
#include "platform/io/Registry.h"

namespace eng { class GameObject; class RawImage; class Text; class Animator; class ScrollRect; }
class InHouseManager;

class InHouseAdsController : public ads::InHouseAdsContract {
 public:
  static InHouseAdsController* Instance();
  // Parent of the slots; inactive until switched on 6 s of real time after start.
  eng::Ref<eng::GameObject> InHouse;
  void Start() override;

 private:
  eng::Routine SwitchOn();
};

// On the window of a full-screen in-house advert: the game is paused while it is visible.
class InhouseAd : public eng::Component {
 public:
  float currentTimeScale = 1;
  float delay = 0;
  io::EventList OnEnableEvents;
  io::EventList DelayEvents;

  // True pauses game audio and time (remembering the time scale), false resumes them.
  void PauseApp(bool state);
  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::Routine Delayed();
};

// On the window of the in-house app-open screen: the game's own name and icon.
class InHouseAppOpen : public eng::Component {
 public:
  eng::Ref<eng::RawImage> AppIcon;
  eng::Ref<eng::Text> AppName;
  eng::Ref<eng::Animator> anim;
  void OnEnable() override;
  void OnDisable() override;
};

// On a list tile that carries a slot: the tile stays in its scrolling list only when the slot has a game
// to show 0.1 s after start; with "RemoveCP" owned the tile is destroyed.
class ScrollViewAdsController : public ads::InHouseListTile {
 public:
  eng::Ref<eng::ScrollRect> m_ScrollRect;
  eng::Ref<InHouseManager> m_ScrollViewAdd;
  int childIndex = 0;
  bool SiblingCheck = false;  // consulted by nothing
  void Awake() override;
  void Start() override;

 private:
  eng::Routine Place();
};
