#pragma once
// The splash step of scene 0 and the no-internet indicator.
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

// Waits the splash time in scaled game time, then loads the main menu. Reachability plays no part in
// the automatic start.
class Splash : public eng::Component {
 public:
  // Starts the sequence only when the device reports any internet reachability.
  void StartSplash();
  void Start() override;

 private:
  eng::Routine SplashSequence();
};

// Shows `Panel` while the device has no internet.
class InternetChek : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Panel;
  void Update() override;
};
