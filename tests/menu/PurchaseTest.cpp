/*
 * Runs store purchases and reward claims through the menu scene and checks what they store, which
 * buttons they switch off and what the next menu start shows. A button press leaves a purchase
 * pending in the store, the test completes it, and the bound operations have taken effect after
 * two engine steps; some tests call the handler component or the menu directly instead. Stored
 * entries outlive a menu start within the same world, which lets a test look at effects that
 * appear only after a restart. The last two tests follow daily and timed reward claims to their
 * separate totals.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "menu/PurchaseHandlers.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/sdk/iap/Purchasing.h"
#include "platform/sdk/rewards/Rewards.h"
#include "state/Keys.h"

namespace iap = sdk::iap;

namespace {

// Looks the component up anew on each call, because a menu start replaces the scene's objects. The
// result is dereferenced unchecked, so a menu scene must be loaded first.
iapbuy& Purchases(MenuWorld& w) { return *w.Obj("Managers")->GetComponent<iapbuy>(); }

// The finger on a purchase button, then the store completing the purchase.
void Buy(MenuWorld& w, const std::string& buttonPath) {
  w.Press(buttonPath);
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on and fails at
  // its own checks. The path is printed to tell which button left nothing pending.
  ASSERT_TRUE(iap::Purchasing::Get().pending().has_value()) << buttonPath;
  ASSERT_TRUE(iap::Purchasing::Get().CompletePending());
  // Two frames of zero length let the purchase's follow-up work run without moving any timer on.
  w.engine.Step(0);
  w.engine.Step(0);
}

}  // namespace

TEST(PurchaseTest, CatalogueLoadsWithEveryProductBoundToExistingOperations) {
  MenuWorld w;
  w.OpenMainMenu();
  auto& store = iap::Purchasing::Get();
  EXPECT_EQ(store.catalogSource(), "catalog/products.json");
  EXPECT_EQ(store.products().size(), 10u);
  // Every bound operation of every product names a registered component and one of its operations,
  // with an argument of the kind the operation takes, and a component the menu scene carries.
  io::Data catalogue;
  std::string error;
  ASSERT_TRUE(io::Data::ParseFile("assets/catalog/products.json", catalogue, error)) << error;
  // Compares the raw file with the loaded store, so a product dropped while loading would show up
  // here.
  ASSERT_EQ(catalogue.Get("products")->items().size(), store.products().size());
  for (const io::Data& product : catalogue.Get("products")->items()) {
    std::string id = product.GetString("id");
    const io::Data* ops = product.Get("onPurchase");
    ASSERT_TRUE(ops && !ops->items().empty()) << id;
    for (const io::Data& op : ops->items()) {
      std::string component = op.GetString("component"), method = op.GetString("method");
      SCOPED_TRACE(id + ": " + component + "." + method);
      const io::TypeInfo* type = io::Registry::Global().Find(component);
      ASSERT_NE(type, nullptr);
      const io::Data* arg = op.Get("arg");
      // The integer test comes before the number test, so that a whole-number argument is looked
      // up as Int and not as Float. A missing argument means None, and whatever fits no other kind
      // is looked up as String.
      io::ArgKind kind = !arg ? io::ArgKind::None : arg->isInt() ? io::ArgKind::Int : arg->isNumber() ? io::ArgKind::Float
                                                   : arg->isBool() ? io::ArgKind::Bool : io::ArgKind::String;
      EXPECT_NE(type->FindOp(method, kind), nullptr);
      bool carried = false;
      // One object carrying the component is enough; the flag keeps the first hit for the rest of
      // the walk.
      w.engine.ForEachObject([&](eng::GameObject& go) { carried = carried || go.GetComponentByName(component); }, true);
      EXPECT_TRUE(carried);
    }
  }
  w.Press("Canvas/MainPanel/CoinsBtn");
  w.engine.Step(0);  // the price labels are written when their buttons start
  EXPECT_EQ(w.TextOf("Canvas/CoinPanel/Pack5000Btn/Price"), "$3.99");
}

TEST(PurchaseTest, UnlockEverythingWritesItsEntriesAndTheNextStartOpensCharacterFour) {
  MenuWorld w;
  // Starts below 27, so that the value read after the purchase can only come from the purchase.
  Keys::OpneLevels.Set(5);
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/UnlockEverythingBtn");
  EXPECT_TRUE(w.Shown("Canvas/UnlockEverythingOffer"));
  Buy(w, "Canvas/UnlockEverythingOffer/BuyBtn");
  EXPECT_EQ(Keys::OpneLevels.Get(), 27);
  EXPECT_EQ(Keys::AllUnlocked.Get(), 1);
  EXPECT_EQ(Keys::Customizayion.Get(), 1);
  // Here 4 is a hand-off to the next menu start: that start opens character 4 and moves the entry
  // on to 5, so the start after it shows the main menu again.
  EXPECT_EQ(Keys::ClothChange.Get(), 4);
  EXPECT_EQ(Keys::RemoveAds.Get(), 1);
  EXPECT_TRUE(w.log().Contains("Unlock_All"));
  // The follow-ups bound to the product act at once.
  EXPECT_FALSE(w.Shown("Canvas/UnlockEverythingOffer"));
  EXPECT_FALSE(w.Interactable("Canvas/MainPanel/RemoveAdsBtn"));
  EXPECT_TRUE(w.Obj("Canvas/LevelPanel3/Level27")->activeSelf());
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Keys::PetBuy(p).Get(), 1);
  // UNLOCK ALL asks showUnlockEverthing, which keeps the owned offer away.
  w.Press("Canvas/MainPanel/UnlockEverythingBtn");
  EXPECT_FALSE(w.Shown("Canvas/UnlockEverythingOffer"));

  // Uses StartMenu and not OpenMainMenu, because this start is expected to land on the character
  // screen.
  w.StartMenu();
  EXPECT_TRUE(w.Shown("Canvas/MaleScreen"));
  EXPECT_TRUE(w.Obj("Characters/Player4")->activeSelf());
  EXPECT_EQ(Keys::ClothChange.Get(), 5);
  // Waits long enough for a delayed switch to the main panel to show, since the handed-off screen
  // has to stay open.
  w.Wait(5.0);
  EXPECT_FALSE(w.Shown("Canvas/MainPanel"));
  EXPECT_TRUE(w.Interactable("Canvas/ModePanel/Mode2Btn"));
  EXPECT_TRUE(w.Interactable("Canvas/ModePanel/Mode3Btn"));
  EXPECT_EQ(Keys::MenuCloth(3, 4).Get(), 1);

  // The third start, with nothing handed off, shows the main menu again.
  w.OpenMainMenu();
}

TEST(PurchaseTest, AllLevelsSetsTwentySevenEvenFromHigherAndDisablesItsButton) {
  // 31 lies above the 27 that the purchase writes, so the second case sees the entry go down: it
  // is set, not raised to a minimum.
  struct Case {
    int before;
  } cases[] = {{0}, {31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    MenuWorld w;
    Keys::OpneLevels.Set(c.before);
    w.OpenMainMenu();
    w.Press("Canvas/MainPanel/PlayBtn");
    // Gives the Play press time to bring up mode selection before one of its buttons is used.
    w.Wait(2.1);
    w.Press("Canvas/ModePanel/Mode1Btn");
    Buy(w, "Canvas/LevelOfferPopup/UnlockAllLevelsBtn");
    EXPECT_EQ(Keys::OpneLevels.Get(), 27);
    EXPECT_EQ(Keys::LevelsPurchase.Get(), 1);
    EXPECT_FALSE(w.Interactable("Canvas/LevelOfferPopup/UnlockAllLevelsBtn"));
    EXPECT_FALSE(w.Obj("Canvas/LevelOfferPopup/UnlockAllLevelsBadge")->activeSelf());
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(w.Obj("Canvas/LevelPanel1/Level" + std::to_string(i))->activeSelf());
    // The bought levels are reachable now: their modes open without a new menu start.
    EXPECT_TRUE(w.Interactable("Canvas/ModePanel/Mode2Btn"));
    EXPECT_TRUE(w.Interactable("Canvas/ModePanel/Mode3Btn"));
    w.Press("Canvas/LevelOfferPopup/CloseBtn");
    EXPECT_FALSE(w.Shown("Canvas/LevelOfferPopup"));

    // Next start: no offer on mode selection.
    w.OpenMainMenu();
    EXPECT_FALSE(w.Interactable("Canvas/LevelOfferPopup/UnlockAllLevelsBtn"));
    w.Press("Canvas/MainPanel/PlayBtn");
    w.Wait(2.1);
    w.Press("Canvas/ModePanel/Mode3Btn");
    EXPECT_FALSE(w.Shown("Canvas/LevelOfferPopup"));
  }
}

TEST(PurchaseTest, CoinPacksAddToTheBalanceAndTheTexts) {
  MenuWorld w;
  Keys::Score.Set(120);
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/CoinsBtn");
  Buy(w, "Canvas/CoinPanel/Pack5000Btn");
  EXPECT_EQ(Keys::Score.Get(), 5120);
  EXPECT_EQ(w.TextOf("Canvas/CoinPanel/Coins/Text"), "5120");
  // The main panel's text has to follow as well, although the purchase was made on the coin panel.
  EXPECT_EQ(w.TextOf("Canvas/MainPanel/Coins/Text"), "5120");
  // Consumables can be bought again.
  Buy(w, "Canvas/CoinPanel/Pack1000Btn");
  EXPECT_EQ(Keys::Score.Get(), 6120);
  // Calls the menu's own operation, without a store purchase: 6120 + 80 = 6200, and the item
  // screen's text follows too.
  w.menu().buyCoinPack(80);
  EXPECT_EQ(Keys::Score.Get(), 6200);
  EXPECT_EQ(w.TextOf("Canvas/ItemButtons/Coins/Text"), "6200");
}

TEST(PurchaseTest, CoinAdditionsStopAtTheEndOfTheRangeAndRefuseNegativePacks) {
  MenuWorld w;
  // Only 647 below the largest 32-bit int: adding 10000 would give 2147493000, so the balance has
  // to stop at 2147483647 and not wrap to a negative number.
  Keys::Score.Set(2147483000);
  w.StartMenu();
  Purchases(w).addCoins(10000);
  EXPECT_EQ(Keys::Score.Get(), 2147483647);
  // A negative pack in the data is refused rather than taken from the balance.
  Purchases(w).addCoins(-500);
  // The handler and the menu are two separate ways to add coins, so each has to refuse the pack
  // itself and logs it under its own name.
  w.menu().buyCoinPack(-500);
  EXPECT_EQ(Keys::Score.Get(), 2147483647);
  EXPECT_TRUE(w.log().Contains("addCoins: coin pack -500 is out of range"));
  EXPECT_TRUE(w.log().Contains("buyCoinPack: coin pack -500 is out of range"));
}

TEST(PurchaseTest, CustomisationPurchaseUnlocksNowAndOpensCharacterFourNext) {
  MenuWorld w;
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/CustomizeBtn");
  Buy(w, "Canvas/CharacterSelect/UnlockAllBtn");
  EXPECT_EQ(Keys::Customizayion.Get(), 1);
  EXPECT_EQ(Keys::ClothChange.Get(), 4);
  // One look stands for the rest: the unlock is stored at once, while character 4 opens only at
  // the next start.
  EXPECT_EQ(Keys::MenuHair(0, 1).Get(), 1);
  EXPECT_FALSE(w.Interactable("Canvas/CharacterSelect/UnlockAllBtn"));
  EXPECT_FALSE(w.Obj("Canvas/CharacterSelect/UnlockAllBadge")->activeSelf());
  w.StartMenu();
  EXPECT_TRUE(w.Shown("Canvas/MaleScreen"));
  EXPECT_EQ(w.menu().currentPlayer, 4);
}

TEST(PurchaseTest, RemoveAdsRecordsThePurchaseAndReloadsTheMenu) {
  MenuWorld w;
  w.OpenMainMenu();
  // Kept for comparison only. The reload replaces the menu object, so this pointer must not be
  // followed after the purchase.
  MainMenuUI* before = MainMenuUI::instance.get();
  Buy(w, "Canvas/MainPanel/RemoveAdsBtn");
  EXPECT_EQ(Keys::RemoveAds.Get(), 1);
  EXPECT_EQ(w.ads()->RequestCount(AdRequestKind::RemoveAds), 1);
  // Buy has already stepped two frames; the reload gets one more before the new instance is looked
  // up.
  w.engine.Step(0);
  ASSERT_NE(MainMenuUI::instance.get(), nullptr);
  EXPECT_NE(MainMenuUI::instance.get(), before);
  EXPECT_FALSE(w.Interactable("Canvas/MainPanel/RemoveAdsBtn"));
}

TEST(PurchaseTest, WithoutAnAdsManagerTheAdRemovalIsStillStored) {
  MenuWorld w(MenuWorld::Services::None);
  w.StartMenu();
  // Called on the component, with no store purchase, as only the stored result matters here.
  Purchases(w).unlockEverything();
  EXPECT_EQ(Keys::RemoveAds.Get(), 1);
  EXPECT_EQ(Keys::AllUnlocked.Get(), 1);
}

TEST(PurchaseTest, PetsAndHalfTheLooksThroughTheirProducts) {
  MenuWorld w;
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/CustomizeBtn");
  Buy(w, "Canvas/CharacterSelect/UnlockMaleBtn");
  // The male product covers first index 4 but not 2, which is why the female product must stay on
  // sale below.
  EXPECT_EQ(Keys::MenuEye(4, 4).Get(), 1);
  EXPECT_EQ(Keys::MenuEye(2, 4).Get(), 0);
  EXPECT_FALSE(w.Interactable("Canvas/CharacterSelect/UnlockMaleBtn"));
  EXPECT_TRUE(w.Interactable("Canvas/CharacterSelect/UnlockFemaleBtn"));
  w.Press("Canvas/CharacterSelect/PetsBtn");
  Buy(w, "Canvas/PetScreen/UnlockAllPetsBtn");
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Keys::PetBuy(p).Get(), 1);
  EXPECT_FALSE(w.Interactable("Canvas/PetScreen/UnlockAllPetsBtn"));
}

TEST(RewardHandlersTest, DailyRewardAddsCoinsAndTimedRewardOnlyItsTotal) {
  MenuWorld w;
  Keys::Score.Set(50);
  w.OpenMainMenu();
  auto& daily = sdk::rewards::DailyRewards::Get();
  w.Press("Canvas/MainPanel/DailyRewardBtn");
  ASSERT_TRUE(w.Shown("Canvas/DailyRewardCanvas"));
  // Sets the prize after the canvas is open and before the claim, so the claim pays 300: 50 + 300
  // = 350.
  daily.Configure({{"coins", 300}});
  w.Press("Canvas/DailyRewardCanvas/ClaimBtn");
  EXPECT_EQ(Keys::Score.Get(), 350);
  EXPECT_EQ(w.TextOf("Canvas/MainPanel/Coins/Text"), "350");
  // The daily claim must leave the timed total alone; further down the timed claim leaves the
  // coins at 350 in turn.
  EXPECT_FALSE(Keys::MY_REWARD_KEY.Has());

  w.Press("Canvas/DailyRewardCanvas/CloseBtn");
  w.Press("Canvas/MainPanel/TimedRewardBtn");
  auto& timed = sdk::rewards::TimedRewards::Get();
  timed.Configure({{"gifts", 300}}, 60);
  w.Press("Canvas/TimedRewardCanvas/Claim0Btn");
  EXPECT_EQ(Keys::MY_REWARD_KEY.Get(), 300);
  EXPECT_EQ(Keys::Score.Get(), 350);
}

TEST(RewardHandlersTest, AClaimCountsOnceWhateverTheHandlersEnablesAndSceneLoads) {
  MenuWorld w;
  w.StartMenu();
  eng::GameObject* managers = w.Obj("Managers");
  auto* handler = managers->GetComponent<DailyRewardClaimHandler>();
  // Switching off and on, and then loading a second scene, are both chances to listen twice. A
  // single claim must still pay 300, not 600 or more.
  handler->SetEnabled(false);
  handler->SetEnabled(true);
  w.StartMenu();  // a second menu scene replaces the first
  auto& daily = sdk::rewards::DailyRewards::Get();
  daily.Configure({{"coins", 300}});
  // Disabled, the handler still counts the claim.
  w.Obj("Managers")->GetComponent<DailyRewardClaimHandler>()->SetEnabled(false);
  ASSERT_TRUE(daily.ClaimPrize());
  EXPECT_EQ(Keys::Score.Get(), 300);

  auto& timed = sdk::rewards::TimedRewards::Get();
  // With 0 as the second argument, reward 0 can be claimed twice in a row below. The first claim
  // goes unheard and the second counts, so the total is 20 and not 40.
  timed.Configure({{"gifts", 20}}, 0);
  w.Obj("Managers")->GetComponent<TimedRewardClaimHandler>()->SetEnabled(false);
  ASSERT_TRUE(timed.ClaimReward(0));
  EXPECT_FALSE(Keys::MY_REWARD_KEY.Has());  // the timed handler listens only while enabled
  w.Obj("Managers")->GetComponent<TimedRewardClaimHandler>()->SetEnabled(true);
  ASSERT_TRUE(timed.ClaimReward(0));
  EXPECT_EQ(Keys::MY_REWARD_KEY.Get(), 20);
}
