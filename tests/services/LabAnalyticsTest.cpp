/*
 * Checks how event names are cleaned and where they go: to the analytics client, to the engine's
 * log and, for crash notes, to Crashlytics. Adding the component is not enough to start it; a test
 * must step the engine before a session is counted or messaging is subscribed. The session number
 * is kept under a key, while the sent events, crash lines and subscribers are read back from the
 * Firebase objects. The last tests follow the messaging subscriptions from the dependency check to
 * the component's destruction.
 */
#include <climits>

#include <gtest/gtest.h>

#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/firebase/App.h"
#include "platform/sdk/firebase/Crashlytics.h"
#include "platform/sdk/firebase/Messaging.h"
#include "services/LabAnalytics.h"
#include "ServicesWorld.h"
#include "state/Keys.h"

namespace fb = sdk::firebase;

// A leading run of digits, dots and spaces is dropped, but a leading underscore stays. After that
// each space gives its own "_", while a run of other unsuitable characters gives a single one: in
// "a--b  c" the two dashes become one underscore and the two spaces become two.
TEST(LabAnalyticsFilterTest, CleansNamesForTheService) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Session 3", "Session_3"},
      {"level_Complete_5", "level_Complete_5"},
      {"level_Complete_12", "level_Complete_12"},
      {"12 Level done!", "Level_done_"},
      {"...9 lives left", "lives_left"},
      {"_skiplevel7", "_skiplevel7"},
      {"a--b  c", "a_b__c"},          // spaces become "_" before runs are folded
      {"caf\xC3\xA9 time", "caf__time"},  // a multi-byte letter is one run
      {"", ""},
      {"0. 1", ""},
      {"x.y/z", "x_y_z"},
  };
  for (const Case& c : cases) EXPECT_EQ(LabAnalytics::Filter(c.in), c.out) << c.in;
}

class LabAnalyticsTest : public ::testing::Test {
 protected:
  ServicesWorld w;
  // The component has not started when this returns; that takes a step of the engine.
  LabAnalytics* Add() { return w.e.CreateGameObject("LabAnalytics")->AddComponent<LabAnalytics>(); }
  fb::Analytics& analytics() { return fb::Analytics::Get(); }
};

TEST_F(LabAnalyticsTest, EachStartCountsASessionAndSendsIt) {
  auto* first = Add();
  w.e.Step(0.02);
  EXPECT_EQ(Keys::Session.Get(), 1);
  EXPECT_EQ(analytics().Count("Session_1"), 1u);
  EXPECT_TRUE(w.e.log().Contains("PM => Session_1"));
  // A second component starts too and counts another session, but the first stays the instance.
  Add();
  w.e.Step(0.02);
  EXPECT_EQ(Keys::Session.Get(), 2);
  EXPECT_EQ(analytics().Count("Session_2"), 1u);
  EXPECT_EQ(LabAnalytics::Instance(), first);
}

TEST_F(LabAnalyticsTest, TheSessionCountStopsAtTheLimit) {
  // One more than INT_MAX would overflow a signed int, so the count stays put and the session is
  // still sent under that number.
  Keys::Session.Set(INT_MAX);
  Add();
  w.e.Step(0.02);
  EXPECT_EQ(Keys::Session.Get(), INT_MAX);
  EXPECT_EQ(analytics().Count("Session_2147483647"), 1u);
}

TEST_F(LabAnalyticsTest, LogEventSendsTheCleanedNameAndEchoesIt) {
  // No step follows, so the component has not started and no session event precedes the three
  // names counted below.
  auto* a = Add();
  a->LogEvent("...9 lives left");
  a->LogEvent(AnalyticsEvent::SkipLevel(7));
  a->LogEvent(AnalyticsEvent::LevelComplete(12));
  auto names = analytics().Names();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "lives_left");
  EXPECT_EQ(names[1], "_skiplevel7");
  EXPECT_EQ(names[2], "level_Complete_12");
  EXPECT_TRUE(w.e.log().Contains("PM => _skiplevel7"));
  EXPECT_TRUE(analytics().events()[0].parameters.empty());
}

TEST_F(LabAnalyticsTest, CrashlyticsGetsTheTextUnchangedAndTheLogTheCleanedOne) {
  auto* a = Add();
  a->CrashlyticsEvent("boss fight: started!");
  ASSERT_FALSE(fb::Crashlytics::Get().lines().empty());
  EXPECT_EQ(fb::Crashlytics::Get().lines().back(), "boss fight: started!");
  // The colon and the space after it each give an underscore, hence the double one.
  EXPECT_TRUE(w.e.log().Contains("boss_fight__started_"));
}

TEST_F(LabAnalyticsTest, AvailableDependenciesSubscribeMessagingWithoutEverLoggingTheToken) {
  Add();
  // Several frames, so that the component starts and the answer about the dependencies arrives
  // before the checks.
  w.e.RunFor(0.2, 0.02);
  EXPECT_TRUE(w.e.log().Contains("orvel => Firebase initialized!"));
  EXPECT_TRUE(fb::App::Get().initialized());
  EXPECT_EQ(fb::App::Get().logLevel(), fb::LogLevel::Debug);
  auto& messaging = fb::Messaging::Get();
  EXPECT_EQ(messaging.tokenSubscribers(), 1u);
  EXPECT_EQ(messaging.messageSubscribers(), 1u);

  messaging.DeliverToken("secret-token-7f3a");
  fb::FirebaseMessage m;
  m.From = "/topics/news";
  messaging.DeliverMessage(m);
  w.e.RunFor(0.1, 0.02);
  EXPECT_TRUE(w.e.log().Contains("Received Registration Token"));
  EXPECT_TRUE(w.e.log().Contains("Received a new message from: /topics/news"));
  // The log may say that a token came, but must never hold its text.
  EXPECT_FALSE(w.e.log().Contains("secret-token-7f3a"));
}

TEST_F(LabAnalyticsTest, MissingDependenciesLogTheStatusAndSubscribeNothing) {
  // Set before the component is added, so that its check meets this status.
  fb::App::Get().SetDependencyStatus(fb::DependencyStatus::UnavailableUpdaterequired);
  auto* a = Add();
  w.e.RunFor(0.2, 0.02);
  EXPECT_TRUE(w.e.log().Contains(std::string("Could not resolve all Firebase dependencies: ") +
                                 fb::DependencyStatusName(fb::DependencyStatus::UnavailableUpdaterequired)));
  EXPECT_EQ(fb::Messaging::Get().tokenSubscribers(), 0u);
  // Events are still handed to the client.
  a->LogEvent("mainmenu");
  EXPECT_EQ(analytics().Count("mainmenu"), 1u);
}

TEST_F(LabAnalyticsTest, InstanceIsFoundInTheLoadedScenesAndDestroyedOneUnsubscribes) {
  EXPECT_EQ(LabAnalytics::Instance(), nullptr);
  auto* a = Add();
  w.e.RunFor(0.2, 0.02);
  EXPECT_EQ(LabAnalytics::Instance(), a);
  w.e.Destroy(a->gameObject());
  // The checks follow a step, so the destruction has to show by the next frame, not within Destroy
  // itself.
  w.e.Step(0.02);
  EXPECT_EQ(LabAnalytics::Instance(), nullptr);
  EXPECT_EQ(fb::Messaging::Get().tokenSubscribers(), 0u);
}
