/*
 * Shows native popups and answers them by id and button index, as the person outside the game
 * would. Answer removes the popup and opens its address at once, if the button has one to open,
 * while the outcome reaches listeners in the next frame. The fixture turns outcomes of all three
 * kinds into words in one list, so a test can see both what was reported and that nothing else
 * was.
 */
#include "platform/device/Device.h"
#include "platform/sdk/popup/NativePopups.h"
#include "tests/sdk/SdkTest.h"

using sdk::popup::DialogResult;
using sdk::popup::MessageResult;
using sdk::popup::NativePopups;
using sdk::popup::PopupKind;
using sdk::popup::RateResult;

namespace {

class PopupTest : public sdk_test::SdkTest {
 protected:
  PopupTest() {
    popups.SubscribeDialogComplete([this](DialogResult r) { heard.push_back(r == DialogResult::Yes ? "yes" : "no"); });
    popups.SubscribeMessageComplete([this](MessageResult) { heard.push_back("ok"); });
    popups.SubscribeRateUsComplete([this](RateResult r) { heard.push_back(r == RateResult::Rated ? "rated" : "declined"); });
  }
  const std::vector<std::string>& opened() { return eng::Device::Of(engine).openedUrls(); }
  NativePopups& popups = NativePopups::Get();
  std::vector<std::string> heard;
};

TEST_F(PopupTest, WorldSideSeesPendingPopupsWithTheirTexts) {
  popups.ShowDialog("New Update Available", "Update?", "Update Now", "Later", "https://store/a");
  popups.ShowMessage("Uh-Oh", "No ad", "Ok");
  // Both popups are pending together, listed in the order they were shown; a second one does not
  // wait for the first to be answered.
  auto pending = popups.pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].kind, PopupKind::Dialog);
  EXPECT_EQ(pending[0].title, "New Update Available");
  EXPECT_EQ(pending[0].message, "Update?");
  EXPECT_EQ(pending[0].buttons, (std::vector<std::string>{"Update Now", "Later"}));
  EXPECT_EQ(pending[0].address, "https://store/a");
  EXPECT_EQ(pending[1].kind, PopupKind::Message);
  EXPECT_EQ(pending[1].buttons, (std::vector<std::string>{"Ok"}));
  EXPECT_NE(pending[0].id, pending[1].id);
}

// One press and its expected effects: button is an index counted from 0, and opensAddress tells
// whether the press should open a page.
struct AnswerCase {
  PopupKind kind;
  int button;
  const char* outcome;
  bool opensAddress;
};

class PopupAnswerTest : public PopupTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PopupAnswerTest, OutcomeArrivesNextFrameAndOnlyTheFirstButtonOpensTheAddress) {
  const AnswerCase& c = GetParam();
  int id = 0;
  switch (c.kind) {
    case PopupKind::Dialog: id = popups.ShowDialog("T", "M", "Yes", "No", "https://example.test/page"); break;
    case PopupKind::Message: id = popups.ShowMessage("T", "M", "Ok"); break;
    case PopupKind::RateUs: id = popups.ShowRateUs("T", "M", "Rate Now", "Later", "https://example.test/page"); break;
  }
  ASSERT_TRUE(popups.Answer(id, c.button));
  EXPECT_TRUE(popups.pending().empty());
  EXPECT_TRUE(heard.empty()) << "outcomes are reported later, not inside the press";
  // Checked before the frame, because the address opens during the press even though the outcome
  // is held back.
  EXPECT_EQ(opened().size(), c.opensAddress ? 1u : 0u);
  if (c.opensAddress) {
    EXPECT_EQ(opened()[0], "https://example.test/page");
  }
  Frame();
  EXPECT_EQ(heard, (std::vector<std::string>{c.outcome}));
  // A further frame makes sure the outcome is not reported again.
  Frame();
  EXPECT_EQ(heard.size(), 1u);
}

// A message has a single button and takes no address, so it has one case and opens nothing; the
// other kinds are tried with both buttons.
INSTANTIATE_TEST_SUITE_P(Kinds, PopupAnswerTest,
                         ::testing::Values(AnswerCase{PopupKind::Dialog, 0, "yes", true},
                                           AnswerCase{PopupKind::Dialog, 1, "no", false},
                                           AnswerCase{PopupKind::Message, 0, "ok", false},
                                           AnswerCase{PopupKind::RateUs, 0, "rated", true},
                                           AnswerCase{PopupKind::RateUs, 1, "declined", false}));

TEST_F(PopupTest, FirstButtonWithoutAddressOpensNothing) {
  int id = popups.ShowDialog("New Update Available", "M", "Update Now", "Later", "");
  // An empty address means there is nothing to open, yet the press still counts as a yes.
  ASSERT_TRUE(popups.Answer(id, 0));
  Frame();
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(heard, (std::vector<std::string>{"yes"}));
}

TEST_F(PopupTest, BadAnswersChangeNothing) {
  int dialog = popups.ShowDialog("T", "M", "Yes", "No", "https://a");
  int message = popups.ShowMessage("T", "M", "Ok");
  std::string error;
  // Uses an id that belongs to neither popup.
  EXPECT_FALSE(popups.Answer(dialog + message + 10, 0, &error));
  EXPECT_NE(error.find("no pending popup"), std::string::npos);
  // The dialog has buttons 0 and 1 and the message only 0, so each pair lies just outside the
  // range. The first pair is spelled out because the list's element type is deduced from it.
  for (auto [id, button] : {std::pair{dialog, 2}, {dialog, -1}, {message, 1}}) {
    EXPECT_FALSE(popups.Answer(id, button, &error)) << id << " button " << button;
    EXPECT_NE(error.find("has no button"), std::string::npos);
  }
  Frame();
  // Refused answers leave both popups pending, so they can still be answered properly.
  EXPECT_EQ(popups.pending().size(), 2u);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(opened().empty());
}

TEST_F(PopupTest, UnsubscribedListenerHearsNothing) {
  int calls = 0;
  int sub = popups.SubscribeMessageComplete([&](MessageResult) { ++calls; });
  popups.UnsubscribeMessageComplete(sub);
  popups.Answer(popups.ShowMessage("T", "M", "Ok"), 0);
  Frame();
  EXPECT_EQ(calls, 0);
  // The fixture's own listener still hears the message, so unsubscribing removes just the listener
  // with that id.
  EXPECT_EQ(heard, (std::vector<std::string>{"ok"}));
}

}  // namespace
