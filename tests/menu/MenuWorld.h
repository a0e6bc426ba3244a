#pragma once
// A session with the real main menu scene (assets/scenes/mainmenu.json): an in-memory store, the
// advertising and analytics services that scene 0 would leave behind, and a gameplay scene that is an
// empty marker. Tests press buttons by object path and read store entries, object activity and texts.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdsManager.h"
#include "menu/MainMenuUI.h"
#include "menu/RewardBox.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"
#include "tests/support/GameWorld.h"

class MenuWorld : public testing_support::GameWorld {
 public:
  enum class Services { Loaded, None };
  explicit MenuWorld(Services services = Services::Loaded);

  // Loads scene 1 and runs the frames until its components have started.
  void StartMenu();
  // StartMenu, then past the loading panel to the main menu panel.
  void OpenMainMenu();
  // Steps frames of 1/30 s for `seconds` of game time.
  void Wait(double seconds) { Run(seconds); }

  MainMenuUI& menu() const;
  RewardBox& rewardBox() const;
  AdsManager* ads() const { return ads_; }

  eng::GameObject* Obj(const std::string& path) const;
  // Active in the hierarchy; fails the test when the object does not exist.
  bool Shown(const std::string& path) const;
  bool Interactable(const std::string& path) const;
  std::string TextOf(const std::string& path) const;
  // Presses a button like a finger; fails the test when the press is refused.
  void Press(const std::string& path);
  eng::Result TryPress(const std::string& path);
  std::string activeScene() const;
  int gameplayLoads = 0;

 private:
  AdsManager* ads_ = nullptr;
};

