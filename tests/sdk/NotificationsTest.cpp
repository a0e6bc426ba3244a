/*
 * Schedules local notifications and moves time forward in fixed steps to see when they pass from
 * pending to delivered. Delivery follows real time, not the game's time scale, and also calls the
 * subscribed listeners. Cancelling empties the pending list and leaves the delivered one alone.
 */
#include "platform/engine/Time.h"
#include "platform/sdk/notifications/LocalNotifications.h"
#include "tests/sdk/SdkTest.h"

using sdk::notifications::LocalNotifications;
using sdk::notifications::Notification;

namespace {

class NotificationsTest : public sdk_test::SdkTest {
 protected:
  LocalNotifications& n = LocalNotifications::Get();
};

TEST_F(NotificationsTest, FiresWhenItsRealTimePassesEvenWhilePaused) {
  std::vector<std::string> heard;
  n.SubscribeDelivered([&](const Notification& d) { heard.push_back(d.text); });
  n.Initialize(true);
  eng::Time::SetTimeScale(0);  // a paused game does not hold back the system's notifications
  int id = n.SendNotification("LifeSim", "Come back!", 60);
  ASSERT_EQ(n.pending().size(), 1u);
  EXPECT_EQ(n.pending()[0].id, id);
  EXPECT_EQ(n.pending()[0].title, "LifeSim");
  EXPECT_TRUE(n.pending()[0].smallIcon.empty());
  EXPECT_TRUE(n.pending()[0].customData.empty());

  // Stops half a second short of the 60 second delay; the next run carries the time to 60.5, past
  // it.
  world.Run(59.5, 0.5);
  EXPECT_EQ(n.pending().size(), 1u);
  EXPECT_TRUE(n.delivered().empty());

  world.Run(1.0, 0.5);
  EXPECT_TRUE(n.pending().empty());
  ASSERT_EQ(n.delivered().size(), 1u);
  EXPECT_EQ(n.delivered()[0].text, "Come back!");
  EXPECT_EQ(heard, (std::vector<std::string>{"Come back!"}));
}

TEST_F(NotificationsTest, FireInTimeOrderWhateverTheSchedulingOrder) {
  n.SendNotification("T", "late", 30);
  n.SendNotification("T", "early", 10);
  n.SendNotification("T", "also late", 30);
  world.Run(31, 1);
  std::vector<std::string> texts;
  for (const auto& d : n.delivered()) texts.push_back(d.text);
  // The two due at 30 seconds tie, and a tie keeps the order in which they were sent.
  EXPECT_EQ(texts, (std::vector<std::string>{"early", "late", "also late"}));
}

TEST_F(NotificationsTest, CancellingDropsPendingButKeepsDeliveredHistory) {
  n.SendNotification("T", "fired", 1);
  world.Run(2, 0.5);
  n.SendNotification("T", "kept", 60);
  // Initialize(false) keeps what is pending, whereas Initialize(true) drops it.
  n.Initialize(false);
  EXPECT_EQ(n.pending().size(), 1u);
  n.Initialize(true);
  EXPECT_TRUE(n.pending().empty());
  n.SendNotification("T", "cancelled", 60);
  n.CancelAllNotifications();
  // Runs well past the 60 second delays, so a notification that had survived cancelling would
  // appear among the delivered ones.
  world.Run(120, 1);
  ASSERT_EQ(n.delivered().size(), 1u);
  EXPECT_EQ(n.delivered()[0].text, "fired");
}

}  // namespace
