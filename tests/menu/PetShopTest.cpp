/*
 * Drives the pet shop of the menu scene through button presses and checks the stored entries, the
 * shared buy button and the shown models. Each test builds its own MenuWorld, stores any starting
 * balance, purchase or selection before the menu opens, then walks from the main panel to the pet
 * or colour screen. Pets count from 0, but the stored selection is the pet number plus one, so 0
 * means no pet.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "platform/media/Renderer.h"
#include "state/Keys.h"

namespace {

// Sits directly under the canvas, outside both screens that show it, so its visibility has to be
// checked apart from theirs.
constexpr const char* kBuy = "Canvas/PetBuyBtn";

void OpenPets(MenuWorld& w) {
  w.Press("Canvas/MainPanel/CustomizeBtn");
  w.Press("Canvas/CharacterSelect/PetsBtn");
}

std::string PetModel(int p) { return "Pets/Pet" + std::to_string(p); }

}  // namespace

TEST(PetShopTest, BuyingAShownPetWithExactAndShortBalances) {
  // The balances lie on a price, one below it or above it: 7500 for pet 2 at 7000 leaves 500,
  // while 6999 buys nothing and stays 6999.
  struct Case {
    int pet, score;
    bool bought;
    int scoreAfter;
    const char* label;
  } cases[] = {
      {0, 5000, true, 0, "5000"},
      {1, 9999, false, 9999, "10000"},
      {1, 10000, true, 0, "10000"},
      {2, 7500, true, 500, "7000"},
      {2, 6999, false, 6999, "7000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pet " + std::to_string(c.pet) + " with " + std::to_string(c.score));
    // The refused cases expect no owned pet and no selection, so nothing may be left over from the
    // case before.
    MenuWorld w;
    Keys::Score.Set(c.score);
    w.OpenMainMenu();
    OpenPets(w);
    w.Press("Canvas/PetScreen/Pet" + std::to_string(c.pet) + "Btn");
    for (int p = 0; p < 3; ++p) EXPECT_EQ(w.Obj(PetModel(p))->activeSelf(), p == c.pet);
    EXPECT_TRUE(w.Shown(kBuy));
    EXPECT_EQ(w.TextOf(std::string(kBuy) + "/Label"), c.label);
    EXPECT_EQ(w.log().Contains("hcal gya"), c.pet == 0);

    w.Press(kBuy);
    EXPECT_EQ(Keys::Score.Get(), c.scoreAfter);
    EXPECT_EQ(Keys::PetBuy(c.pet).Get(), c.bought ? 1 : 0);
    EXPECT_EQ(Keys::SelectedPet.Get(), c.bought ? c.pet + 1 : 0);
    EXPECT_EQ(w.Shown(kBuy), !c.bought);
    EXPECT_EQ(w.TextOf(std::string(kBuy) + "/Label"), c.label);
    EXPECT_EQ(w.TextOf("Canvas/PetScreen/Coins/Text"), std::to_string(c.scoreAfter));
  }
}

TEST(PetShopTest, ShowingAnOwnedPetSelectsItWithoutCharging) {
  MenuWorld w;
  // Enough for pet 2 at 7000, so a wrong charge would show as 13000.
  Keys::Score.Set(20000);
  Keys::PetBuy(2).Set(1);
  w.OpenMainMenu();
  OpenPets(w);
  w.Press("Canvas/PetScreen/Pet2Btn");
  EXPECT_EQ(Keys::SelectedPet.Get(), 3);
  EXPECT_FALSE(w.Shown(kBuy));
  EXPECT_EQ(Keys::Score.Get(), 20000);
  // Buying an owned pet only selects it.
  w.menu().buyPet();
  EXPECT_EQ(Keys::Score.Get(), 20000);
  EXPECT_EQ(Keys::SelectedPet.Get(), 3);
}

TEST(PetShopTest, BuyAllPetsThenShowingOneSelectsIt) {
  MenuWorld w;
  w.OpenMainMenu();
  w.menu().buyAllPet();
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Keys::PetBuy(p).Get(), 1);
  // Owning every pet selects none of them; the selection follows when one is shown.
  EXPECT_EQ(Keys::SelectedPet.Get(), 0);
  EXPECT_FALSE(w.Interactable("Canvas/PetScreen/UnlockAllPetsBtn"));
  OpenPets(w);
  w.Press("Canvas/PetScreen/Pet1Btn");
  EXPECT_FALSE(w.Shown(kBuy));
  EXPECT_EQ(Keys::SelectedPet.Get(), 2);
}

TEST(PetShopTest, NoPetClearsTheCompanionAndNavigationReturns) {
  MenuWorld w;
  Keys::SelectedPet.Set(2);
  w.OpenMainMenu();
  OpenPets(w);
  w.Press("Canvas/PetScreen/NoPetBtn");
  EXPECT_EQ(Keys::SelectedPet.Get(), 0);
  w.Press("Canvas/PetScreen/CloseBtn");
  EXPECT_TRUE(w.Shown("Canvas/CharacterSelect"));
  EXPECT_FALSE(w.Shown("Canvas/PetScreen"));
  // CloseBtn went back one step, to character selection, so the screen can be reopened from there;
  // BackBtn goes all the way to the main panel.
  w.Press("Canvas/CharacterSelect/PetsBtn");
  w.Press("Canvas/PetScreen/BackBtn");
  EXPECT_TRUE(w.Shown("Canvas/MainPanel"));
  EXPECT_FALSE(w.Shown("Canvas/PetScreen"));
}

TEST(PetShopTest, ColourScreenShowsPetZeroAndAppliesFreeVariants) {
  MenuWorld w;
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/CustomizeBtn");
  w.Press("Canvas/CharacterSelect/PetColorsBtn");
  EXPECT_TRUE(w.Shown("Canvas/PetColorScreen"));
  EXPECT_FALSE(w.Shown("Canvas/CharacterSelect"));
  EXPECT_EQ(w.menu().currentPet, 0);
  EXPECT_TRUE(w.Shown(kBuy));  // pet 0 is not owned
  EXPECT_TRUE(w.Obj(PetModel(0))->activeSelf());

  w.Press("Canvas/PetColorScreen/Pet2Btn");
  w.Press("Canvas/PetColorScreen/Color1Btn");
  // The colour goes to the pet shown last; pet 0, shown on entry, keeps its first texture.
  EXPECT_EQ(w.menu().PetMAry[2]->mainTexture, w.menu().pet2texture[1]);
  EXPECT_EQ(w.menu().PetMAry[0]->mainTexture, w.menu().pet0texture[0]);
  EXPECT_EQ(Keys::PetBuy(2).Get(), 0);  // colours are free and not stored

  w.Press("Canvas/PetColorScreen/BackBtn");
  EXPECT_TRUE(w.Shown("Canvas/CharacterSelect"));
  EXPECT_FALSE(w.Shown(kBuy));
}
