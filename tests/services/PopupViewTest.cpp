/*
 * Exercises PopupView through the in-process popup service. A test makes the view raise a popup,
 * reads it from the pending list, answers it by button index and then runs a frame so that the
 * outcome reaches the view. Effects are checked in the engine log, the device's opened URLs and
 * what is still pending. The device identifier has to be set before the rating test runs, because
 * it ends up in the store address.
 */
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/sdk/popup/NativePopups.h"
#include "services/PopupView.h"
#include "ServicesWorld.h"

namespace pop = sdk::popup;
using eng::NetworkReachability;

class PopupViewTest : public ::testing::Test {
 protected:
  ServicesWorld w;
  PopupView* view = nullptr;

  void SetUp() override {
    eng::DeviceProfile p;
    p.identifier = "com.studio.mother";
    eng::Device::Current().ApplyProfile(p);
    view = w.e.CreateGameObject("PopupView")->AddComponent<PopupView>();
  }
  pop::NativePopups& popups() { return pop::NativePopups::Get(); }
  // `button` is an index into the popup's `buttons`, so for {"Rate Now", "Later"} 1 means "Later".
  // The ASSERT leaves only this helper when the answer is refused; the calling test goes on.
  void Press(const pop::PendingPopup& p, int button) {
    ASSERT_TRUE(popups().Answer(p.id, button));
    w.e.Step(0.02);  // outcomes arrive on the next frame
  }
};

TEST_F(PopupViewTest, NoInternetWarningIsShownOncePerRun) {
  // A second with the network up shows nothing, so the popup found later is due to the change of
  // reachability.
  w.e.RunFor(1, 0.1);
  EXPECT_TRUE(popups().pending().empty());
  eng::Device::Current().SetInternetReachability(NetworkReachability::NotReachable);
  w.e.RunFor(1, 0.1);
  auto shown = popups().pending();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, pop::PopupKind::Message);
  EXPECT_EQ(shown[0].title, "Oops! No Internet Connection Found!");
  EXPECT_EQ(shown[0].message, "Please make sure you're connected to a network to play the game");
  EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Try Again"});
  EXPECT_FALSE(PopupView::internet());
  Press(shown[0], 0);
  EXPECT_TRUE(w.e.log().Contains("Ok button Clicked"));

  // Reconnecting does not re-arm it, and neither does a new view in a later scene.
  eng::Device::Current().SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  w.e.RunFor(1, 0.1);
  eng::Device::Current().SetInternetReachability(NetworkReachability::NotReachable);
  // The new view wakes while the network is down, so it would warn again if the once-only flag
  // were kept per view.
  w.e.CreateGameObject("AnotherView")->AddComponent<PopupView>();
  w.e.RunFor(1, 0.1);
  EXPECT_TRUE(popups().pending().empty());
}

TEST_F(PopupViewTest, MessagePopupShowsTheGivenTextsWithOk) {
  view->OnMessagePopUp("Uh-Oh", "Sorry, no ad is available at the moment.");
  auto shown = popups().pending();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Uh-Oh");
  EXPECT_EQ(shown[0].message, "Sorry, no ad is available at the moment.");
  EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Ok"});
}

TEST_F(PopupViewTest, RateNowOpensTheRunningAppsStorePageAndLaterOnlyCloses) {
  view->OnRatePopUp();
  auto shown = popups().pending();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, pop::PopupKind::Dialog);
  EXPECT_EQ(shown[0].title, "Help Make Our Game More Fun!");
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Rate Now", "Later"}));
  Press(shown[0], 0);
  const auto& opened = eng::Device::Current().openedUrls();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.studio.mother");
  // A dialog outcome is not a rate-us outcome: neither rate line is written.
  EXPECT_FALSE(w.e.log().Contains("Rate Button pressed"));

  view->OnRatePopUp();
  // Index 1 is "Later": the dialog closes and the single address from "Rate Now" stays the only
  // one.
  Press(popups().pending().at(0), 1);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(popups().pending().empty());
}

TEST_F(PopupViewTest, UpdateNoticeTextsAndButtons) {
  view->OnUpdatePopUp();
  auto shown = popups().pending();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "New Update Available");
  // Only a fragment is compared. The missing space after "performance." belongs to the expected
  // text.
  EXPECT_NE(shown[0].message.find("performance.So, don't wait any longer, Click the 'Update Now' button"),
            std::string::npos);
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Update Now", "Later"}));
}

TEST_F(PopupViewTest, RateUsOutcomesAreLoggedAndADisabledViewHearsNothing) {
  // Both popups are raised up front so that the second can be answered while the view is disabled.
  popups().ShowRateUs("t", "m", "Rate", "No", "");
  popups().ShowRateUs("t", "m", "Rate", "No", "");
  auto shown = popups().pending();
  Press(shown[0], 0);
  EXPECT_EQ(w.e.log().Count("Rate Button pressed"), 1u);
  view->SetEnabled(false);
  Press(shown[1], 1);
  EXPECT_EQ(w.e.log().Count("Declined Button pressed"), 0u);
  // Enabling must make the view listen again. A final count of 1, not 2, also shows that the
  // decline given while it was disabled was dropped and not delivered late.
  view->SetEnabled(true);
  popups().ShowRateUs("t", "m", "Rate", "No", "");
  Press(popups().pending().at(0), 1);
  EXPECT_EQ(w.e.log().Count("Declined Button pressed"), 1u);
}

TEST_F(PopupViewTest, InstanceIsTheFirstViewAndIsFoundAgainAfterItGoes) {
  EXPECT_EQ(PopupView::Instance(), view);
  auto* second = w.e.CreateGameObject("Second")->AddComponent<PopupView>();
  EXPECT_EQ(PopupView::Instance(), view);
  // A frame runs after Destroy() before Instance() is asked again, and it must then find the
  // surviving view.
  w.e.Destroy(view->gameObject());
  w.e.Step(0.02);
  EXPECT_EQ(PopupView::Instance(), second);
}
