/*
 * Plays two consent routes: the game's own dialog (GDPRManager with sdk::consent) and the UMP form
 * (GDPRScript with UmpWorld). Each test adds the component to a fixture world and steps frames so
 * that its work can run before results are read. Whether advertising started is read from the
 * counting host for the dialog and from MobileAds::initializeCalls for the form.
 */
#include <gtest/gtest.h>

#include "ads/core/AdsHost.h"
#include "platform/engine/Time.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/admob/Ump.h"
#include "platform/sdk/consent/Consent.h"
#include "services/consent/Consent.h"
#include "state/Keys.h"
#include "tests/support/GameWorld.h"

namespace {

namespace ump = sdk::admob::ump;

// Counts Init calls and does nothing else. It reports enough memory and no purchases, so neither
// answer gives a reason to hold adverts back.
class CountingHost : public ads::AdsHost {
 public:
  int inits = 0;
  void Init() override { ++inits; }
  bool HaveMemory() const override { return true; }
  void LoadAd() override {}
  void ShowBanner() override {}
  void ShowAppOpenAd() override {}
  bool NoAdsPurchased() const override { return false; }
  bool NoCPPurchased() const override { return false; }
  void HideNetworkBanners() override {}
};

class ConsentFlowTest : public ::testing::Test {
 protected:
  testing_support::GameWorld world;
  // Needs `world` declared above it: members are initialised in declaration order, and this one
  // creates an object in that world.
  CountingHost* host = world.Create("AdsManager")->AddComponent<CountingHost>();
  // Steps 1/30 s at a time, so Frames(3) asks for 0.1 s.
  void Frames(int n) { for (int i = 0; i < n; ++i) world.engine.Step(1.0 / 30); }
};

TEST_F(ConsentFlowTest, OwnDialogRecordsTheSwitchResumesTheGameAndStartsAdvertising) {
  auto* gdpr = world.Create("GDPR")->AddComponent<GDPRManager>();
  auto& consent = sdk::consent::Consent::Get();
  // Both answers run on the same manager and world, so the second round also shows that the dialog
  // can be opened again after an answer.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    gdpr->ShowGDPR();
    EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "the game waits for the answer";
    auto open = consent.openDialog();
    ASSERT_TRUE(open);
    ASSERT_EQ(open->sections.size(), 1u);
    EXPECT_EQ(open->sections[0].id, "Ads");
    EXPECT_EQ(open->sections[0].title, "Ads Personalization");
    EXPECT_EQ(open->privacyPolicies.size(), 3u);
    // The counter runs on across rounds (0 before the first, 1 before the second), so each round
    // compares with its own starting value.
    int initsBefore = host->inits;
    Frames(3);
    EXPECT_EQ(host->inits, initsBefore);
    ASSERT_TRUE(consent.SetSwitch("Ads", on));
    ASSERT_TRUE(consent.PressAccept());
    Frames(3);
    // NPA follows the switch, 1 for on and 0 for off, while GDPR becomes 1 for either answer.
    EXPECT_EQ(Keys::NPA.Get(), on ? 1 : 0);
    EXPECT_EQ(Keys::GDPR.Get(), 1);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(host->inits, initsBefore + 1);
  }
}

TEST_F(ConsentFlowTest, OutsideRegulatedRegionsTheFlowInitialisesAdMobAtOnceWithoutAForm) {
  world.Create("GDPR")->AddComponent<GDPRScript>()->TestDeviceHashedId = "00000000000000000000000000000000";
  Frames(6);
  EXPECT_EQ(ump::UmpWorld::Get().formsShown(), 0);
  EXPECT_EQ(sdk::admob::MobileAds::initializeCalls(), 1);
  EXPECT_TRUE(sdk::admob::MobileAds::initialized());
}

TEST_F(ConsentFlowTest, OnATestDeviceInTheDebugRegionTheFormDecidesWhetherAdMobStarts) {
  auto& w = ump::UmpWorld::Get();
  auto* script = world.Create("GDPR")->AddComponent<GDPRScript>();
  // Set before any frame is stepped, so the id is in place when the frames below run.
  script->TestDeviceHashedId = w.deviceHashedId;
  Frames(3);
  ASSERT_TRUE(w.formOnScreen());
  EXPECT_EQ(sdk::admob::MobileAds::initializeCalls(), 0) << "no adverts may be requested yet";
  ASSERT_TRUE(w.Answer(ump::UmpWorld::Choice::Consent));
  Frames(6);
  EXPECT_EQ(sdk::admob::MobileAds::initializeCalls(), 1);
  EXPECT_FALSE(w.formOnScreen()) << "consent obtained: the form stays away";

  // Another start with the answer reset: a form dismissed without an answer starts nothing.
  ump::ConsentInformation::Reset();
  world.Create("GDPR2")->AddComponent<GDPRScript>()->TestDeviceHashedId = w.deviceHashedId;
  Frames(3);
  ASSERT_TRUE(w.formOnScreen());
  ASSERT_TRUE(w.Answer(ump::UmpWorld::Choice::Dismiss));
  Frames(3);
  EXPECT_FALSE(w.formOnScreen());
  // Both counts cover the whole test: one form answered with consent and one dismissed make two,
  // while the single initialisation still dates from the first half. ConsentInformation::Reset
  // clears neither.
  EXPECT_EQ(w.formsShown(), 2);
  EXPECT_EQ(sdk::admob::MobileAds::initializeCalls(), 1);
}

TEST_F(ConsentFlowTest, AnUpdateErrorIsLoggedAndInitialisesNothing) {
  // Placed before the component exists, so that its first update request can already meet the
  // error.
  ump::UmpWorld::Get().nextUpdateError = ump::FormError{2, "network down"};
  world.Create("GDPR")->AddComponent<GDPRScript>();
  Frames(4);
  // The message follows the log prefix directly, with no space or colon between them.
  EXPECT_TRUE(world.log().Contains("Orvel Consentnetwork down"));
  EXPECT_EQ(sdk::admob::MobileAds::initializeCalls(), 0);
}

}  // namespace
