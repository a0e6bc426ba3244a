// The in-level wardrobe: LevelHandeler's browse / buy / apply operations and the small wardrobe
// components. Looks are textures swapped on shared materials (slot 0 outfit, 1 eyes, 2 hair).
#include "level/Wardrobe.h"

#include <fmt/format.h>

#include "level/Companions.h"
#include "level/LevelCommon.h"
#include "level/LevelHandeler.h"
#include "level/TaskHandeler.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/media/Animator.h"
#include "platform/media/Renderer.h"
#include "platform/ui/Ui.h"
#include "state/GameData.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace {

// A tab number is stored in panelno and also indexes the kinds array in buyCloth, so the two
// orders must agree. The slots happen to have the same values but index the material arrays
// PlayerM and PlayerMCopy.
constexpr int kOutfitTab = 0, kEyeTab = 1, kHairTab = 2;
constexpr int kOutfitSlot = 0, kEyeSlot = 1, kHairSlot = 2;
// Outfits 0 to 5 each wear one of the three shoe pairs.
constexpr int kOutfitsWithShoes = 6;
constexpr int kCutSceneOutfit = Keys::SelectedShoesCutScene;

void ShowButton(const eng::Ref<eng::Button>& button, bool show) {
  if (button) button->gameObject()->SetActive(show);
}

void ShowImage(const eng::Ref<eng::Image>& image, bool show) {
  if (image) image->gameObject()->SetActive(show);
}

// The locked marks of an item button are its second and third children.
void HideLockMarks(const eng::Ref<eng::Button>& button) {
  if (!button) return;
  for (int child : {1, 2})
    if (eng::Transform* mark = button->transform().GetChild(child)) mark->gameObject()->SetActive(false);
}

// Puts `texture` on slot `slot` of a material array; a missing slot is logged and skipped.
void PutTexture(std::vector<std::shared_ptr<eng::Material>>& materials, int slot,
                const std::shared_ptr<eng::Texture2D>& texture, const char* what) {
  // Two checks for two cases: a null pointer means the slot does not exist, a null material means
  // the slot exists but is empty.
  auto* material = level::Entry(materials, slot, what);
  if (material && *material) (*material)->mainTexture = texture;
}

}  // namespace

namespace level {

// Two neighbouring outfits share a pair: 0 and 1 give pair 0, 2 and 3 pair 1, 4 and 5 pair 2. For
// an outfit outside 0 to 5 the function returns before the loop, so the pairs stay as they were.
void ShowShoesOfOutfit(std::vector<eng::Ref<eng::GameObject>>& pairs, int outfit) {
  if (outfit < 0 || outfit >= kOutfitsWithShoes) return;
  int pair = outfit / 2;
  for (size_t j = 0; j < pairs.size(); ++j) SetActive(pairs[j], static_cast<int>(j) == pair);
}

// spawnOnly skips just the animator part; the dress is placed either way if both it and its spawn
// point exist. A player without an Animator gets one, so the controller always has somewhere to
// go.
void HandOverDress(eng::GameObject* player, const std::shared_ptr<eng::AnimatorController>& controller,
                   bool spawnOnly, eng::GameObject* spawnPoint, eng::GameObject* dress) {
  if (!spawnOnly && player) {
    auto* animator = player->GetComponent<eng::Animator>();
    if (!animator) animator = player->AddComponent<eng::Animator>();
    animator->SetRuntimeAnimatorController(controller);
  }
  if (!dress || !spawnPoint) return;
  dress->transform().SetPosition(spawnPoint->transform().position());
  dress->transform().SetParent(&spawnPoint->transform());
  // Cleared after parenting because localRotation is relative to the parent: identity now means
  // turned exactly like the spawn point.
  dress->transform().localRotation = eng::Quat::identity();
}

}  // namespace level

// One of the wardrobe's three item kinds (tabs).
struct LevelHandeler::ItemKind {
  int tab;
  std::vector<std::shared_ptr<eng::Texture2D>>& textures;
  std::vector<int>& prices;
  std::vector<eng::Ref<eng::Button>>& buttons;
  // A reference to indexCloth, indexEye or indexHair, so Browse writes the handler's own field
  // through it. That works even through a const ItemKind, since const does not reach through a
  // reference member.
  int& browsed;
  const char* key;
  int previewSlot;
};

// ---- creation -------------------------------------------------------------------------------------------

void LevelHandeler::RestoreWardrobe() {
  LoadShoes();
  // Bought items lose their locked marks, and free ones (a price below 1) never show them.
  auto restore = [](std::vector<eng::Ref<eng::Button>>& buttons, const std::vector<int>& prices, const char* kind) {
    // Marks are hidden here and never shown, so the scene has to start with them on. A price of 0
    // clears them at once; a price of 120 keeps them until the item is saved as bought. A button
    // without a price entry depends on the saved mark alone.
    for (size_t i = 0; i < buttons.size(); ++i)
      if ((i < prices.size() && prices[i] < 1) || Keys::WardrobeItem(kind, static_cast<int>(i)).IsSet())
        HideLockMarks(buttons[i]);
  };
  restore(hairButtons, HairsPrice, "hair");
  restore(clothButtons, ClothsPrice, "cloth");
  restore(eyeButtons, EyesPrice, "eye");
  CustomCoins = Keys::Score.Get();
}

// SelectedShoes holds an outfit number, not a pair number: a saved 4 shows pair 2.
void LevelHandeler::LoadShoes() { level::ShowShoesOfOutfit(Shoes, Keys::SelectedShoes.Get()); }

// ---- opening and closing --------------------------------------------------------------------------------

void LevelHandeler::SetCanvasThroughCamera(bool throughCamera) {
  if (!PlayerCustomization) return;
  if (auto* canvas = PlayerCustomization->GetComponent<eng::Canvas>())
    canvas->renderMode = throughCamera ? eng::RenderMode::ScreenSpaceCamera : eng::RenderMode::ScreenSpaceOverlay;
}

void LevelHandeler::ShowDrivingControls(bool show) {
  // Without a registered car there are no driving controls to bring back, so opening or closing
  // the wardrobe leaves these objects alone.
  if (!carsUI::Instance || !carsUI::Instance->Car) return;
  level::SetActive(DriveUI, show);
  level::SetActive(DriveCamera, show);
}

// Copies the "Score" balance into GameData, which is the purse buyCloth later reads. Opening the
// wardrobe without this step would leave the purse at its earlier value.
void LevelHandeler::Customization() {
  level::Vibrate();
  SetCanvasThroughCamera(true);
  int balance = Keys::Score.Get();
  GameData::SetCoins(balance);
  if (coinstext) coinstext->text = std::to_string(balance);
  coins = balance;
  eng::Debug::Log(fmt::format("Wardrobe opened with {} coins", coins));
}

void LevelHandeler::CustomizationPanel() {
  level::SetActive(CustomPanel, true);
  ShowDrivingControls(false);
}

// Browsing changes just the preview materials; this puts the last browsed item of each kind on the
// character's own PlayerM. pick turns an index below 1 into 0, so -1 takes the first texture while
// 3 stays 3. The shoes and the saved outfit use indexCloth as it is.
void LevelHandeler::BackCustomization() {
  SetCanvasThroughCamera(false);
  Keys::SelectedShoes.Set(indexCloth);
  auto pick = [](int index) { return index < 1 ? 0 : index; };
  if (auto* t = level::Entry(palyerCloth, pick(indexCloth), "palyerCloth"))
    PutTexture(PlayerM, kOutfitSlot, *t, "PlayerM");
  level::ShowShoesOfOutfit(Shoes, indexCloth);
  if (auto* t = level::Entry(playerEyes, pick(indexEye), "playerEyes")) PutTexture(PlayerM, kEyeSlot, *t, "PlayerM");
  if (auto* t = level::Entry(playerHairs, pick(indexHair), "playerHairs")) PutTexture(PlayerM, kHairSlot, *t, "PlayerM");
  ShowDrivingControls(true);
}

// Leaves without applying: PlayerM and the saved outfit keep their values, though the browsed
// indexes remain set.
void LevelHandeler::Backfromcustomization() {
  SetCanvasThroughCamera(false);
  ShowDrivingControls(true);
}

// Dresses the character and saves the outfit without touching indexCloth, so the browsed choice is
// not changed by a cut scene.
void LevelHandeler::changeclothcutscene() {
  if (auto* t = level::Entry(palyerCloth, kCutSceneOutfit, "palyerCloth")) PutTexture(PlayerM, kOutfitSlot, *t, "PlayerM");
  level::ShowShoesOfOutfit(Shoes, kCutSceneOutfit);
  Keys::SelectedShoes.Set(kCutSceneOutfit);
}

// ---- browsing and buying --------------------------------------------------------------------------------

void LevelHandeler::ChangePlayerCloth(int index) {
  Browse({kOutfitTab, palyerCloth, ClothsPrice, clothButtons, indexCloth, "cloth", kOutfitSlot}, index);
}

void LevelHandeler::changeEyes(int index) {
  Browse({kEyeTab, playerEyes, EyesPrice, eyeButtons, indexEye, "eye", kEyeSlot}, index);
}

void LevelHandeler::changeHairs(int index) {
  Browse({kHairTab, playerHairs, HairsPrice, hairButtons, indexHair, "hair", kHairSlot}, index);
}

// Checks the index before storing anything, so a bad one leaves the earlier choice in place.
// panelno and the browsed index are then the only record of the choice, and buyCloth works from
// them.
void LevelHandeler::Browse(const ItemKind& kind, int index) {
  // An item needs both a texture and a price; without them nothing is browsed.
  if (!level::Entry(kind.textures, index, kind.key) || !level::Entry(kind.prices, index, kind.key)) return;
  panelno = kind.tab;
  kind.browsed = index;
  PutTexture(PlayerMCopy, kind.previewSlot, kind.textures[index], "PlayerMCopy");
  // Outfits from 6 upwards have no pair of their own, so the preview keeps the shoes it was
  // showing.
  if (kind.tab == kOutfitTab && index >= 0 && index < kOutfitsWithShoes) {
    if (auto* pair = level::Entry(Shoes, index / 2, "Shoes")) level::SetActive(*pair, true);
    level::ShowShoesOfOutfit(CustomShoes, index);
    if (index <= 1) eng::Debug::Log(fmt::format("Outfit {} wears the first shoes", index));
  }
  // A price of 0 or a saved purchase offers the select button; a price of 120 on an unbought item
  // shows the price and the buy button instead.
  int price = kind.prices[index];
  if (price < 1 || Keys::WardrobeItem(kind.key, index).IsSet()) {
    ShowImage(priceImage, false);
    ShowButton(selectButton, true);
    ShowButton(buyButton, false);
  } else {
    ShowImage(priceImage, true);
    if (priceText) priceText->text = std::to_string(price);
    ShowButton(selectButton, false);
    ShowButton(buyButton, true);
  }
  eng::Debug::Log(fmt::format("panelno: {}", panelno));
}

// Buys whatever Browse chose last, so it takes no index. It does not ask whether the item is
// already bought; it relies on Browse having hidden the buy button in that case.
void LevelHandeler::buyCloth() {
  ItemKind kinds[] = {
      {kOutfitTab, palyerCloth, ClothsPrice, clothButtons, indexCloth, "cloth", kOutfitSlot},
      {kEyeTab, playerEyes, EyesPrice, eyeButtons, indexEye, "eye", kEyeSlot},
      {kHairTab, playerHairs, HairsPrice, hairButtons, indexHair, "hair", kHairSlot},
  };
  if (panelno < 0 || panelno > kHairTab) return;
  const ItemKind& kind = kinds[panelno];
  int index = kind.browsed;
  int* price = level::Entry(kind.prices, index, kind.key);
  if (!price) return;
  // Spend from the stored balance: coins earned while the panel is open (the wardrobe's own task start pays
  // 50) would be lost if an older purse were written back to "Score".
  coins = GameData::Coins();
  if (coinstext) coinstext->text = std::to_string(coins);  // the label follows the purse it is checked against
  // The exact price is enough: with a purse of 100 and a price of 100 the item is bought and 0
  // remains. An empty purse is refused whatever the price. Nothing is deducted or saved on the
  // refused path.
  if (coins >= *price && coins >= 1) {
    ShowImage(priceImage, false);
    ShowButton(selectButton, true);
    ShowButton(buyButton, false);
    if (auto* button = level::Entry(kind.buttons, index, kind.key)) HideLockMarks(*button);
    coins -= *price;
    if (coinstext) coinstext->text = std::to_string(coins);
    if (GameplayCoins) GameplayCoins->text = std::to_string(coins);
    GameData::SetCoins(coins);
    Keys::WardrobeItem(kind.key, index).Set(1);
  } else {
    level::SetActive(LowCoin, true);
  }
}

// ---- to the main menu's customisation ---------------------------------------------------------------------

void LevelHandeler::BtnClothChange() {
  level::Vibrate();
  for (auto& root : AllLevels) {
    if (!root || !root->activeInHierarchy()) continue;
    auto* tasks = root->GetComponent<TaskHandeler>();
    if (!tasks) {
      eng::Debug::LogError("BtnClothChange: level root " + root->path() + " has no TaskHandeler");
      continue;
    }
    // Players 3 to 6 are folded onto 1 to 4, so 5 is stored as 3, while 2 or 7 is stored
    // unchanged. The value is saved before the scene load so that the menu can read it.
    int p = tasks->selectedPlayer;
    Keys::ClothChange.Set(p >= 3 && p <= 6 ? p - 2 : p);
    eng::SceneManager::LoadScene(Scenes::MainMenu);
  }
}

// ---- wardrobe components ----------------------------------------------------------------------------------

void CustomizationInGame::OnEnable() {
  // Gives the preview the character's present textures on each opening, so items tried on earlier
  // but not applied do not linger. A pair with either material missing is skipped.
  auto copy = [](const std::shared_ptr<eng::Material>& from, const std::shared_ptr<eng::Material>& to) {
    if (from && to) to->mainTexture = from->mainTexture;
  };
  copy(eyesMaterial, eyesMaterial1);
  copy(hairsMaterial, hairsMaterial1);
  copy(clothsMaterial, clothsMaterial1);
  eng::Debug::Log("Wardrobe preview copied from the character");
}

void CustomizationInGame::openPanel(int index) {
  // Checked before the loop, so a bad index leaves the open panel open instead of closing them
  // all.
  if (!level::Entry(smallPanels, index, "smallPanels")) return;
  for (auto& panel : smallPanels) level::SetActive(panel, false);
  level::SetActive(smallPanels[index], true);
}

void CutsceneShoes::Awake() { level::ShowShoesOfOutfit(ShoesCutscenes, Keys::SelectedShoes.Get()); }

void changeDressScript::Start() { StartCoroutine(HandOver()); }

eng::Routine changeDressScript::HandOver() {
  co_await eng::WaitSeconds(delay);
  // The references are read after the wait, so the hand-over works with what they point to at that
  // moment, not at Start.
  level::HandOverDress(player.get(), controllerWithdress, spawnOnly, dressSpawnpoint.get(), dress.get());
}

void changeAnimationController::Start() {
  // Replaces whatever the scene put in anim with the Animator on this object. If there is none,
  // Swap does nothing after its wait.
  anim = GetComponent<eng::Animator>();
  StartCoroutine(Swap());
}

eng::Routine changeAnimationController::Swap() {
  co_await eng::WaitSeconds(delay);
  if (anim) anim->SetRuntimeAnimatorController(newController);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(CustomizationInGame) {
  using W = CustomizationInGame;
  r.Component<W>("CustomizationInGame")
      IO_FIELDS(W, smallPanels, eyesMaterial, hairsMaterial, clothsMaterial, eyesMaterial1, hairsMaterial1,
                   clothsMaterial1)
      IO_OPS(W, openPanel);
}

IO_REGISTER(CutsceneShoes) {
  r.Component<CutsceneShoes>("CutsceneShoes") IO_FIELDS(CutsceneShoes, ShoesCutscenes);
}

IO_REGISTER(changeDressScript) {
  r.Component<changeDressScript>("changeDressScript")
      IO_FIELDS(changeDressScript, delay, player, controllerWithdress, spawnOnly, dressSpawnpoint, dress);
}

IO_REGISTER(changeAnimationController) {
  r.Component<changeAnimationController>("changeAnimationController")
      IO_FIELDS(changeAnimationController, delay, newController, anim);
}
