/*
 * Plays the real splash scene in a simulated world and checks what it leaves behind when the menu
 * takes over. The fixture parses the scene file once and installs a scene source that builds
 * Splash from it and an empty object for other names. Each test loads scene 0, advances game time
 * in small steps, and then looks at the active scene, the surviving services, the pending popups
 * and the simulated SDKs.
 */
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "app/GameApp.h"
#include "crosspromo/InHouseManager.h"
#include "services/consent/Consent.h"
#include "platform/device/Device.h"
#include "platform/files/DataFolder.h"
#include "platform/io/SceneFile.h"
#include "platform/media/Media.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/admob/Ump.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/notifications/LocalNotifications.h"
#include "platform/sdk/popup/NativePopups.h"
#include "platform/ui/Ui.h"
#include "services/AppNotification.h"
#include "services/LabAnalytics.h"
#include "services/PopupView.h"
#include "state/Keys.h"
#include "tests/support/GameWorld.h"

namespace {

// Scene 0 from its file; scene 1 an empty stand-in (the menu has its own tests).
class SplashSceneTest : public ::testing::Test {
 protected:
  testing_support::GameWorld world;
  eng::Engine& e = world.engine;
  io::Data splash;

  void SetUp() override {
    app::RegisterAllTypes();
    io::AssetDb& assets = e.Service<io::AssetDb>();
    std::string error;
    ASSERT_TRUE(io::Data::ParseFile(assets.FullPath("scenes/splash.json"), splash, error)) << error;
    eng::SceneSource src;
    // The position in this list is the scene's number, so LoadScene(0) means Splash.
    src.buildList = {"Splash", "MainMenu", "Gameplay"};
    src.Prepare = [](const std::string&, std::string&) { return true; };
    // The lambda keeps pointers to the fixture and the asset database, both of which must outlive
    // any scene load.
    src.Build = [this, db = &assets](const std::string& name, eng::Scene& scene, std::string& err) {
      if (name != "Splash") {
        e.CreateGameObjectIn("Menu", &scene, nullptr);
        return true;
      }
      io::LoadContext ctx;
      ctx.file = "scenes/splash.json";
      ctx.assets = db;
      if (io::InstantiateScene(e, splash, scene, ctx)) return true;
      // Relies on a failed instantiation having recorded at least one error; front() on an empty
      // list is undefined.
      err = ctx.errors.front();
      return false;
    };
    e.SetSceneSource(std::move(src));
  }
  // Gives an empty name when no scene is active, so a comparison fails with a message instead of
  // following a null pointer.
  std::string ActiveScene() const { return e.activeScene() ? e.activeScene()->name : ""; }
};

}  // namespace

TEST_F(SplashSceneTest, GoesToTheMenuAfterEightSecondsAndTheServicesStay) {
  eng::SceneManager::LoadScene(0);
  // A step of zero length lets the requested load happen without using up any of the eight
  // seconds.
  e.Step(0);
  ASSERT_EQ(ActiveScene(), "Splash") << (e.log().lines().empty() ? "" : e.log().lines().back().text);
  // 7.9 s and then 0.2 s more bracket the change: still Splash before eight seconds, MainMenu by
  // about 8.1.
  e.RunFor(7.9, 1.0 / 30.0);
  EXPECT_EQ(ActiveScene(), "Splash");
  e.RunFor(0.2, 1.0 / 30.0);
  EXPECT_EQ(ActiveScene(), "MainMenu");

  ASSERT_NE(AdsManager::Instance(), nullptr);
  ASSERT_NE(LabAnalytics::Instance(), nullptr);
  ASSERT_NE(PopupView::Instance(), nullptr);
  EXPECT_EQ(AdsManager::Instance()->gameObject()->scene()->name, "DontDestroyOnLoad");
  EXPECT_EQ(e.FindByPath("SplashCanvas"), nullptr);

  EXPECT_EQ(Keys::Session.Get(), 1);
  EXPECT_EQ(sdk::firebase::Analytics::Get().Count("Session_1"), 1u);
  std::string lines;
  // Reads the event back from the data folder, which shows that it reached the file as well as the
  // counter in memory.
  ASSERT_TRUE(e.Service<eng::DataFolder>().Read(sdk::firebase::Analytics::kFileName, lines));
  EXPECT_NE(lines.find("\"Session_1\""), std::string::npos);

  // The survivors keep working in the menu: the store link and the reminder on leaving.
  AdsManager::Instance()->RateUs();
  EXPECT_EQ(eng::Device::Current().openedUrls().back(),
            "https://play.google.com/store/apps/details?id=com.lifesim.mother");
  // Leaving the app schedules exactly one reminder, and coming back withdraws it.
  eng::Device::Current().SendToBackground(e);
  auto pending = sdk::notifications::LocalNotifications::Get().pending();
  ASSERT_EQ(pending.size(), 1u);
  eng::Device::Current().ReturnToForeground(e);
  EXPECT_TRUE(sdk::notifications::LocalNotifications::Get().pending().empty());
}

TEST_F(SplashSceneTest, NoInternetShowsTheIndicatorAndOneWarningButTheSplashGoesOn) {
  eng::Device::Current().SetInternetReachability(eng::NetworkReachability::NotReachable);
  eng::SceneManager::LoadScene(0);
  e.Step(0);
  e.RunFor(1, 1.0 / 30.0);
  auto* indicator = e.FindByPath("SplashCanvas/NoInternet");
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(indicator->activeSelf());
  // With the first second this makes 8.5 s, enough to pass the hand-over to the menu.
  e.RunFor(7.5, 1.0 / 30.0);
  EXPECT_EQ(ActiveScene(), "MainMenu");
  EXPECT_FALSE(PopupView::internet());
  auto popups = sdk::popup::NativePopups::Get().pending();
  // A single popup after the whole run: the missing network is not reported again in the menu.
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].buttons, std::vector<std::string>{"Try Again"});
}

// Scene 0's consent form (a test device in the debug region) comes up at once; a person who answers it
// within the first 1.5 s has consent settled, and AdMob started by the flow, before the networks initialise.
TEST_F(SplashSceneTest, ConsentIsSettledBeforeTheNetworksInitialise) {
  namespace ump = sdk::admob::ump;
  std::vector<ump::ConsentStatus> atInit;
  // Starts at -1 because zero is a possible count; -1 would mean that the line was never logged.
  int admobStartsAtInit = -1;  // AdMob starts counted when the start-up logs its Init
  // Samples both values at the moment the line is written. Reading them after the run would show
  // only the final state and say nothing about the order.
  e.log().AddListener([&](const eng::LogLine& l) {
    if (l.text != "orvel => Ads Init") return;
    atInit.push_back(ump::ConsentInformation::ConsentStatus());
    admobStartsAtInit = sdk::admob::MobileAds::initializeCalls();
  });
  eng::SceneManager::LoadScene(0);
  e.Step(0);
  auto& person = ump::UmpWorld::Get();
  // At most 30 steps of 1/30 s, so the form has one second to appear and the answer still falls
  // inside the 1.5 s.
  for (int i = 0; i < 30 && !person.formOnScreen(); ++i) e.Step(1.0 / 30.0);
  ASSERT_TRUE(person.formOnScreen());
  ASSERT_TRUE(person.Answer(ump::UmpWorld::Choice::Consent));
  e.RunFor(2, 1.0 / 30.0);
  ASSERT_EQ(atInit.size(), 1u);
  EXPECT_EQ(atInit[0], ump::ConsentStatus::Obtained);
  EXPECT_EQ(admobStartsAtInit, 2) << "the flow's start, then the adapter's";
}
