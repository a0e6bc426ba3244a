#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "state/SceneLoader.h"
#include "state/Scenes.h"
#include "state/Splash.h"
#include "World.h"

using eng::NetworkReachability;

TEST(SplashTest, LoadsTheMainMenuAfterEightSecondsOfGameTimeWhateverTheReachability) {
  World w;
  eng::Device::Current().SetInternetReachability(NetworkReachability::NotReachable);
  w.e.CreateGameObject("Splash")->AddComponent<Splash>();
  // 7.9 s falls just short of the eight-second wait, and the 0.2 s that follow bring the total to
  // 8.1 s.
  w.e.RunFor(7.9, 0.1);
  EXPECT_EQ(w.builds["MainMenu"], 0);
  w.e.RunFor(0.2, 0.1);
  EXPECT_EQ(w.builds["MainMenu"], 1);
  EXPECT_EQ(w.activeScene(), "MainMenu");
}

TEST(SplashTest, WaitsInScaledTimeSoAPausedGameStaysOnTheSplash) {
  World w;
  w.e.CreateGameObject("Splash")->AddComponent<Splash>();
  eng::Time::SetTimeScale(0);
  // Twenty seconds of frames would cover the wait more than twice, but at time scale 0 none of it
  // counts.
  w.e.RunFor(20, 0.1);
  EXPECT_EQ(w.builds["MainMenu"], 0);
  eng::Time::SetTimeScale(1);
  w.e.RunFor(8.1, 0.1);
  EXPECT_EQ(w.builds["MainMenu"], 1);
}

TEST(SplashTest, StartSplashNeedsInternet) {
  struct Case {
    NetworkReachability reach;
    int loads;  // automatic start plus StartSplash
  } cases[] = {{NetworkReachability::NotReachable, 1},
               {NetworkReachability::ReachableViaCarrierDataNetwork, 2},
               {NetworkReachability::ReachableViaLocalAreaNetwork, 2}};
  for (const Case& c : cases) {
    World w;
    // Each sequence loads the menu, which replaces the splash: keep the splash object alive to count both.
    auto* go = w.e.CreateGameObject("Splash");
    w.e.DontDestroyOnLoad(go);
    auto* splash = go->AddComponent<Splash>();
    eng::Device::Current().SetInternetReachability(c.reach);
    w.e.Step(0.1);
    // The automatic sequence ignores the network, but this call does not: offline only the
    // automatic load is counted, online both are.
    splash->StartSplash();
    // Long enough for both sequences, which began at most one 0.1 s frame apart, to finish their
    // eight seconds.
    w.e.RunFor(8.5, 0.1);
    EXPECT_EQ(w.builds["MainMenu"], c.loads) << eng::NetworkReachabilityName(c.reach);
  }
}

TEST(InternetChekTest, PanelFollowsReachabilityEveryFrame) {
  World w;
  auto* panel = w.e.CreateGameObject("Panel");
  auto* chek = w.e.CreateGameObject("Check")->AddComponent<InternetChek>();
  chek->Panel = panel;
  // The panel was created active, so this first frame already shows the check switching it off
  // while the network is reachable.
  w.e.Step(0.1);
  EXPECT_FALSE(panel->activeSelf());
  eng::Device::Current().SetInternetReachability(NetworkReachability::NotReachable);
  w.e.Step(0.1);
  EXPECT_TRUE(panel->activeSelf());
  eng::Device::Current().SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  w.e.Step(0.1);
  EXPECT_FALSE(panel->activeSelf());
}

// Places a player outside a trigger volume that loads the House scene. The box is 4 units wide
// around the origin and so reaches to x = 2; at x = 20 the player is well clear, and nothing loads
// until a test moves it to 0.
class SceneLoaderTest : public ::testing::Test {
 protected:
  World w;
  eng::GameObject* player = nullptr;
  SceneLoader* loader = nullptr;

  void SetUp() override {
    auto* volume = w.e.CreateGameObject("HouseVolume");
    auto* box = volume->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    loader = volume->AddComponent<SceneLoader>();
    loader->sceneName = Scenes::House;
    player = w.e.CreateGameObject("Player");
    player->tag = "Player";
    player->transform().localPosition = {20, 0, 0};
    player->AddComponent<eng::SphereCollider>();
    player->AddComponent<eng::Rigidbody>()->isKinematic = true;
  }
  // Moves through the Rigidbody and then runs frames, so that physics can notice the volume being
  // entered or left and the loader can react.
  void MovePlayer(float x) {
    player->GetComponent<eng::Rigidbody>()->MovePosition({x, 0, 0});
    w.e.RunFor(1.0, 0.05);  // long enough for a low-priority asynchronous load or unload
  }
};

TEST_F(SceneLoaderTest, EnterTwiceLoadsOnceLeaveUnloadsEnterAgainLoadsAgain) {
  MovePlayer(0);
  EXPECT_TRUE(loader->isLoaded);
  EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::Low);
  EXPECT_TRUE(w.loaded("House"));
  // A second entry through the operation while loaded starts nothing.
  loader->LoadScene();
  w.e.RunFor(0.5, 0.05);
  EXPECT_EQ(w.builds["House"], 1);

  MovePlayer(20);
  EXPECT_FALSE(loader->isLoaded);
  EXPECT_FALSE(w.loaded("House"));

  MovePlayer(0);
  // The count rises to 2 because leaving really unloaded the scene and entering had to build it
  // again.
  EXPECT_EQ(w.builds["House"], 2);
  EXPECT_TRUE(w.loaded("House"));
}

TEST_F(SceneLoaderTest, FlagIsSetWhenTheLoadStartsAndOtherTagsAreIgnored) {
  player->tag = "Car";
  MovePlayer(0);
  EXPECT_FALSE(loader->isLoaded);
  EXPECT_EQ(w.builds["House"], 0);

  // Called directly, the loader does not look at any tag. The flag is raised at once, which is
  // what stops the second call below while the first load is still running.
  loader->LoadScene();
  EXPECT_TRUE(loader->isLoaded);  // before the load has finished
  loader->LoadScene();
  w.e.RunFor(0.5, 0.05);
  EXPECT_EQ(w.builds["House"], 1);

  // An unknown sub-scene is the platform's failure; the flag is set all the same.
  loader->UnLoadScene();
  // LoadScene() starts nothing while `isLoaded` is set, so House is unloaded before the name is
  // changed.
  loader->sceneName = "Nowhere";
  loader->LoadScene();
  w.e.RunFor(0.5, 0.05);
  EXPECT_TRUE(loader->isLoaded);
}

TEST(LoadHospitalLtwentyTest, LoadsTheHouseThenTheHospitalWhenItStarts) {
  World w;
  // These loaders have no collider, so no trigger can start them; only the level component can.
  auto makeLoader = [&](const char* name, const char* scene) {
    auto* go = w.e.CreateGameObject(name);
    go->AddComponent<SceneLoader>()->sceneName = scene;
    return go;
  };
  auto* level20 = w.e.CreateGameObject("Level20")->AddComponent<LoadHospitalLtwenty>();
  // Both references are set after AddComponent() and still count, because the component uses them
  // when it starts, in the first frame run below.
  level20->house = makeLoader("House", Scenes::House);
  level20->hospital = makeLoader("Hospital", Scenes::Hospital);
  w.e.RunFor(0.5, 0.05);
  EXPECT_TRUE(w.loaded("House"));
  EXPECT_TRUE(w.loaded("Hospital"));
  std::vector<std::string> order;
  for (const auto& scene : w.e.scenes()) order.push_back(scene->name);
  // Gives a scene's position in the engine's list. A missing name would give the list's length,
  // but the two checks above have already ruled that out.
  auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  EXPECT_LT(at("House"), at("Hospital"));
}
