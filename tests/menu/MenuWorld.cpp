/*
 * Builds a session around the real main menu scene and lets tests drive it by object path. The
 * constructor wraps the engine's scene source, so that "Gameplay" becomes a single marker object
 * while other scenes go to the original callbacks. StartMenu has to come before menu() and
 * rewardBox(), which dereference what the scene put in place. The path lookups record a missing
 * object as a test failure and then return null, false or an empty text, so the test can carry on.
 */
#include "MenuWorld.h"


#include "app/GameApp.h"
#include "crosspromo/InHouseManager.h"
#include "menu/MenuTypes.h"
#include "platform/device/Device.h"
#include "platform/io/SceneFile.h"
#include "platform/sdk/iap/IAPButton.h"
#include "platform/sdk/rewards/Rewards.h"
#include "platform/types/PlatformTypes.h"
#include "tests/support/scenes/SceneServices.h"

MenuWorld::MenuWorld(Services services) {
  app::RegisterAllTypes();
  std::string error;
  EXPECT_TRUE(InstallBuildList(&error)) << error;
  // The gameplay scene is another engineer's; here it is one marker object.
  eng::SceneSource source = engine.sceneSource();
  // Copied before they are replaced, so the new callbacks call the originals and not themselves.
  auto prepare = source.Prepare;
  auto build = source.Build;
  source.Prepare = [prepare](const std::string& name, std::string& err) {
    return name == "Gameplay" || prepare(name, err);
  };
  source.Build = [this, build](const std::string& name, eng::Scene& scene, std::string& err) {
    if (name != "Gameplay") return build(name, scene, err);
    ++gameplayLoads;
    engine.CreateGameObjectIn("GameplayMarker", &scene, nullptr);
    return true;
  };
  engine.SetSceneSource(std::move(source));

  // Without the services ads_ stays null, so ads() is of use only in a Loaded world.
  if (services == Services::Loaded) ads_ = testing_support::AddSceneServices(engine).ads;
}

void MenuWorld::StartMenu() {
  eng::SceneManager::LoadScene(1);
  engine.Step(0);  // the load happens at the end of this frame
  engine.Step(0);  // Start of the new components
  // Any line logged as an error by now fails each test that starts the menu.
  for (const eng::LogLine& line : log().lines())
    EXPECT_LT(line.level, eng::LogLevel::Error) << "menu start: " << line.text;
  // ASSERT leaves this function only; the calling test goes on.
  ASSERT_NE(MainMenuUI::instance.get(), nullptr) << "the main menu did not load";
}

void MenuWorld::OpenMainMenu() {
  StartMenu();
  Wait(4.1);
  EXPECT_TRUE(Shown("Canvas/MainPanel"));
}

MainMenuUI& MenuWorld::menu() const { return *MainMenuUI::instance; }

RewardBox& MenuWorld::rewardBox() const {
  eng::GameObject* go = Obj("Managers/RewardBox");
  return *go->GetComponent<RewardBox>();
}

eng::GameObject* MenuWorld::Obj(const std::string& path) const {
  eng::GameObject* go = const_cast<eng::Engine&>(engine).FindByPath(path);
  EXPECT_NE(go, nullptr) << "no object " << path;
  return go;
}

bool MenuWorld::Shown(const std::string& path) const {
  eng::GameObject* go = Obj(path);
  // An active object inside a hidden panel counts as not shown.
  return go && go->activeInHierarchy();
}

bool MenuWorld::Interactable(const std::string& path) const {
  eng::GameObject* go = Obj(path);
  eng::Button* b = go ? go->GetComponent<eng::Button>() : nullptr;
  EXPECT_NE(b, nullptr) << "no button at " << path;
  return b && b->interactable;
}

std::string MenuWorld::TextOf(const std::string& path) const {
  eng::GameObject* go = Obj(path);
  eng::Text* t = go ? go->GetComponent<eng::Text>() : nullptr;
  EXPECT_NE(t, nullptr) << "no text at " << path;
  return t ? t->text : "";
}

eng::Result MenuWorld::TryPress(const std::string& path) { return eng::PressButton(engine, path); }

void MenuWorld::Press(const std::string& path) {
  eng::Result r = TryPress(path);
  EXPECT_TRUE(r.ok) << "press " << path << ": " << r.reason << " " << r.detail;
  // A frame of zero length lets the press take effect without moving game time, so the waits in
  // tests stay exact.
  engine.Step(0);
}

std::string MenuWorld::activeScene() const { return engine.activeScene() ? engine.activeScene()->name : ""; }
