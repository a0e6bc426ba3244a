/*
 * Plays both sides of the consent service: the tests show dialogs as a game does, then flip
 * switches, press accept or open links as the person does. Accepting closes the dialog and stores
 * its answers at once, while the operation returned by ShowDialog and the close callback finish in
 * a following frame, so checks are placed on both sides of Frame(). A dialog shown while another
 * is open waits for that one to be accepted.
 */
#include "platform/device/Device.h"
#include "platform/engine/Async.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/store/Store.h"
#include "tests/sdk/SdkTest.h"

using sdk::consent::Consent;
using sdk::consent::ConsentDialog;
using sdk::consent::ConsentState;

namespace {

// Section 0 has no switch and section 1 has the switch "Ads", on by default; the tests rely on
// these positions and on the three links having indexes 0 to 2.
ConsentDialog AdsDialog() {
  return ConsentDialog()
      .AddSection("Privacy", "Intro")
      .AddSectionWithToggle("Ads", "Ads Personalization", "When enabled...", true)
      .AddPrivacyPolicies({"https://network.test/privacy", "https://maker.test/p1", "https://maker.test/p2"});
}

// Waits for the dialog in a routine, as a game component does.
struct Waiter : eng::Component {
  // Must be set before the routine starts, because Wait awaits whatever it holds at that moment.
  std::shared_ptr<eng::AsyncOperation> op;
  bool resumed = false;
  eng::Routine Wait() {
    co_await eng::Await(op);
    resumed = true;
  }
};

class ConsentTest : public sdk_test::SdkTest {
 protected:
  Consent& consent = Consent::Get();
};

TEST_F(ConsentTest, ClosingRecordsTheSwitchesAndCompletesOnTheNextFrame) {
  int closed = 0;
  auto* waiter = world.Create("Waiter")->AddComponent<Waiter>();
  waiter->op = consent.ShowDialog(AdsDialog(), [&] { ++closed; });
  waiter->StartCoroutine(waiter->Wait());
  EXPECT_EQ(consent.GetConsentState("Ads"), ConsentState::Unknown);

  auto open = consent.openDialog();
  ASSERT_TRUE(open);
  ASSERT_EQ(open->sections.size(), 2u);
  EXPECT_FALSE(open->sections[0].hasSwitch);
  EXPECT_EQ(open->sections[1].title, "Ads Personalization");
  // There is one entry per section, so a section without a switch still takes a place and reads
  // false; index 1 is therefore "Ads".
  EXPECT_EQ(open->switchOn, (std::vector<bool>{false, true}));
  EXPECT_EQ(open->privacyPolicies.size(), 3u);

  world.Run(1);
  EXPECT_FALSE(waiter->resumed) << "the dialog waits for the person";
  ASSERT_TRUE(consent.SetSwitch("Ads", false));
  ASSERT_TRUE(consent.PressAccept());
  EXPECT_FALSE(consent.IsDialogVisible());
  EXPECT_EQ(consent.GetConsentState("Ads"), ConsentState::No);
  // No is stored as 0, and the fallback of -1 tells that stored 0 apart from a key that was never
  // written.
  EXPECT_EQ(world.store().GetInt("sdk.consent.Ads", -1), 0);
  EXPECT_FALSE(waiter->op->isDone());
  Frame();
  EXPECT_TRUE(waiter->op->isDone());
  EXPECT_EQ(closed, 1);
  // The operation is done after the first frame, but the routine awaiting it is given one more
  // frame to resume.
  Frame();
  EXPECT_TRUE(waiter->resumed);
}

TEST_F(ConsentTest, ShownAgainTheDialogStartsFromTheStoredAnswer) {
  consent.ShowDialog(AdsDialog());
  consent.PressAccept();  // default on
  EXPECT_EQ(consent.GetConsentState("Ads"), ConsentState::Yes);
  consent.ShowDialog(AdsDialog());
  consent.SetSwitch("Ads", false);
  consent.PressAccept();
  consent.ShowDialog(AdsDialog());
  // The dialog asks for a default of on, so false can come only from the stored No.
  EXPECT_EQ(consent.openDialog()->switchOn[1], false);
}

TEST_F(ConsentTest, DialogsShownTogetherOpenOneAfterTheOther) {
  auto first = consent.ShowDialog(ConsentDialog().AddSectionWithToggle("A", "A", "", true));
  auto second = consent.ShowDialog(ConsentDialog().AddSectionWithToggle("B", "B", "", false));
  EXPECT_EQ(consent.openDialog()->sections[0].id, "A");
  consent.PressAccept();
  // Accepting A brings up B straight away, with no frame in between.
  EXPECT_EQ(consent.openDialog()->sections[0].id, "B");
  consent.PressAccept();
  Frame();
  EXPECT_TRUE(first->isDone());
  EXPECT_TRUE(second->isDone());
  EXPECT_EQ(consent.GetConsentState("A"), ConsentState::Yes);
  EXPECT_EQ(consent.GetConsentState("B"), ConsentState::No);
}

TEST_F(ConsentTest, LinksOpenThroughTheDeviceAndBadWorldActionsAreRefused) {
  std::string error;
  EXPECT_FALSE(consent.PressAccept(&error));
  EXPECT_FALSE(consent.SetSwitch("Ads", true, &error));
  EXPECT_FALSE(consent.OpenLink(0, &error));
  EXPECT_EQ(error, "no consent dialog is open");

  consent.ShowDialog(AdsDialog());
  ASSERT_TRUE(consent.OpenLink(1));
  EXPECT_EQ(eng::Device::Of(engine).openedUrls(), (std::vector<std::string>{"https://maker.test/p1"}));
  // With three links the valid indexes are 0 to 2, so 3 and -1 lie just outside either end.
  EXPECT_FALSE(consent.OpenLink(3, &error));
  EXPECT_FALSE(consent.OpenLink(-1, &error));
  EXPECT_FALSE(consent.SetSwitch("ads", true, &error)) << "ids are exact";
  EXPECT_FALSE(consent.SetSwitch("", true, &error)) << "a section without a switch cannot be set";
  EXPECT_TRUE(consent.IsDialogVisible());
  EXPECT_EQ(consent.openDialog()->switchOn[1], true);
}

}  // namespace
