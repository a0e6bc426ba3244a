/*
 * Checks that leaving the app schedules a local reminder and that coming back cancels it. The
 * fixture attaches the controller and the reminder to one object and steps once so that they
 * start; the tests then send the device to the background and forward again, and read the
 * package's pending and delivered lists. The text list is shared between fixture and reminder, so
 * a test can change it in place.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/sdk/notifications/LocalNotifications.h"
#include "services/AppNotification.h"
#include "ServicesWorld.h"

namespace ln = sdk::notifications;

class NotificationTest : public ::testing::Test {
 protected:
  ServicesWorld w;
  AppNotification* reminder = nullptr;
  std::shared_ptr<AppNotifications> texts = std::make_shared<AppNotifications>();

  void SetUp() override {
    eng::DeviceProfile p;
    // The product name becomes the title of the reminder, so it is set before anything is
    // scheduled.
    p.productName = "Mother Life";
    eng::Device::Current().ApplyProfile(p);
    texts->Notifications = {"Come back!", "The baby misses you.", "Coins are waiting."};
    auto* go = w.e.CreateGameObject("Notifications");
    go->AddComponent<NotificationController>();
    reminder = go->AddComponent<AppNotification>();
    reminder->messeges = texts;
    w.e.Step(0.1);
  }
  ln::LocalNotifications& package() { return ln::LocalNotifications::Get(); }
  void Leave() { eng::Device::Current().SendToBackground(w.e); }
  void Return() { eng::Device::Current().ReturnToForeground(w.e); }
};

TEST_F(NotificationTest, ControllerInitialisesThePackageWhenItStarts) { EXPECT_TRUE(package().initialized()); }

TEST_F(NotificationTest, LeavingSchedulesOneReminderAMinuteLaterAndReturningCancelsIt) {
  double now = w.e.time().unscaledTime;
  Leave();
  auto pending = package().pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].title, "Mother Life");
  EXPECT_NEAR(pending[0].fireTime - now, 60.0, 1e-6);
  const auto& all = texts->Notifications;
  // The test accepts any text of the list, but the reminder's own text and index must agree with
  // the one scheduled.
  EXPECT_NE(std::find(all.begin(), all.end(), pending[0].text), all.end());
  EXPECT_EQ(reminder->messege, pending[0].text);
  EXPECT_EQ(all.at(static_cast<size_t>(reminder->index)), pending[0].text);
  EXPECT_TRUE(pending[0].smallIcon.empty() && pending[0].largeIcon.empty() && pending[0].customData.empty());

  w.e.RunFor(30, 0.5);
  Return();
  EXPECT_TRUE(package().pending().empty());
  // 90 seconds after leaving, well past the 60 at which the reminder was due, nothing may have
  // been delivered.
  w.e.RunFor(60, 0.5);
  EXPECT_TRUE(package().delivered().empty());
}

TEST_F(NotificationTest, TwoDeparturesScheduleTwoAndTheDelayFollowsNotificationTime) {
  // The value is in minutes: 5 puts the reminder 300 seconds ahead.
  reminder->NotificationTime = 5;
  double now = w.e.time().unscaledTime;
  // Two focus losses in a row, as a system may deliver them.
  reminder->OnApplicationFocus(false);
  // Called directly, because the device reports a departure only after a return. The second call
  // adds a reminder and does not replace the first.
  reminder->OnApplicationFocus(false);
  auto pending = package().pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_NEAR(pending[1].fireTime - now, 300.0, 1e-6);
}

TEST_F(NotificationTest, AnEmptyOrMissingTextListSchedulesNothing) {
  texts->Notifications.clear();
  Leave();
  EXPECT_TRUE(package().pending().empty());
  Return();  // each departure follows a return, or the device has nothing to tell
  // Drops only the reminder's pointer; the fixture still holds the list and hands it back below.
  reminder->messeges.reset();
  Leave();
  EXPECT_TRUE(package().pending().empty());
  Return();
  // The same departures with texts do schedule: the two above reached the reminder.
  reminder->messeges = texts;
  texts->Notifications = {"Come back!"};
  Leave();
  EXPECT_EQ(package().pending().size(), 1u);
}
