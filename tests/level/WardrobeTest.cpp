/*
 * Drives the level controller's wardrobe with hand-wired buttons, prices, materials and shoes,
 * then checks what reaches the stored keys, the labels and the character. The rig fills the
 * controller's lists while it is being built, so what a test stores in Keys before making the rig
 * is what the controller finds on creation. Browsing changes the preview and the current tab,
 * buying acts on the item browsed last, and closing puts the browsed looks on the character.
 * Smaller components are filled on inactive objects, because activation starts their work.
 */
#include <gtest/gtest.h>

#include "level/Companions.h"
#include "level/TaskHandeler.h"
#include "level/Wardrobe.h"
#include "platform/media/Animator.h"
#include "platform/media/Renderer.h"
#include "platform/ui/Ui.h"
#include "state/GameData.h"
#include "state/Keys.h"
#include "tests/level/LevelWorld.h"

namespace {

using leveltest::LevelRig;

std::vector<std::shared_ptr<eng::Texture2D>> Textures(const std::string& kind, int n) {
  std::vector<std::shared_ptr<eng::Texture2D>> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(std::make_shared<eng::Texture2D>());
    out.back()->name = kind + std::to_string(i);
  }
  return out;
}

// The wardrobe of a level controller: eight outfits, four eye and four hair colours, item buttons with
// their two locked marks, materials of the character and the preview, and three shoe pairs on each.
struct WardrobeRig {
  // Wire runs while the member rig is still under construction, so it must work through its
  // LevelRig argument and must not touch rig or l(). The lists are filled by the time this
  // constructor returns.
  explicit WardrobeRig(testing_support::GameWorld& world)
      : rig(world, 29, [this](LevelRig& r) { Wire(r); }) {}

  void Wire(LevelRig& r) {
    LevelHandeler& l = *r.level;
    l.palyerCloth = Textures("cloth", 8);
    l.playerEyes = Textures("eye", 4);
    l.playerHairs = Textures("hair", 4);
    // Prices run parallel to the texture and button lists. Anything below 1 counts as free: outfit
    // 0, eyes 0 and 3, hair 0 and 2, so being free is not tied to index 0.
    l.ClothsPrice = {0, 100, 200, 300, 400, 500, 600, 700};
    l.EyesPrice = {0, 50, 150, 0};
    l.HairsPrice = {0, 80, 0, 120};
    eng::GameObject* panel = r.Make("Wardrobe");
    // Child order matters: Locked looks at children 1 and 2, so the icon has to be made first, as
    // child 0.
    auto buttons = [&](const std::string& kind, int n, std::vector<eng::Ref<eng::Button>>& out) {
      for (int i = 0; i < n; ++i) {
        eng::GameObject* b = r.Make(kind + std::to_string(i), true, panel);
        r.Make("Icon", true, b);
        r.Make("Lock", true, b);
        r.Make("LockIcon", true, b);
        out.push_back(b->AddComponent<eng::Button>());
      }
    };
    buttons("Cloth", 8, l.clothButtons);
    buttons("Eye", 4, l.eyeButtons);
    buttons("Hair", 4, l.hairButtons);
    for (int i = 0; i < 3; ++i) {
      // Index 0 takes the outfit texture, 1 the eyes and 2 the hair. Character and preview get
      // separate materials, so a change to one can be told from a change to the other.
      l.PlayerM.push_back(std::make_shared<eng::Material>());
      l.PlayerMCopy.push_back(std::make_shared<eng::Material>());
      l.Shoes.push_back(r.Make("Shoes" + std::to_string(i)));
      l.CustomShoes.push_back(r.Make("PreviewShoes" + std::to_string(i)));
    }
    l.priceImage = r.Make("PriceTag", true, panel)->AddComponent<eng::Image>();
    l.priceText = r.Make("Price", true, panel)->AddComponent<eng::Text>();
    l.selectButton = r.Make("Select", true, panel)->AddComponent<eng::Button>();
    l.buyButton = r.Make("Buy", true, panel)->AddComponent<eng::Button>();
    l.coinstext = r.Make("WardrobeCoins", true, panel)->AddComponent<eng::Text>();
    l.GameplayCoins = r.Make("GameplayCoins", true, panel)->AddComponent<eng::Text>();
    l.CustomPanel = r.Make("CustomPanel", false);
    eng::GameObject* canvas = r.Make("WardrobeCanvas");
    canvas->AddComponent<eng::Canvas>();
    l.PlayerCustomization = canvas;
    l.DriveUI = r.Make("DriveUI");
    l.DriveCamera = r.Make("DriveCamera");
  }

  LevelHandeler& l() { return *rig.level; }
  // Both marks must show to count as locked, so a false result means at least one is hidden. The
  // index is not range-checked.
  bool Locked(std::vector<eng::Ref<eng::Button>>& buttons, int i) {
    return buttons[i]->transform().GetChild(1)->gameObject()->activeSelf() &&
           buttons[i]->transform().GetChild(2)->gameObject()->activeSelf();
  }
  std::vector<bool> ShoesShown(std::vector<eng::Ref<eng::GameObject>>& pairs) {
    return {pairs[0]->activeSelf(), pairs[1]->activeSelf(), pairs[2]->activeSelf()};
  }

  LevelRig rig;
};

class WardrobeTest : public ::testing::Test {
 protected:
  testing_support::GameWorld world;
};

// ---- buying ------------------------------------------------------------------------------------------------

struct BuyCase {
  const char* name;
  int outfitBrowsedFirst;  // -1: none
  int tab;                 // 0 outfit, 1 eyes, 2 hair
  int item;
  int purse;
  // Whether the item's key ends up set; the low-coin notice is expected exactly when this is
  // false.
  bool bought;
  int purseAfter;
  const char* key;
};

class BuyTest : public WardrobeTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyTest, ChargesThePurseOrShowsTheLowCoinNotice) {
  const BuyCase& c = GetParam();
  Keys::Score.Set(c.purse);
  WardrobeRig w(world);
  w.rig.Start();
  w.l().Customization();
  // Leaves an outfit index behind from another tab. With outfit 5 and then eyes 2 browsed, the
  // charge must be 150 for the eyes, 1000 to 850, not 500 for the outfit.
  if (c.outfitBrowsedFirst >= 0) w.l().ChangePlayerCloth(c.outfitBrowsedFirst);
  if (c.tab == 0) w.l().ChangePlayerCloth(c.item);
  if (c.tab == 1) w.l().changeEyes(c.item);
  if (c.tab == 2) w.l().changeHairs(c.item);
  w.l().buyCloth();

  auto& buttons = c.tab == 0 ? w.l().clothButtons : c.tab == 1 ? w.l().eyeButtons : w.l().hairButtons;
  EXPECT_EQ(Keys::WardrobeItem(c.key, c.item).IsSet(), c.bought);
  auto& prices = c.tab == 0 ? w.l().ClothsPrice : c.tab == 1 ? w.l().EyesPrice : w.l().HairsPrice;
  bool free = prices[static_cast<size_t>(c.item)] < 1;  // free items show no locked marks, bought or not
  // A bought item loses its marks and a refused paid item keeps them, but a free item has none
  // even when refused, as with outfit 0 and an empty purse.
  EXPECT_EQ(w.Locked(buttons, c.item), !c.bought && !free);
  EXPECT_EQ(w.l().coins, c.purseAfter);
  EXPECT_EQ(Keys::Score.Get(), c.purseAfter);
  EXPECT_EQ(w.l().LowCoin->activeSelf(), !c.bought);
  if (c.bought) {
    EXPECT_EQ(w.l().coinstext->text, std::to_string(c.purseAfter));
    EXPECT_EQ(w.l().GameplayCoins->text, std::to_string(c.purseAfter));
    EXPECT_TRUE(w.l().selectButton->gameObject()->activeSelf());
    EXPECT_FALSE(w.l().buyButton->gameObject()->activeSelf());
    EXPECT_FALSE(w.l().priceImage->gameObject()->activeSelf());
  }
}

// Purses of 100 and 99 against a price of 100 fix the boundary: equal is enough and leaves 0, one
// short changes nothing. A free item is refused with 0 coins, but with 10 it is recorded as bought
// and costs nothing. The names end up in the test names, where googletest accepts just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuyTest,
    ::testing::Values(BuyCase{"purse_equal_to_price", -1, 0, 1, 100, true, 0, "cloth"},
                      BuyCase{"purse_short_by_one", -1, 0, 1, 99, false, 99, "cloth"},
                      BuyCase{"free_item_with_empty_purse", -1, 0, 0, 0, false, 0, "cloth"},
                      BuyCase{"free_item_with_coins", -1, 1, 3, 10, true, 10, "eye"},
                      BuyCase{"eye_after_browsing_outfit_5", 5, 1, 2, 1000, true, 850, "eye"},
                      BuyCase{"hair", -1, 2, 3, 500, true, 380, "hair"}),
    [](const auto& info) { return std::string(info.param.name); });

// The level-0 wardrobe button opens the wardrobe and starts the next task (+50) in one press.
TEST_F(WardrobeTest, APurchaseSpendsFromTheStoredBalanceNotTheBalanceAtOpening) {
  Keys::Score.Set(100);
  WardrobeRig w(world);
  w.rig.Start();
  w.l().Customization();
  // Changes the stored key without telling the controller, whose own count still says 100 while
  // the store says 150.
  Keys::Score.Set(Keys::Score.Get() + 50);
  w.l().ChangePlayerCloth(1);
  w.l().buyCloth();
  // 150 less the 100 for outfit 1 leaves 50; paying from the balance at opening would have left 0
  // and lost the 50 earned in between.
  EXPECT_EQ(Keys::Score.Get(), 50);
  EXPECT_EQ(w.l().coins, 50);
  EXPECT_EQ(w.l().coinstext->text, "50");

  Keys::Score.Set(40);  // spent elsewhere since: not enough for outfit 2 any more
  w.l().ChangePlayerCloth(2);
  w.l().buyCloth();
  EXPECT_EQ(Keys::Score.Get(), 40);
  EXPECT_FALSE(Keys::WardrobeCloth(2).Has());
  EXPECT_TRUE(w.l().LowCoin->activeSelf());
  EXPECT_EQ(w.l().coinstext->text, "40");  // the label shows the purse the check used
}

TEST_F(WardrobeTest, BrowsingShowsThePriceTagOnlyForLockedItems) {
  Keys::WardrobeHair(1).Set(1);
  WardrobeRig w(world);
  w.rig.Start();
  LevelHandeler& l = w.l();
  auto tagShown = [&] { return l.priceImage->gameObject()->activeSelf(); };
  auto buyShown = [&] { return l.buyButton->gameObject()->activeSelf(); };
  auto selectShown = [&] { return l.selectButton->gameObject()->activeSelf(); };

  l.changeHairs(3);
  EXPECT_TRUE(tagShown() && buyShown() && !selectShown());
  EXPECT_EQ(l.priceText->text, "120");
  EXPECT_EQ(l.panelno, 2);
  EXPECT_EQ(l.PlayerMCopy[2]->mainTexture->name, "hair3");
  l.changeHairs(1);  // bought
  EXPECT_TRUE(!tagShown() && !buyShown() && selectShown());
  l.changeEyes(3);  // free, never bought
  EXPECT_TRUE(!tagShown() && !buyShown() && selectShown());
  EXPECT_EQ(l.PlayerMCopy[1]->mainTexture->name, "eye3");
  // Each tab keeps its own index, so browsing eyes leaves the hair at 1, the last one browsed
  // there.
  EXPECT_EQ(l.indexEye, 3);
  EXPECT_EQ(l.indexHair, 1);
}

TEST_F(WardrobeTest, ItemsWithoutEntriesAreNotBrowsed) {
  WardrobeRig w(world);
  w.rig.Start();
  // A valid browse first, so tab 1 is current. The next two calls are out of range, 12 among eight
  // outfits and -1, and must change neither the tab nor their index.
  w.l().changeEyes(2);
  w.l().ChangePlayerCloth(12);
  w.l().changeHairs(-1);
  EXPECT_EQ(w.l().panelno, 1);
  EXPECT_EQ(w.l().indexCloth, 0);
  EXPECT_EQ(w.l().indexHair, 0);
  // No such tab. The purse is filled in both the key and the controller, so lack of money can't be
  // why nothing is bought or charged.
  w.l().panelno = 7;
  Keys::Score.Set(5000);
  w.l().coins = 5000;
  w.l().buyCloth();
  EXPECT_EQ(w.l().coins, 5000);
  EXPECT_FALSE(w.l().LowCoin->activeSelf());
}

// ---- shoes --------------------------------------------------------------------------------------------------

struct ShoeCase {
  int outfit;
  std::vector<bool> preview;  // after browsing, from all shown
  std::vector<bool> character;
};

class ShoeTest : public WardrobeTest, public ::testing::WithParamInterface<ShoeCase> {};

TEST_P(ShoeTest, BrowsingAnOutfitShowsItsPair) {
  WardrobeRig w(world);
  w.rig.Start();
  // The two starts bring out the difference: the preview hides the pairs that don't belong, while
  // the character keeps pair 0 on and gets the outfit's pair in addition.
  for (int i = 0; i < 3; ++i) {
    w.l().Shoes[i]->SetActive(i == 0);
    w.l().CustomShoes[i]->SetActive(true);
  }
  w.l().ChangePlayerCloth(GetParam().outfit);
  EXPECT_EQ(w.ShoesShown(w.l().CustomShoes), GetParam().preview);
  EXPECT_EQ(w.ShoesShown(w.l().Shoes), GetParam().character);
}

// Outfit 0 goes with pair 0, 3 with pair 1 and 4 with pair 2, so after outfit 3 the preview shows
// pair 1 alone and the character pairs 0 and 1. Outfit 7 changes no shoes, and both lists stay as
// the test set them.
INSTANTIATE_TEST_SUITE_P(Cases, ShoeTest,
                         ::testing::Values(ShoeCase{0, {true, false, false}, {true, false, false}},
                                           ShoeCase{3, {false, true, false}, {true, true, false}},
                                           ShoeCase{4, {false, false, true}, {true, false, true}},
                                           ShoeCase{7, {true, true, true}, {true, false, false}}));

constexpr int kNoEntry = -1000;

struct StoredShoesCase {
  int selected;  // kNoEntry: no "SelectedShoes" entry
  std::vector<bool> shown;
};

class StoredShoesTest : public WardrobeTest, public ::testing::WithParamInterface<StoredShoesCase> {};

TEST_P(StoredShoesTest, TheControllerPutsOnTheStoredPairWhenCreated) {
  if (GetParam().selected != kNoEntry) Keys::SelectedShoes.Set(GetParam().selected);
  WardrobeRig w(world);
  EXPECT_EQ(w.ShoesShown(w.l().Shoes), GetParam().shown);
  // Cut-scene doubles follow the same rule.
  std::vector<eng::Ref<eng::GameObject>> doubles;
  // Inactive until the shoe list is filled, because the component picks the pair on activation and
  // would otherwise find an empty list.
  eng::GameObject* holder = w.rig.Make("Double", false);
  auto* cut = holder->AddComponent<CutsceneShoes>();
  for (int i = 0; i < 3; ++i) cut->ShoesCutscenes.push_back(w.rig.Make("DoubleShoes" + std::to_string(i)));
  holder->SetActive(true);
  EXPECT_EQ(w.ShoesShown(cut->ShoesCutscenes), GetParam().shown);
}

// The stored number is an outfit, not a pair: 5 puts on the third pair and 2 the second. Without
// an entry the first pair is chosen, but 9 and -4 match no pair and leave all three shown, as they
// were made.
INSTANTIATE_TEST_SUITE_P(Cases, StoredShoesTest,
                         ::testing::Values(StoredShoesCase{kNoEntry, {true, false, false}},
                                           StoredShoesCase{5, {false, false, true}},
                                           StoredShoesCase{2, {false, true, false}},
                                           StoredShoesCase{9, {true, true, true}},
                                           StoredShoesCase{-4, {true, true, true}}));

// ---- closing, marks, cut-scene outfit, hand-off -----------------------------------------------------------------

TEST_F(WardrobeTest, ClosingAppliesTheBrowsedLooksBoughtOrNot) {
  WardrobeRig w(world);
  w.rig.Start();
  eng::GameObject* carUi = w.rig.Make("CarsUI", false);
  carUi->AddComponent<carsUI>();
  carUi->SetActive(true);  // the driving controls were shown in this run
  w.l().Customization();
  EXPECT_EQ(w.l().PlayerCustomization->GetComponent<eng::Canvas>()->renderMode, eng::RenderMode::ScreenSpaceCamera);
  w.l().CustomizationPanel();
  EXPECT_TRUE(w.l().CustomPanel->activeSelf());
  EXPECT_FALSE(w.l().DriveUI->activeSelf());
  EXPECT_FALSE(w.l().DriveCamera->activeSelf());
  // This test buys nothing. The three items cost 500, 150 and 120, yet closing puts all of them on
  // the character.
  w.l().ChangePlayerCloth(5);
  w.l().changeEyes(2);
  w.l().changeHairs(3);
  w.l().BackCustomization();
  // The outfit index 5 is stored, not pair index 2; that is the form the controller reads back
  // when it is next created.
  EXPECT_EQ(Keys::SelectedShoes.Get(), 5);
  EXPECT_EQ(w.l().PlayerM[0]->mainTexture->name, "cloth5");
  EXPECT_EQ(w.l().PlayerM[1]->mainTexture->name, "eye2");
  EXPECT_EQ(w.l().PlayerM[2]->mainTexture->name, "hair3");
  // Closing leaves the third pair alone on the character, whereas browsing in the shoe cases above
  // keeps the first pair on as well.
  EXPECT_EQ(w.ShoesShown(w.l().Shoes), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(w.l().PlayerCustomization->GetComponent<eng::Canvas>()->renderMode, eng::RenderMode::ScreenSpaceOverlay);
  EXPECT_TRUE(w.l().DriveUI->activeSelf());
  EXPECT_TRUE(w.l().DriveCamera->activeSelf());
}

TEST_F(WardrobeTest, ClosingWithoutApplyingKeepsTheLooks) {
  WardrobeRig w(world);
  w.rig.Start();
  w.l().ChangePlayerCloth(3);
  w.l().Backfromcustomization();
  // Browsing alone stores nothing, and the character's material still has no texture, just as the
  // rig made it.
  EXPECT_FALSE(Keys::SelectedShoes.Has());
  EXPECT_EQ(w.l().PlayerM[0]->mainTexture, nullptr);
}

TEST_F(WardrobeTest, BoughtMarksAndThePurseAreRestoredWhenTheControllerIsCreated) {
  Keys::WardrobeHair(1).Set(1);
  Keys::WardrobeCloth(2).Set(1);
  Keys::WardrobeEye(3).Set(1);
  Keys::WardrobeEye(1).Set(2);  // not exactly 1: not bought
  Keys::Score.Set(321);
  WardrobeRig w(world);
  EXPECT_FALSE(w.Locked(w.l().hairButtons, 1));
  EXPECT_FALSE(w.Locked(w.l().clothButtons, 2));
  EXPECT_FALSE(w.Locked(w.l().eyeButtons, 3));
  EXPECT_TRUE(w.Locked(w.l().eyeButtons, 1));
  EXPECT_TRUE(w.Locked(w.l().hairButtons, 3));
  EXPECT_TRUE(w.Locked(w.l().clothButtons, 1));
  // Free items (a price below 1) never carry their locked marks.
  EXPECT_FALSE(w.Locked(w.l().eyeButtons, 0));
  EXPECT_FALSE(w.Locked(w.l().hairButtons, 2));
  EXPECT_FALSE(w.Locked(w.l().clothButtons, 0));
  EXPECT_EQ(w.l().coins, 321);
  EXPECT_EQ(w.l().CustomCoins, 321);
  EXPECT_EQ(w.l().coinstext->text, "321");
  EXPECT_FALSE(w.l().buyButton->gameObject()->activeSelf());
  EXPECT_FALSE(w.l().priceImage->gameObject()->activeSelf());
}

TEST_F(WardrobeTest, CutSceneOutfitIsOutfitFourWithTheThirdShoes) {
  WardrobeRig w(world);
  w.l().changeclothcutscene();
  EXPECT_EQ(w.l().PlayerM[0]->mainTexture->name, "cloth4");
  EXPECT_EQ(w.ShoesShown(w.l().Shoes), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Keys::SelectedShoes.Get(), 4);
}

struct HandOffCase {
  int selectedPlayer;
  int expect;
};

class ClothChangeTest : public WardrobeTest, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(ClothChangeTest, HandsTheLevelsCharacterToTheMenu) {
  WardrobeRig w(world);
  // Must be stored before Start, which activates the level root for this number. BtnClothChange
  // takes the character from the active root, hence the TaskHandeler on roots[2].
  Keys::CurrentLevel.Set(2);
  w.rig.roots[2]->AddComponent<TaskHandeler>()->selectedPlayer = GetParam().selectedPlayer;
  w.rig.Start();
  w.l().BtnClothChange();
  EXPECT_EQ(Keys::ClothChange.Get(), GetParam().expect);
  w.rig.Start();
  EXPECT_EQ(w.rig.scenes.builds["MainMenu"], 1);
}

// Character 4 is handed over as 2, 6 as 4, and both 1 and 3 as 1; 7 and 0 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ClothChangeTest,
                         ::testing::Values(HandOffCase{4, 2}, HandOffCase{1, 1}, HandOffCase{3, 1}, HandOffCase{6, 4},
                                           HandOffCase{7, 7}, HandOffCase{0, 0}));

TEST_F(WardrobeTest, ClothChangeWithoutActiveLevelRootStaysInTheLevel) {
  WardrobeRig w(world);
  // An earlier value, so that an unwanted write would show. Without an active root there is no
  // character to hand over.
  Keys::ClothChange.Set(5);
  w.rig.Start();  // no "CurrentLevel": no level root is active
  w.l().BtnClothChange();
  w.rig.Start();
  EXPECT_EQ(Keys::ClothChange.Get(), 5);
  EXPECT_EQ(w.rig.scenes.builds["MainMenu"], 0);
}

// ---- preview copy, tabs, dress and animation swaps --------------------------------------------------------------

TEST_F(WardrobeTest, PreviewCopiesTheCharactersTexturesWhenShownAndTabsShowOneAtATime) {
  WardrobeRig w(world);
  eng::GameObject* o = w.rig.Make("Preview", false);
  auto* preview = o->AddComponent<CustomizationInGame>();
  auto from = Textures("looks", 3);
  preview->eyesMaterial = std::make_shared<eng::Material>();
  preview->hairsMaterial = std::make_shared<eng::Material>();
  preview->clothsMaterial = std::make_shared<eng::Material>();
  preview->eyesMaterial->mainTexture = from[0];
  preview->hairsMaterial->mainTexture = from[1];
  preview->clothsMaterial->mainTexture = from[2];
  preview->eyesMaterial1 = std::make_shared<eng::Material>();
  preview->hairsMaterial1 = std::make_shared<eng::Material>();
  preview->clothsMaterial1 = std::make_shared<eng::Material>();
  for (int i = 0; i < 3; ++i) preview->smallPanels.push_back(w.rig.Make("Tab" + std::to_string(i)));
  // Activation copies the textures, so the source and target materials have to be in place before
  // this.
  o->SetActive(true);
  EXPECT_EQ(preview->eyesMaterial1->mainTexture, from[0]);
  EXPECT_EQ(preview->hairsMaterial1->mainTexture, from[1]);
  EXPECT_EQ(preview->clothsMaterial1->mainTexture, from[2]);
  preview->openPanel(1);
  EXPECT_EQ(w.ShoesShown(preview->smallPanels), (std::vector<bool>{false, true, false}));
  preview->openPanel(3);  // no such tab: the open one stays
  EXPECT_EQ(w.ShoesShown(preview->smallPanels), (std::vector<bool>{false, true, false}));
}

TEST_F(WardrobeTest, DressAndAnimationSwapsWaitTheirDelay) {
  WardrobeRig w(world);
  auto dressed = std::make_shared<eng::AnimatorController>();
  dressed->states.emplace_back().name = "Idle";
  eng::GameObject* player = w.rig.Make("Character");
  eng::GameObject* spawn = w.rig.Make("DressSpot");
  spawn->transform().localPosition = {3, 1, 0};
  eng::GameObject* dress = w.rig.Make("Dress");
  dress->transform().SetEulerAngles({0, 45, 0});

  eng::GameObject* o = w.rig.Make("DressChange", false);
  auto* change = o->AddComponent<changeDressScript>();
  // Unequal delays let the test catch the two swaps separately. They are set while both objects
  // are inactive, so neither wait starts before SetActive.
  change->delay = 2;
  change->player = player;
  change->controllerWithdress = dressed;
  change->dressSpawnpoint = spawn;
  change->dress = dress;
  eng::GameObject* a = w.rig.Make("Animated", false);
  a->AddComponent<eng::Animator>();
  auto* swap = a->AddComponent<changeAnimationController>();
  swap->delay = 1;
  swap->newController = dressed;
  o->SetActive(true);
  a->SetActive(true);
  // The runs add up: at 0.9 s nothing has changed, at 1.1 s the animation swap is done, and at 2.1
  // s the dress change too.
  w.rig.Run(0.9);
  EXPECT_EQ(player->GetComponent<eng::Animator>(), nullptr);
  EXPECT_EQ(a->GetComponent<eng::Animator>()->runtimeAnimatorController(), nullptr);
  w.rig.Run(0.2);
  EXPECT_EQ(a->GetComponent<eng::Animator>()->runtimeAnimatorController(), dressed);
  w.rig.Run(1.0);
  ASSERT_NE(player->GetComponent<eng::Animator>(), nullptr);
  EXPECT_EQ(player->GetComponent<eng::Animator>()->runtimeAnimatorController(), dressed);
  EXPECT_EQ(dress->transform().parent(), &spawn->transform());
  EXPECT_EQ(dress->transform().position(), spawn->transform().position());
  EXPECT_EQ(dress->transform().localRotation, eng::Quat::identity());
  EXPECT_TRUE(dress->activeSelf());
}

}  // namespace
