/*
 * Drives the menu's shop through button presses and direct calls, then checks the saved ownership
 * flags, the score, the lock objects, the buy and watch buttons and the materials of the models. A
 * typical test builds a MenuWorld, writes the keys its case needs, opens the menu, picks a
 * character, browses an item and then buys it or watches an advert. Keys that the start-up should
 * see are written between building the world and opening the menu. The path helpers turn
 * character, kind and item numbers into scene paths, so they have to follow any change in the
 * scene's object names.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "tests/support/Adverts.h"
#include "platform/media/Renderer.h"
#include "platform/media/Texture.h"
#include "state/Keys.h"

namespace {

// Both tables are indexed by the same kind number, 0 hair, 1 eyes, 2 outfit, so their order must
// match. This one is spelled for scene objects, the next for saved keys.
const char* kKinds[] = {"Hair", "Eye", "Cloth"};
const char* kKeyKinds[] = {"hair", "eye", "cloth"};

std::string Screen(int c) { return c < 3 ? "Canvas/FemaleScreen" : "Canvas/MaleScreen"; }
// For example, ItemPath(4, 1, 5) gives "Canvas/MaleScreen/Picker4/Eye/Item5". Tests append "/Lock"
// to reach the lock object under the item.
std::string ItemPath(int c, int kind, int n) {
  return Screen(c) + "/Picker" + std::to_string(c) + "/" + kKinds[kind] + "/Item" + std::to_string(n);
}
// The path holds no character number because all characters share these buttons. Which item a
// press buys therefore depends on what the menu remembers as browsed.
std::string BuyPath(int kind) { return std::string("Canvas/ItemButtons/Buy") + kKinds[kind] + "Btn"; }
std::string WatchPath(int kind) { return std::string("Canvas/ItemButtons/Watch") + kKinds[kind] + "Btn"; }

// Main menu -> character choice -> the character's screen.
void OpenCharacter(MenuWorld& w, int c) {
  w.Press("Canvas/MainPanel/CustomizeBtn");
  // Male buttons keep the overall character number instead of starting again at 0: character 3 is
  // "Male3Btn".
  w.Press(std::string("Canvas/CharacterSelect/") + (c < 3 ? "Female" : "Male") + std::to_string(c) + "Btn");
}

// The entry is the kind number, which is not the slot on the model's renderer: character 2 has its
// hair at entry 0 here but in slot 2 there. Neither index is checked, so c must be 0 to 4.
std::shared_ptr<eng::Material> Shared(MenuWorld& w, int c, int entry) {
  std::vector<std::shared_ptr<eng::Material>>* m[] = {&w.menu().PlayerM0, &w.menu().PlayerM1, &w.menu().PlayerM2,
                                                      &w.menu().PlayerM3, &w.menu().PlayerM4};
  return (*m[c])[static_cast<size_t>(entry)];
}

eng::Renderer* Preview(MenuWorld& w, int c) {
  return w.Obj("Characters/Player" + std::to_string(c) + "/Body/Mesh")->GetComponent<eng::Renderer>();
}

// What applying item n of `kind` to character c puts into its shared material.
bool Applied(MenuWorld& w, int c, int kind, int n) {
  auto& ui = w.menu();
  auto material = Shared(w, c, kind);
  auto at = static_cast<size_t>(n);
  // Hair is told apart by colour, eyes and outfits by texture. Characters 0 to 2 share one table
  // of hair colours and one of eyes, and characters 3 and 4 share another pair.
  if (kind == 0) return material->color == (c < 3 ? ui.femaleColor : ui.maleColor)[at];
  if (kind == 1) return material->mainTexture == (c < 3 ? ui.player0Eyes : ui.player3Eyes)[at];
  // Outfits differ per character, so each has its own list, where hair and eyes need only one per
  // screen.
  std::vector<std::shared_ptr<eng::Texture2D>>* cloth[] = {&ui.palyer0Cloth, &ui.palyer1Cloth, &ui.palyer2Cloth,
                                                           &ui.palyer3Cloth, &ui.palyer4Cloth};
  return material->mainTexture == (*cloth[c])[at];
}

}  // namespace

TEST(ShopTest, ChoosingACharacterShowsOnlyItsModelAndPicker) {
  MenuWorld w;
  w.OpenMainMenu();
  OpenCharacter(w, 3);
  EXPECT_TRUE(w.Shown("Canvas/MaleScreen"));
  EXPECT_FALSE(w.Shown("Canvas/CharacterSelect"));
  // Checks all five characters, so a model or picker left on from another character fails as well
  // as a missing one.
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(w.Obj("Characters/Player" + std::to_string(p))->activeSelf(), p == 3);
    std::string picker = Screen(p) + "/Picker" + std::to_string(p);
    EXPECT_EQ(w.Obj(picker)->activeSelf(), p == 3);
  }
  EXPECT_EQ(w.menu().currentPlayer, 3);
}

TEST(ShopTest, BuyingWithExactAndShortBalances) {
  struct Case {
    int c, kind, n, score;
    bool bought;
    int scoreAfter;
  } cases[] = {
      {2, 0, 3, 800, true, 300},   // hair colour 3 priced 500
      {0, 2, 2, 700, true, 400},   // outfit 2 priced 300, taken once
      {4, 1, 5, 1000, true, 0},    // exact balance
      {1, 0, 1, 199, false, 199},  // one coin short of 200
      {3, 2, 5, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("character " + std::to_string(c.c) + " " + kKeyKinds[c.kind] + " " + std::to_string(c.n));
    MenuWorld w;
    Keys::Score.Set(c.score);
    w.OpenMainMenu();
    OpenCharacter(w, c.c);
    // Copies the material by value. Keeping only the pointer would compare the material with
    // itself below and never see a change.
    auto sharedBefore = *Shared(w, c.c, c.kind);
    w.Press(ItemPath(c.c, c.kind, c.n));
    // Browsing an item not owned previews it on the model's own material copy and offers it.
    EXPECT_TRUE(w.Shown(BuyPath(c.kind)));
    EXPECT_TRUE(w.Shown(WatchPath(c.kind)));
    // Has to be false here, or the check after the purchase would prove nothing about what the
    // purchase applied.
    EXPECT_FALSE(Applied(w, c.c, c.kind, c.n));
    EXPECT_EQ(Shared(w, c.c, c.kind)->color, sharedBefore.color);
    EXPECT_EQ(Shared(w, c.c, c.kind)->mainTexture, sharedBefore.mainTexture);

    w.Press(BuyPath(c.kind));
    Keys::IntKey owned = Keys::MenuItem(c.c, kKeyKinds[c.kind], c.n);
    EXPECT_EQ(owned.Get(), c.bought ? 1 : 0);
    EXPECT_EQ(Keys::Score.Get(), c.scoreAfter);
    // The lock goes as part of the purchase itself; the menu is not restarted in between.
    EXPECT_EQ(w.Obj(ItemPath(c.c, c.kind, c.n) + "/Lock")->activeSelf(), !c.bought);
    EXPECT_EQ(Applied(w, c.c, c.kind, c.n), c.bought);
    EXPECT_EQ(w.Shown(BuyPath(c.kind)), !c.bought);
    EXPECT_EQ(w.TextOf("Canvas/ItemButtons/Coins/Text"), std::to_string(c.scoreAfter));
    // No row here is a successful hair purchase for character 0, so this table only proves that
    // the line stays away. The diagnostic test further down proves that it appears.
    EXPECT_EQ(w.log().Contains("working12"), c.bought && c.c == 0 && c.kind == 0);

    // A second press of the hidden button is impossible; a direct call does not charge again.
    w.menu().BtnBuy(c.kind);
    // In the refused rows this also shows that a repeated refusal leaves the balance alone.
    EXPECT_EQ(Keys::Score.Get(), c.scoreAfter);
  }
}

TEST(ShopTest, AnItemOwnedSinceItWasBrowsedIsNotPaidForAgainAndItsButtonsGo) {
  // Character 1, outfit 3 (price 500), browsed while not owned; then it becomes owned another way before
  // the remaining button is pressed.
  struct Case {
    const char* what;
    std::function<void(MenuWorld&)> ownIt;
    int pressKind;  // the button pressed afterwards: 0 buy, 1 watch advert
    // The first row pays once, 1000 - 500 = 500, and the advert button must leave that alone. The
    // bulk unlock in the second row takes no score, so 1000 stays even after the buy button is
    // pressed.
    int scoreAfter;
  } cases[] = {
      {"bought, then the watch button", [](MenuWorld& w) { w.Press(BuyPath(2)); }, 1, 500},
      {"unlocked in bulk, then buy", [](MenuWorld& w) { w.menu().BtnOpenAllFemaleCustomSetting(); }, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorld w;
    testing_support::AddSimulatedAdMob(w.ads()->gameObject());
    // Has a rewarded advert ready, so the watch row does not pass merely because there was nothing
    // to show.
    testing_support::LoadRewarded();
    Keys::Score.Set(1000);
    w.OpenMainMenu();
    OpenCharacter(w, 1);
    w.Press(ItemPath(1, 2, 3));
    c.ownIt(w);
    ASSERT_EQ(Keys::MenuCloth(1, 3).Get(), 1);
    std::string button = c.pressKind == 0 ? BuyPath(2) : WatchPath(2);
    // Becoming owned does not by itself remove the remaining button. If it were already hidden,
    // the press below would test nothing.
    ASSERT_TRUE(w.Shown(button));
    w.Press(button);
    w.Wait(1.5);
    EXPECT_EQ(Keys::Score.Get(), c.scoreAfter);
    EXPECT_FALSE(w.Shown(button));
    EXPECT_TRUE(Applied(w, 1, 2, 3));
    EXPECT_FALSE(w.Obj(ItemPath(1, 2, 3) + "/Lock")->activeSelf());
  }
}

TEST(ShopTest, HairOfCharacterZeroLogsItsDiagnostic) {
  MenuWorld w;
  Keys::Score.Set(5000);
  w.OpenMainMenu();
  OpenCharacter(w, 0);
  w.Press(ItemPath(0, 0, 4));
  w.Press(BuyPath(0));
  EXPECT_TRUE(w.log().Contains("working12"));
  EXPECT_EQ(Keys::MenuHair(0, 4).Get(), 1);
}

TEST(ShopTest, PreviewChangesTheModelsOwnCopyInItsSlot) {
  // Character 2: hair in slot 2, eyes in slot 1, outfit in slot 3.
  MenuWorld w;
  w.OpenMainMenu();
  OpenCharacter(w, 2);
  w.Press(ItemPath(2, 0, 4));
  w.Press(ItemPath(2, 2, 5));
  // Both previews are read together: hair 4 must still be there after outfit 5 was previewed,
  // since each kind replaces only its own slot.
  eng::Renderer* r = Preview(w, 2);
  auto own = r->materials();
  EXPECT_EQ(own[2]->color, w.menu().femaleColor[4]);
  EXPECT_EQ(own[3]->mainTexture, w.menu().palyer2Cloth[5]);
  // The preview must sit on a different material object. The shared one still holds hair colour 0,
  // as nothing has been bought.
  EXPECT_NE(own[2], Shared(w, 2, 0));
  EXPECT_EQ(Shared(w, 2, 0)->color, w.menu().femaleColor[0]);
}

TEST(ShopTest, BrowsingTheFreeOrAnOwnedItemAppliesItAndHidesTheButtons) {
  MenuWorld w;
  Keys::MenuEye(3, 2).Set(1);
  Keys::MenuHair(3, 0).Set(0);  // item 0 is free whatever its entry says
  w.OpenMainMenu();
  OpenCharacter(w, 3);
  // Browses an item that is not owned first, so that the buttons are up and the owned item has
  // something to hide.
  w.Press(ItemPath(3, 1, 4));
  EXPECT_TRUE(w.Shown(BuyPath(1)));
  w.Press(ItemPath(3, 1, 2));
  EXPECT_FALSE(w.Shown(BuyPath(1)));
  EXPECT_FALSE(w.Shown(WatchPath(1)));
  EXPECT_TRUE(Applied(w, 3, 1, 2));
  w.Press(ItemPath(3, 0, 0));
  EXPECT_TRUE(Applied(w, 3, 0, 0));
  EXPECT_FALSE(w.Shown(BuyPath(0)));
}

TEST(ShopTest, ChangingCharacterHidesTheOfferUntilItsOwnItemIsBrowsed) {
  MenuWorld w;
  Keys::Score.Set(5000);
  w.OpenMainMenu();
  OpenCharacter(w, 0);
  w.Press(ItemPath(0, 0, 3));
  EXPECT_TRUE(w.Shown(BuyPath(0)));
  // Switches character by a direct call, without going back through the selection panel, while the
  // offer for character 0 is still showing.
  w.menu().btnPlayerSelecitonMale(3);
  EXPECT_FALSE(w.Shown(BuyPath(0)));
  EXPECT_EQ(w.TryPress(BuyPath(0)).reason, "object inactive");
  w.Press(ItemPath(3, 0, 1));
  w.Press(BuyPath(0));
  EXPECT_EQ(Keys::MenuHair(3, 1).Get(), 1);
  EXPECT_EQ(Keys::MenuHair(0, 3).Get(), 0);
  // Hair 1 costs 200, so 5000 - 200 = 4800. The flags above show that the purchase went to
  // character 3 and not to the item left over from character 0.
  EXPECT_EQ(Keys::Score.Get(), 4800);
}

TEST(ShopTest, WatchAdvertUnlocksOnlyAfterACompletedRewardedAdvert) {
  struct Case {
    enum class End { Watched, ClosedEarly, FailsToShow, NoneReady } end;
    bool unlocked;
  } cases[] = {
      {Case::End::Watched, true},
      {Case::End::ClosedEarly, false},
      {Case::End::FailsToShow, false},
      {Case::End::NoneReady, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    MenuWorld w;
    auto* person = testing_support::AddSimulatedAdMob(w.ads()->gameObject());
    if (c.end != Case::End::NoneReady) testing_support::LoadRewarded();
    // The watched row leaves the simulated person's answer at its default; only an early close
    // needs another one.
    if (c.end == Case::End::ClosedEarly) person->answer = testing_support::AdvertPerson::Answer::Close;
    if (c.end == Case::End::FailsToShow) testing_support::FailNextRewardedShow();
    Keys::Score.Set(50);
    w.OpenMainMenu();
    OpenCharacter(w, 4);
    w.Press(ItemPath(4, 2, 3));
    w.Press(WatchPath(2));
    // The request is counted even in the row where no advert was loaded.
    EXPECT_EQ(w.ads()->RequestCount(AdRequestKind::Rewarded), 1);
    EXPECT_EQ(Keys::MenuCloth(4, 3).Get(), 0);  // nothing before the advert ends
    w.Wait(2.5);
    EXPECT_EQ(Keys::MenuCloth(4, 3).Get(), c.unlocked ? 1 : 0);
    EXPECT_EQ(Keys::Score.Get(), 50);
    EXPECT_EQ(Applied(w, 4, 2, 3), c.unlocked);
    EXPECT_EQ(w.Obj(ItemPath(4, 2, 3) + "/Lock")->activeSelf(), !c.unlocked);
    // When the advert brings no unlock, both buttons stay, so the person can try again or pay.
    EXPECT_EQ(w.Shown(WatchPath(2)), !c.unlocked);
    EXPECT_EQ(w.Shown(BuyPath(2)), !c.unlocked);
  }
}

TEST(ShopTest, BulkUnlocksCoverItemsOneToFourOfTheirCharacters) {
  struct Case {
    void (MainMenuUI::*op)();
    int first, last;
    std::vector<const char*> disabled;
    bool hidesAllBadge;
  } cases[] = {
      {&MainMenuUI::BtnOpenAllFemaleCustomSetting, 0, 2, {"UnlockFemaleBtn"}, false},
      {&MainMenuUI::BtnOpenAllMaleCustomSetting, 3, 4, {"UnlockMaleBtn"}, false},
      {&MainMenuUI::BtnOpenAllCustomSetting, 0, 4, {"UnlockAllBtn", "UnlockFemaleBtn", "UnlockMaleBtn"}, true},
  };
  for (const Case& c : cases) {
    // Traces as first * 10 + last, so the rows read 2, 34 and 4.
    SCOPED_TRACE(c.first * 10 + c.last);
    MenuWorld w;
    w.OpenMainMenu();
    (w.menu().*c.op)();
    for (int ch = 0; ch < 5; ++ch)
      for (int kind = 0; kind < 3; ++kind)
        for (int n = 1; n <= 5; ++n) {
          // Item 5 is never part of a bulk unlock: for the female row, character 1 gains item 4
          // but not item 5, and character 3 gains nothing.
          bool covered = ch >= c.first && ch <= c.last && n <= 4;
          EXPECT_EQ(Keys::MenuItem(ch, kKeyKinds[kind], n).Get(), covered ? 1 : 0) << ch << kind << n;
          EXPECT_EQ(w.Obj(ItemPath(ch, kind, n) + "/Lock")->activeSelf(), !covered) << ch << kind << n;
        }
    for (const char* b : {"UnlockAllBtn", "UnlockFemaleBtn", "UnlockMaleBtn"}) {
      // Compares through std::string, because == on two const char* would compare addresses.
      bool disabled = std::find_if(c.disabled.begin(), c.disabled.end(),
                                   [&](const char* d) { return std::string(d) == b; }) != c.disabled.end();
      EXPECT_EQ(w.Interactable(std::string("Canvas/CharacterSelect/") + b), !disabled) << b;
    }
    EXPECT_EQ(w.Obj("Canvas/CharacterSelect/UnlockAllBadge")->activeSelf(), !c.hidesAllBadge);
  }
}

TEST(ShopTest, CustomisationPurchaseRewritesItemsOneToFourAtEveryStart) {
  MenuWorld w;
  Keys::Customizayion.Set(1);
  // An entry explicitly set to 0 must come back as 1, since the start writes the flags again
  // whenever the purchase key is set.
  Keys::MenuHair(1, 2).Set(0);
  w.StartMenu();
  for (int ch = 0; ch < 5; ++ch)
    for (const char* kind : kKeyKinds) {
      for (int n = 1; n <= 4; ++n) EXPECT_EQ(Keys::MenuItem(ch, kind, n).Get(), 1);
      EXPECT_EQ(Keys::MenuItem(ch, kind, 5).Get(), 0);
    }
  EXPECT_TRUE(w.Obj(ItemPath(2, 0, 5) + "/Lock")->activeSelf());
  EXPECT_FALSE(w.Obj(ItemPath(2, 0, 4) + "/Lock")->activeSelf());
  EXPECT_FALSE(w.Interactable("Canvas/CharacterSelect/UnlockFemaleBtn"));
  EXPECT_FALSE(w.Interactable("Canvas/CharacterSelect/UnlockMaleBtn"));
}

TEST(ShopTest, OwnedItemsShowUnlockedAtStartOnlyForFlagsOfExactlyOne) {
  MenuWorld w;
  Keys::MenuCloth(4, 5).Set(1);
  // A flag of 2 is not ownership: the lock must stay on.
  Keys::MenuEye(0, 1).Set(2);
  w.StartMenu();
  EXPECT_FALSE(w.Obj(ItemPath(4, 2, 5) + "/Lock")->activeSelf());
  EXPECT_TRUE(w.Obj(ItemPath(0, 1, 1) + "/Lock")->activeSelf());
}

TEST(ShopTest, NumbersOutOfRangeChangeNothingAndLog) {
  struct Case {
    const char* what;
    std::function<void(MainMenuUI&)> call;
    // Item 0 can be browsed but not bought, which is why BtnBuy reports it as out of range when
    // nothing has been browsed.
    const char* logged;
  } cases[] = {
      {"kind", [](MainMenuUI& m) { m.BtnBuy(3); }, "BtnBuy: kind 3 is out of range"},
      {"watch kind", [](MainMenuUI& m) { m.ByWatch_Ads(-1); }, "ByWatch_Ads: kind -1 is out of range"},
      {"advert kind", [](MainMenuUI& m) { m.BtnWatchAdsUnlock(7); }, "BtnWatchAdsUnlock: kind 7 is out of range"},
      {"item", [](MainMenuUI& m) { m.btnChangeHairColorTemp(6); }, "item 6 is out of range"},
      {"negative item", [](MainMenuUI& m) { m.btnChangeClothColorTemp(-2); }, "item -2 is out of range"},
      {"apply", [](MainMenuUI& m) { m.btnChangeEye(40); }, "apply: item 40 is out of range"},
      {"character", [](MainMenuUI& m) { m.BtnChosePlayer(9); m.btnChangeHairColorTemp(1); m.BtnBuy(0); },
       "character 9 is out of range"},
      {"nothing browsed", [](MainMenuUI& m) { m.BtnBuy(0); }, "BtnBuy: item 0 is out of range"},
      {"pet", [](MainMenuUI& m) { m.BtnChosePet(3); }, "BtnChosePet: pet 3 is out of range"},
      {"pet colour", [](MainMenuUI& m) { m.selectPetColor(9); }, "selectPetColor: colour 9 is out of range"},
      {"pet choice", [](MainMenuUI& m) { m.selectPet(4); }, "selectPet: pet choice 4 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorld w;
    // Enough score for any item bought in these tests, so a wrongly accepted number would show as
    // a changed entry instead of being refused for its price.
    Keys::Score.Set(100000);
    w.StartMenu();
    // Taken after the start, so entries that the start itself writes do not count as changes.
    auto before = w.store().Entries();
    c.call(w.menu());
    w.engine.Step(0);
    auto after = w.store().Entries();
    // Stops here on a difference in size, because the loop below indexes both lists together.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].key, before[i].key);
      EXPECT_EQ(after[i].i, before[i].i) << after[i].key;
    }
    EXPECT_TRUE(w.log().Contains(c.logged)) << c.logged;
  }
}
