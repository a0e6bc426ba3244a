// The character customisation shop of the main menu: choosing a character, browsing and applying hair
// colours, eye colours and outfits, buying them with coins or unlocking them through a rewarded advert,
// and the bulk unlocks of the customisation purchases.
#include <fmt/format.h>

#include "ads/AdsManager.h"
#include "menu/MainMenuUI.h"
#include "menu/MenuCommon.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/media/Renderer.h"
#include "platform/media/Texture.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"
#include "state/Scenes.h"

using menu::LogOutOfRange;
using menu::SetInteractable;
using menu::Show;
using menu::ShowButton;

namespace {

constexpr const char* kKindNames[MainMenuUI::kKinds] = {"hair", "eye", "cloth"};

// Material slots of each character's preview renderer: hair colour, eye texture, outfit texture.
constexpr int kPreviewSlots[MainMenuUI::kCharacters][MainMenuUI::kKinds] = {
    {3, 2, 0}, {1, 0, 3}, {2, 1, 3}, {3, 1, 0}, {1, 0, 3}};

// Entries of each character's shared material array.
constexpr int kHairMaterial = 0, kEyeMaterial = 1, kClothMaterial = 2;

Keys::IntKey ItemKey(int c, int kind, int n) { return Keys::MenuItem(c, kKindNames[kind], n); }

template <class T>
T* At(std::vector<T>& items, int index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<size_t>(index)];
}

}  // namespace

// ---- lookups ----------------------------------------------------------------------------------------

bool MainMenuUI::CheckCharacter(int c, const char* operation) const {
  if (c >= 0 && c < kCharacters) return true;
  LogOutOfRange(operation, "character", c);
  return false;
}

bool MainMenuUI::CheckKind(int kind, const char* operation) const {
  if (kind >= 0 && kind < kKinds) return true;
  LogOutOfRange(operation, "kind", kind);
  return false;
}

std::vector<eng::Ref<eng::GameObject>>* MainMenuUI::LockMarkers(int c, int kind) {
  std::vector<eng::Ref<eng::GameObject>>* table[kKinds][kCharacters] = {
      {&phair0, &phair1, &phair2, &phair3, &phair4},
      {&peye0, &peye1, &peye2, &peye3, &peye4},
      {&pcloth0, &pcloth1, &pcloth2, &pcloth3, &pcloth4}};
  return table[kind][c];
}

std::vector<int>* MainMenuUI::Prices(int c, int kind) {
  std::vector<int>* table[kKinds][kCharacters] = {{&phairP0, &phairP1, &phairP2, &phairP3, &phairP4},
                                                  {&peyeP0, &peyeP1, &peyeP2, &peyeP3, &peyeP4},
                                                  {&pclothP0, &pclothP1, &pclothP2, &pclothP3, &pclothP4}};
  return table[kind][c];
}

std::vector<std::shared_ptr<eng::Material>>* MainMenuUI::SharedMaterials(int c) {
  std::vector<std::shared_ptr<eng::Material>>* table[kCharacters] = {&PlayerM0, &PlayerM1, &PlayerM2, &PlayerM3,
                                                                      &PlayerM4};
  return table[c];
}

std::vector<std::shared_ptr<eng::Texture2D>>* MainMenuUI::ClothTextures(int c) {
  std::vector<std::shared_ptr<eng::Texture2D>>* table[kCharacters] = {&palyer0Cloth, &palyer1Cloth, &palyer2Cloth,
                                                                       &palyer3Cloth, &palyer4Cloth};
  return table[c];
}

int MainMenuUI::LookCount(int c, int kind) {
  switch (kind) {
    case 0: return static_cast<int>(HairColors(c).size());
    case 1: return static_cast<int>(EyeTextures(c).size());
    default: return static_cast<int>(ClothTextures(c)->size());
  }
}

int& MainMenuUI::Selected(int kind) { return kind == 0 ? selectedHair : kind == 1 ? selectedEye : selectedCloth; }

void MainMenuUI::ShowItemButtons(int kind, bool show) {
  if (auto* buy = At(pbutton, kind)) ShowButton(*buy, show);
  if (auto* watch = At(buyAdsBtn, kind)) ShowButton(*watch, show);
}

// ---- navigation -------------------------------------------------------------------------------------

void MainMenuUI::BtnCustomPlayerSelection() {
  Click();
  Show(MainMenu, false);
  Show(customPlayer, true);
}

void MainMenuUI::btnBackfromCustomplayer1() {
  Click();
  Show(MainMenu, true);
  Show(customPlayer, false);
}

void MainMenuUI::btnPlayerSelecitonFemale(int PN) {
  Click();
  Show(customPlayer, false);
  Show(customPlayerFemale, true);
  BtnChosePlayer(PN);
}

void MainMenuUI::btnPlayerSelecitonMale(int PN) {
  Click();
  Show(customPlayer, false);
  Show(customPlayerMale, true);
  BtnChosePlayer(PN);
}

void MainMenuUI::btnPlayerSelecitonPet() {
  Click();
  Show(customPlayer, false);
  Show(customPetSelection, true);
}

// These screens are the ones a level's wardrobe opens, so leaving them goes back to the level.
// These screens return to the level that handed off to them. With no level ever started (a purchase's
// hand-off on a fresh install) the gameplay scene would come up with no level in it, so the way back
// stays in the menu, at the character choice.
void MainMenuUI::LeaveCustomScreen(const eng::Ref<eng::GameObject>& screen) {
  if (Keys::CurrentLevel.Has()) {
    eng::SceneManager::LoadScene(Scenes::Gameplay);
    return;
  }
  Click();
  // Leaving takes the browsed item's buy and watch-advert buttons along, as Done does.
  for (int k = 0; k < kKinds; ++k) ShowItemButtons(k, false);
  Show(screen, false);
  Show(customPlayer, true);
}

void MainMenuUI::btnBackfromCustomplayerfemale() { LeaveCustomScreen(customPlayerFemale); }

void MainMenuUI::btnBackfromCustomplayermale() { LeaveCustomScreen(customPlayerMale); }

// ---- choosing and browsing --------------------------------------------------------------------------

void MainMenuUI::BisableBuyButton() {
  Click();
  for (int k = 0; k < kKinds; ++k) ShowItemButtons(k, false);
}

void MainMenuUI::BtnChosePlayer(int playerNo) {
  Click();
  BisableBuyButton();
  // A number outside the characters hides every model.
  if (playerNo < 0 || playerNo >= kCharacters) LogOutOfRange("BtnChosePlayer", "character", playerNo);
  for (size_t i = 0; i < PlayerAry.size(); ++i) {
    bool chosen = static_cast<int>(i) == playerNo;
    Show(PlayerAry[i], chosen);
    if (i < PlayerSelectionsubPanel.size()) Show(PlayerSelectionsubPanel[i], chosen);
  }
  currentPlayer = playerNo;
}

void MainMenuUI::PreviewItem(int c, int kind, int n) {
  auto* model = At(PlayerAry, c);
  if (!model || !*model) return;
  eng::Transform* body = (*model)->transform().GetChild(0);
  eng::Transform* mesh = body ? body->GetChild(0) : nullptr;
  eng::Renderer* renderer = mesh ? mesh->gameObject()->GetComponent<eng::Renderer>() : nullptr;
  if (!renderer) {
    eng::Debug::LogWarning(fmt::format("preview of character {}: its model has no renderer", c));
    return;
  }
  int slot = kPreviewSlots[c][kind];
  if (slot >= static_cast<int>(renderer->sharedMaterials.size())) {
    LogOutOfRange("preview", "material slot", slot);
    return;
  }
  // The renderer's own copies: the preview never touches the shared materials.
  std::shared_ptr<eng::Material> own = renderer->materials()[static_cast<size_t>(slot)];
  if (!own) return;
  if (kind == 0) own->color = HairColors(c)[static_cast<size_t>(n)];
  else if (kind == 1) own->mainTexture = EyeTextures(c)[static_cast<size_t>(n)];
  else own->mainTexture = (*ClothTextures(c))[static_cast<size_t>(n)];
}

void MainMenuUI::BrowseItem(int kind, int n) {
  Click();
  int c = currentPlayer;
  const char* operation = kind == 0 ? "btnChangeHairColorTemp" : kind == 1 ? "btnChangeEyeColorTemp"
                                                                           : "btnChangeClothColorTemp";
  if (!CheckCharacter(c, operation)) return;
  if (n < 0 || n >= LookCount(c, kind)) {
    LogOutOfRange(operation, "item", n);
    return;
  }
  PreviewItem(c, kind, n);
  if (n == 0 || ItemKey(c, kind, n).Get() != 0) {
    ShowItemButtons(kind, false);
    ApplyItem(kind, n);
    return;
  }
  ShowItemButtons(kind, true);
  Selected(kind) = n;
}

void MainMenuUI::btnChangeHairColorTemp(int color) { BrowseItem(0, color); }
void MainMenuUI::btnChangeEyeColorTemp(int eyeNo) { BrowseItem(1, eyeNo); }
void MainMenuUI::btnChangeClothColorTemp(int clothNo) { BrowseItem(2, clothNo); }

// ---- applying ---------------------------------------------------------------------------------------

void MainMenuUI::ApplyItem(int kind, int n) {
  int c = currentPlayer;
  if (!CheckCharacter(c, "apply")) return;
  if (n < 0 || n >= LookCount(c, kind)) {
    LogOutOfRange("apply", "item", n);
    return;
  }
  int entry = kind == 0 ? kHairMaterial : kind == 1 ? kEyeMaterial : kClothMaterial;
  auto* material = At(*SharedMaterials(c), entry);
  if (!material || !*material) {
    eng::Debug::LogWarning(fmt::format("apply: character {} has no shared material {}", c, entry));
    return;
  }
  auto item = static_cast<size_t>(n);
  if (kind == 0) (*material)->color = HairColors(c)[item];
  else if (kind == 1) (*material)->mainTexture = EyeTextures(c)[item];
  else (*material)->mainTexture = (*ClothTextures(c))[item];
}

void MainMenuUI::btnChangeHairColor(int color) {
  Click();
  ApplyItem(0, color);
}

void MainMenuUI::btnChangeEye(int eyeNo) {
  Click();
  ApplyItem(1, eyeNo);
}

void MainMenuUI::btnChangeCloth(int clothNo) {
  Click();
  ApplyItem(2, clothNo);
}

// ---- buying and unlocking ---------------------------------------------------------------------------

void MainMenuUI::UnlockSelected(int kind, bool payWithCoins, const char* operation) {
  int c = currentPlayer;
  if (!CheckKind(kind, operation) || !CheckCharacter(c, operation)) return;
  int n = Selected(kind);
  if (n < 1 || n >= LookCount(c, kind)) {
    LogOutOfRange(operation, "item", n);
    return;
  }
  Keys::IntKey owned = ItemKey(c, kind, n);
  // An item owned since it was browsed (bought with the other button, or unlocked in bulk by a purchase)
  // is not paid for again; the rest still runs, so its buttons go away and it is applied.
  if (payWithCoins && owned.Get() == 0) {
    int* price = At(*Prices(c, kind), n - 1);
    if (!price || *price < 0) {
      eng::Debug::LogWarning(fmt::format("{}: {} has no valid price", operation, owned.name));
      return;
    }
    int balance = Keys::Score.Get();
    if (balance < *price) return;  // not enough coins: nothing happens
    Keys::Score.Set(balance - *price);
  }
  if (auto* marker = At(*LockMarkers(c, kind), n - 1)) Show(*marker, false);
  owned.Set(1);
  if (c == 0 && kind == 0) eng::Debug::Log("working12");
  scoreUpdate();
  ApplyItem(kind, n);
  if (payWithCoins) {
    if (auto* buy = At(pbutton, kind)) ShowButton(*buy, false);
  } else {
    ShowItemButtons(kind, false);
  }
}

void MainMenuUI::BtnBuy(int BId) {
  Click();
  UnlockSelected(BId, true, "BtnBuy");
}

void MainMenuUI::ByWatch_Ads(int BId) {
  Click();
  UnlockSelected(BId, false, "ByWatch_Ads");
}

void MainMenuUI::BtnWatchAdsUnlock(int BId) {
  Click();
  if (!CheckKind(BId, "BtnWatchAdsUnlock")) return;
  AdsManager* ads = AdsManager::Instance();
  if (!ads) {
    eng::Debug::LogWarning("BtnWatchAdsUnlock: no AdsManager is loaded");
    return;
  }
  // The item is unlocked only once the rewarded advert was watched to the end.
  ads->ShowRewardedAds([self = eng::Ref<MainMenuUI>(this), BId] {
    if (self) self->ByWatch_Ads(BId);
  });
}

void MainMenuUI::UnlockPlayer() {
  for (int c = 0; c < kCharacters; ++c)
    for (int kind = 0; kind < kKinds; ++kind) {
      auto& markers = *LockMarkers(c, kind);
      for (int n = 1; n <= static_cast<int>(markers.size()); ++n)
        if (ItemKey(c, kind, n).IsSet()) Show(markers[static_cast<size_t>(n - 1)], false);
    }
}

void MainMenuUI::OpenAllCustom(int firstCharacter, int lastCharacter) {
  for (int c = firstCharacter; c <= lastCharacter; ++c)
    for (int kind = 0; kind < kKinds; ++kind)
      for (int n = 1; n <= kBulkUnlockItems; ++n) ItemKey(c, kind, n).Set(1);
}

void MainMenuUI::BtnOpenAllFemaleCustomSetting() {
  Click();
  OpenAllCustom(0, kFemaleCharacters - 1);
  SetInteractable(unlockfemale, false);
  UnlockPlayer();
}

void MainMenuUI::BtnOpenAllMaleCustomSetting() {
  Click();
  OpenAllCustom(kFemaleCharacters, kCharacters - 1);
  SetInteractable(unlockmale, false);
  UnlockPlayer();
}

void MainMenuUI::BtnOpenAllCustomSetting() {
  Click();
  OpenAllCustom(0, kCharacters - 1);
  SetInteractable(UnlockAllCus1, false);
  SetInteractable(unlockfemale, false);
  SetInteractable(unlockmale, false);
  Show(UnlockAllCus2, false);
  UnlockPlayer();
}
