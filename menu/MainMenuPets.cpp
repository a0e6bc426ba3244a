// The pet shop of the main menu: showing, buying and choosing one of three pets, and their colour
// variants.
#include <fmt/format.h>

#include "menu/MainMenuUI.h"
#include "menu/MenuCommon.h"
#include "platform/engine/Log.h"
#include "platform/media/Renderer.h"
#include "platform/media/Texture.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"

using menu::LogOutOfRange;
using menu::SetInteractable;
using menu::Show;
using menu::ShowButton;

// Callers run this before indexing the price, label or texture tables with a pet number. A refused
// number is logged under the calling operation's name, and the caller then returns without
// changing any pet state.
bool MainMenuUI::CheckPet(int pet, const char* operation) const {
  if (pet >= 0 && pet < kPets) return true;
  LogOutOfRange(operation, "pet", pet);
  return false;
}

// Every model is compared with the number, so exactly one stays visible, or none when the number
// matches no entry.
void MainMenuUI::ShowPet(int pet) {
  for (size_t i = 0; i < PetAry.size(); ++i) Show(PetAry[i], static_cast<int>(i) == pet);
}

namespace {
// The pet number must already have passed CheckPet, since it indexes kPetPriceLabels directly.
void SetPriceLabel(const eng::Ref<eng::Button>& button, int pet) {
  if (!button) return;
  if (eng::Text* label = button->gameObject()->GetComponentInChildren<eng::Text>(true))
    label->text = MainMenuUI::kPetPriceLabels[pet];
}
}  // namespace

void MainMenuUI::btnBackfromPetSelection() {
  Click();
  Show(MainMenu, true);
  Show(customPetSelection, false);
}

void MainMenuUI::BtnClosePetPanel() {
  Click();
  Show(customPlayer, true);
  Show(customPetSelection, false);
}

void MainMenuUI::OpenPetColorPanel() {
  Click();
  Show(customPlayer, false);
  Show(PetchanegColorpanel, true);
  // The panel reopens at pet 0 whatever was browsed before. The current pet, the buy button and
  // the visible model are reset together because buyPet and selectPetColor act on currentPet, not
  // on what is shown.
  currentPet = 0;
  ShowButton(PetBuyButton, Keys::PetBuy(0).Get() == 0);
  ShowPet(0);
}

void MainMenuUI::ClosePetColorPanel() {
  Click();
  Show(customPlayer, true);
  Show(PetchanegColorpanel, false);
}

void MainMenuUI::BtnChosePet(int PetNo) {
  Click();
  if (!CheckPet(PetNo, "BtnChosePet")) return;
  currentPet = PetNo;
  ShowPet(PetNo);
  if (Keys::PetBuy(PetNo).Get() != 0) {
    ShowButton(PetBuyButton, false);
    // The stored choice is the pet's index plus one, because 0 means no companion: pet 2 is stored
    // as 3.
    Keys::SelectedPet.Set(PetNo + 1);
    return;
  }
  // Browsing a pet that is not owned leaves SelectedPet as it was; the choice changes only once
  // buyPet succeeds.
  ShowButton(PetBuyButton, true);
  SetPriceLabel(PetBuyButton, PetNo);
  if (PetNo == 0) eng::Debug::Log("hcal gya");
}

void MainMenuUI::buyPet() {
  Click();
  int p = currentPet;
  if (!CheckPet(p, "buyPet")) return;
  int balance = Keys::Score.Get();
  if (Keys::PetBuy(p).Get() != 0) {
    Keys::SelectedPet.Set(p + 1);
  } else {
    // A balance equal to the price is enough and leaves 0. With less, no coins are taken and the
    // pet stays unowned.
    if (balance >= kPetPrices[p]) {
      Keys::Score.Set(balance - kPetPrices[p]);
      Keys::PetBuy(p).Set(1);
      ShowButton(PetBuyButton, false);
      Keys::SelectedPet.Set(p + 1);
    }
    scoreUpdate();
  }
  // Pet 0's label is left as it is.
  if (p != 0) SetPriceLabel(PetBuyButton, p);
}

void MainMenuUI::selectPetColor(int colorNo) {
  Click();
  int p = currentPet;
  if (!CheckPet(p, "selectPetColor")) return;
  // The table holds pointers so that no texture list is copied; its order must follow the pet
  // numbers.
  std::vector<std::shared_ptr<eng::Texture2D>>* variants[kPets] = {&pet0texture, &pet1texture, &pet2texture};
  auto& textures = *variants[p];
  if (colorNo < 0 || static_cast<size_t>(colorNo) >= textures.size()) {
    LogOutOfRange("selectPetColor", "colour", colorNo);
    return;
  }
  if (static_cast<size_t>(p) >= PetMAry.size() || !PetMAry[static_cast<size_t>(p)]) {
    eng::Debug::LogWarning(fmt::format("selectPetColor: pet {} has no material", p));
    return;
  }
  PetMAry[static_cast<size_t>(p)]->mainTexture = textures[static_cast<size_t>(colorNo)];
}

// Takes the stored numbering, not the index that BtnChosePet takes, so with three pets 3 is valid
// here and means pet 2.
void MainMenuUI::selectPet(int petNo) {
  // 0 clears the companion; k chooses pet k - 1.
  if (petNo < 0 || petNo > kPets) {
    LogOutOfRange("selectPet", "pet choice", petNo);
    return;
  }
  Keys::SelectedPet.Set(petNo);
}

// Grants ownership only: the companion chosen before stays chosen.
void MainMenuUI::buyAllPet() {
  for (int p = 0; p < kPets; ++p) Keys::PetBuy(p).Set(1);
  SetInteractable(unlockPet, false);
}
