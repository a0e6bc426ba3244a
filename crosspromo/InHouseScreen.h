#pragma once
// World side of the cross-promotion slots: the in-house adverts a person sees on the screen now, listed as
// the network adverts are (which slot, which game, which picture, where), with the buttons a person can
// press on each: play, OK, and the close button (the one that hides the slot).
#include <string>
#include <vector>

#include "crosspromo/CrossPromo.h"
#include "platform/media/Texture.h"

namespace eng { class Engine; }

namespace crosspromo {

struct ScreenInHouseAdvert {
  std::string slot;     // the slot object's name: "Banner", "Interstitial", "InHouseTile"...
  std::string path;     // the slot object's path
  InHouse kind = InHouse::Banner;
  std::string game;     // the promoted game's id
  std::string picture;  // its picture file in the data folder
  std::string title;    // as shown
  bool fullScreen = false;  // an interstitial or app-open screen
  eng::Rect rect;       // screen pixels, origin bottom-left
  // Paths of the buttons on it; empty when it has none.
  std::string play, ok, close;
};

// Shown windows only (active, laid out on a screen-space canvas), bottom first.
std::vector<ScreenInHouseAdvert> InHouseOnScreen(eng::Engine& engine);

// The button `which` ("play", "ok" or "close") of the in-house advert of slot `slot` on screen; empty with
// the reason in `error` when there is no such advert or button.
std::string InHouseButton(eng::Engine& engine, const std::string& slot, const std::string& which, std::string& error);

}  // namespace crosspromo
