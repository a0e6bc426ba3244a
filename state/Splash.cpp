/*
 * Leaves the splash for the main menu once a timed wait has passed, and separately keeps a panel's
 * visibility matched to the device's reachability on each Update.
 */
#include "state/Splash.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "state/Scenes.h"

void Splash::Start() { StartCoroutine(SplashSequence()); }

void Splash::StartSplash() {
  if (eng::Application::internetReachability() == eng::NetworkReachability::NotReachable) return;
  StartCoroutine(SplashSequence());
}

eng::Routine Splash::SplashSequence() {
  co_await eng::WaitSeconds(Scenes::SplashSeconds);
  eng::SceneManager::LoadScene(Scenes::MainMenu);
}

void InternetChek::Update() {
  if (!Panel) return;
  bool offline = eng::Application::internetReachability() == eng::NetworkReachability::NotReachable;
  // Comparing first means SetActive runs only when reachability flips, not on every Update; an
  // unset Panel has already returned above.
  if (Panel->activeSelf() != offline) Panel->SetActive(offline);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(Splash) { r.Component<Splash>("Splash") IO_OPS(Splash, StartSplash); }
IO_REGISTER(InternetChek) { r.Component<InternetChek>("InternetChek") IO_FIELDS(InternetChek, Panel); }
