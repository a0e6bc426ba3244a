/*
 * Takes purchases through their whole course: a catalogue is loaded, Purchase makes a product
 * pending, and the test then completes, cancels or fails it in place of the store. Completing
 * records the result in the store at once, but catalogue operations and listeners run in a
 * following frame. Shop notes the operations that reach it and the fixture notes the outcomes, so
 * each test compares two ordered lists. Purchases completed but not yet granted are counted in the
 * store, which lets a later run deliver them.
 */
#include "platform/sdk/iap/IAPButton.h"
#include "platform/sdk/iap/Purchasing.h"
#include "platform/store/Store.h"
#include "platform/ui/WorldInput.h"
#include "tests/sdk/SdkTest.h"

using sdk::iap::Product;
using sdk::iap::PurchaseFailureReason;
using sdk::iap::Purchasing;

namespace {

// Stands in for the game's purchase operations.
struct Shop : eng::Component {
  // One entry per operation with its argument written out, such as "addCoins 5000", so order,
  // repeats and arguments are checked in one comparison.
  std::vector<std::string> calls;
  void unlock() { calls.push_back("unlock"); }
  void addCoins(int coins) { calls.push_back("addCoins " + std::to_string(coins)); }
};

// The purchase operations the game's catalogue binds (their bodies live in the menu).
struct iapbuy : eng::Component {
  void op() {}
  void addCoins(int) {}
};

void RegisterShops() {
  // A function-local static is initialised once per process, so the types are registered a single
  // time although each fixture calls this.
  static bool done = [] {
    auto& r = io::Registry::Global();
    r.Component<Shop>("Shop") IO_OPS(Shop, unlock, addCoins);
    auto b = r.Component<iapbuy>("iapbuy");
    // The names share one empty body: a catalogue is refused if it names an unregistered
    // operation, so they need to exist here but need not do anything.
    for (const char* name : {"unlockEverything", "unlockalllevels", "unlockcustomization", "RemoveAds", "sceneload"})
      b.Op(name, &iapbuy::op);
    b IO_OPS(iapbuy, addCoins);
    return true;
  }();
  (void)done;
}

// Covers an owned product, a repeatable one with an argument, and one whose first operation aims
// at an object that does not exist. The operations without a target reach the fixture's Shop.
const char* kCatalog = R"({ "products": [
  { "id": "unlock_all", "type": "NonConsumable", "price": "$4.99", "title": "Unlock all",
    "onPurchase": [ { "component": "Shop", "method": "unlock" } ] },
  { "id": "coins_5000", "type": "Consumable", "price": "$0.99",
    "onPurchase": [ { "component": "Shop", "method": "addCoins", "arg": 5000 } ] },
  { "id": "targeted", "type": "Consumable",
    "onPurchase": [ { "target": "Missing", "component": "Shop", "method": "unlock" },
                    { "target": "Second", "component": "Shop", "method": "addCoins", "arg": 7 } ] }
] })";

class IapTest : public sdk_test::SdkTest {
 protected:
  IapTest() {
    // Has to come before the catalogue is loaded, because loading checks component and operation
    // names against the registry.
    RegisterShops();
    shop = world.Create("Shop")->AddComponent<Shop>();
    EXPECT_TRUE(iap.LoadCatalogText(kCatalog, "test"));
    iap.SubscribePurchaseComplete([this](const Product& p) { outcomes.push_back("complete " + p.id); });
    iap.SubscribePurchaseFailed([this](const Product& p, PurchaseFailureReason r) {
      outcomes.push_back(std::string("failed ") + p.id + " " + sdk::iap::FailureReasonName(r));
    });
  }
  Purchasing& iap = Purchasing::Get();
  Shop* shop = nullptr;
  std::vector<std::string> outcomes;
};

TEST_F(IapTest, CompletingANonConsumableCallsItsOperationsOnceAndOwnsIt) {
  iap.Purchase("unlock_all");
  ASSERT_TRUE(iap.pending());
  EXPECT_EQ(iap.pending()->product.price, "$4.99");
  ASSERT_TRUE(iap.CompletePending());
  EXPECT_FALSE(iap.pending());
  EXPECT_TRUE(iap.IsOwned("unlock_all"));
  // Ownership is in the store before any frame runs, so it does not depend on the operations
  // having been called.
  EXPECT_EQ(world.store().GetInt("sdk.iap.owned.unlock_all"), 1);
  EXPECT_TRUE(shop->calls.empty()) << "the store reports back later";
  Frame();
  EXPECT_EQ(shop->calls, (std::vector<std::string>{"unlock"}));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"complete unlock_all"}));

  iap.Purchase("unlock_all");
  // An owned product never becomes pending; the refusal arrives as a failed outcome in the next
  // frame, and the operation does not run again.
  EXPECT_FALSE(iap.pending());
  Frame();
  EXPECT_EQ(shop->calls.size(), 1u);
  EXPECT_EQ(outcomes.back(), "failed unlock_all DuplicateTransaction");
}

TEST_F(IapTest, ConsumablesRunTheirOperationWithItsArgumentEveryTime) {
  for (int i = 0; i < 2; ++i) {
    iap.Purchase("coins_5000");
    iap.CompletePending();
    Frame();
  }
  EXPECT_EQ(shop->calls, (std::vector<std::string>{"addCoins 5000", "addCoins 5000"}));
  // Consumables are never owned, which is what allows the second purchase in the loop above.
  EXPECT_FALSE(iap.IsOwned("coins_5000"));
}

// A run that ends in the frame a purchase completes, before its operations run, must not lose it: the next
// run delivers it once its catalogue is loaded, and only once.
TEST_F(IapTest, APurchaseCompletedAsTheRunEndsIsDeliveredByTheNextRun) {
  iap.Purchase("coins_5000");
  ASSERT_TRUE(iap.CompletePending());
  // A second purchase completes before the first is granted, so the store must keep a count and
  // not just a mark: it reads 2 below.
  iap.Purchase("coins_5000");
  ASSERT_TRUE(iap.CompletePending());
  EXPECT_EQ(world.store().GetInt("sdk.iap.undelivered.coins_5000"), 2);
  // The package of the next run: the grants posted by this one never run.
  Purchasing* next = &engine.InstallService<Purchasing>(std::make_shared<Purchasing>());
  // The new service has the stored count but no catalogue, so it cannot know which operations to
  // call and nothing runs yet. From here the test uses next, since iap still refers to the
  // replaced service.
  Frame();
  EXPECT_TRUE(shop->calls.empty());
  ASSERT_TRUE(next->LoadCatalogText(kCatalog, "test"));
  ASSERT_TRUE(next->LoadCatalogText(kCatalog, "test"));  // a second load does not deliver them again
  Frame();
  EXPECT_EQ(shop->calls, (std::vector<std::string>{"addCoins 5000", "addCoins 5000"}));
  // The key is removed on delivery, not left at 0, so the load that follows finds nothing to
  // deliver.
  EXPECT_FALSE(world.store().HasKey("sdk.iap.undelivered.coins_5000"));
  ASSERT_TRUE(next->LoadCatalogText(kCatalog, "test"));
  Frame();
  EXPECT_EQ(shop->calls.size(), 2u);
}

TEST_F(IapTest, ACatalogueLoadedBeforeAPurchaseIsGrantedDoesNotGrantItTwice) {
  iap.Purchase("coins_5000");
  ASSERT_TRUE(iap.CompletePending());
  // At this point the purchase is both posted for the next frame and counted in the store. The
  // load must not take that count for one left by an earlier run, or the coins would be added
  // twice.
  ASSERT_TRUE(iap.LoadCatalogText(kCatalog, "test"));
  Frame();
  // The second frame gives a duplicate grant time to show up.
  Frame();
  EXPECT_EQ(shop->calls, (std::vector<std::string>{"addCoins 5000"}));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"complete coins_5000"}));
  EXPECT_FALSE(world.store().HasKey("sdk.iap.undelivered.coins_5000"));
}

TEST_F(IapTest, CancelledOrFailedPurchasesCallNothing) {
  iap.Purchase("unlock_all");
  ASSERT_TRUE(iap.CancelPending());
  Frame();
  // The same product can be bought again because cancelling neither owns it nor leaves it pending.
  iap.Purchase("unlock_all");
  ASSERT_TRUE(iap.FailPending(PurchaseFailureReason::PaymentDeclined));
  Frame();
  EXPECT_TRUE(shop->calls.empty());
  EXPECT_FALSE(iap.IsOwned("unlock_all"));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"failed unlock_all UserCancelled", "failed unlock_all PaymentDeclined"}));
  EXPECT_FALSE(iap.CompletePending()) << "nothing is pending any more";
}

TEST_F(IapTest, RefusedPurchasesReportWhy) {
  // An unknown product is refused without becoming pending, so it does not stand in the way of the
  // next purchase.
  iap.Purchase("nope");
  iap.Purchase("coins_5000");
  iap.Purchase("unlock_all");  // while coins_5000 is pending
  Frame();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"failed nope ProductUnavailable",
                                                "failed unlock_all ExistingPurchasePending"}));
  // The refused purchase leaves the pending one in place, which is also why coins_5000 has no
  // outcome yet.
  EXPECT_EQ(iap.pending()->product.id, "coins_5000");

  // Without a catalogue the reason is PurchasingUnavailable, even for an id the other service
  // knows; ProductUnavailable is for ids absent from a loaded catalogue.
  Purchasing& fresh = engine.InstallService<Purchasing>(std::make_shared<Purchasing>());
  std::string reason;
  fresh.SubscribePurchaseFailed([&](const Product&, PurchaseFailureReason r) { reason = sdk::iap::FailureReasonName(r); });
  fresh.Purchase("coins_5000");
  Frame();
  EXPECT_EQ(reason, "PurchasingUnavailable");
}

TEST_F(IapTest, RestoreReReportsOwnedNonConsumablesOnly) {
  iap.Purchase("unlock_all");
  iap.CompletePending();
  iap.Purchase("coins_5000");
  iap.CompletePending();
  Frame();
  // Forgets what the purchases themselves reported, so that what is heard below comes from the
  // restore alone.
  shop->calls.clear();
  outcomes.clear();
  bool done = false;
  iap.RestorePurchases([&](bool ok) { done = ok; });
  Frame();
  EXPECT_TRUE(done);
  // Restoring runs the operations again as well as the listeners, but adds no coins, since
  // consumables are not owned.
  EXPECT_EQ(shop->calls, (std::vector<std::string>{"unlock"}));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"complete unlock_all"}));
}

TEST_F(IapTest, TargetedOperationsRunOnTheirObjectAndAMissingOneDoesNotStopTheRest) {
  auto* second = world.Create("Second")->AddComponent<Shop>();
  iap.Purchase("targeted");
  iap.CompletePending();
  Frame();
  // The operation aimed at "Missing" does not fall back to the Shop that untargeted operations
  // use.
  EXPECT_TRUE(shop->calls.empty());
  EXPECT_EQ(second->calls, (std::vector<std::string>{"addCoins 7"}));
  EXPECT_TRUE(world.log().Contains("no object 'Missing'"));
  // The purchase still counts as complete although one of its operations found no object.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"complete targeted"}));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores;
// error is a fragment the message must contain, not the whole text.
struct BadCatalog {
  const char* name;
  const char* json;
  const char* error;
};

class IapBadCatalogTest : public IapTest, public ::testing::WithParamInterface<BadCatalog> {};

TEST_P(IapBadCatalogTest, IsRefusedWithAClearErrorAndThePreviousCatalogueStays) {
  std::string error;
  EXPECT_FALSE(iap.LoadCatalogText(GetParam().json, "bad.json", &error));
  EXPECT_NE(error.find("IAP catalogue 'bad.json': "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_TRUE(world.log().Contains(error));
  // The source and the three products are those the fixture loaded, so a refused catalogue must
  // leave no partial change behind.
  EXPECT_EQ(iap.catalogSource(), "test");
  EXPECT_EQ(iap.products().size(), 3u);
  iap.Purchase("coins_5000");
  EXPECT_TRUE(iap.pending());
}

// Each text has one fault, so the expected fragment shows which check refused it. In WrongArgument
// the operation exists but takes an int, and the argument "x" is a string, so the message must
// name the type as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, IapBadCatalogTest,
    ::testing::Values(
        BadCatalog{"NotJson", "{ products: ", "line"},
        BadCatalog{"NoProducts", R"({"items": []})", "\"products\" must be an array"},
        BadCatalog{"UnknownType", R"({"products": [{"id": "a", "type": "Subscription"}]})", "\"type\" must be"},
        BadCatalog{"MissingId", R"({"products": [{"type": "Consumable"}]})", "needs a non-empty \"id\""},
        BadCatalog{"DuplicateId", R"({"products": [{"id": "a", "type": "Consumable"}, {"id": "a", "type": "Consumable"}]})",
                   "duplicate product id"},
        BadCatalog{"UnknownMember", R"({"products": [{"id": "a", "type": "Consumable", "cost": 1}]})",
                   "unknown member 'cost'"},
        BadCatalog{"UnknownComponent",
                   R"({"products": [{"id": "a", "type": "Consumable", "onPurchase": [{"component": "Shopp", "method": "unlock"}]}]})",
                   "unknown component type 'Shopp'"},
        BadCatalog{"UnknownMethod",
                   R"({"products": [{"id": "a", "type": "Consumable", "onPurchase": [{"component": "Shop", "method": "unlok"}]}]})",
                   "Shop has no operation 'unlok'"},
        BadCatalog{"WrongArgument",
                   R"({"products": [{"id": "a", "type": "Consumable", "onPurchase": [{"component": "Shop", "method": "addCoins", "arg": "x"}]}]})",
                   "Shop has no operation 'addCoins' taking string"},
        BadCatalog{"PriceNotText", R"({"products": [{"id": "a", "type": "Consumable", "price": 1}]})",
                   "\"price\" must be a text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IapTest, MissingCatalogueFileIsRefused) {
  // A file that cannot be loaded is treated like a bad text: false, a logged message naming the
  // path, and the earlier catalogue kept.
  EXPECT_FALSE(iap.LoadCatalog("catalog/does_not_exist.json"));
  EXPECT_TRUE(world.log().Contains("IAP catalogue 'catalog/does_not_exist.json'"));
  EXPECT_EQ(iap.catalogSource(), "test");
}

TEST_F(IapTest, ExampleCatalogueLoadsAndItsButtonBuysWithThePriceShown) {
  auto errors = world.LoadSceneText(R"({ "objects": [
    { "name": "Store", "components": [ { "type": "IAPCatalogLoader", "catalog": "catalog/example_products.json" } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Buy", "components": [
          { "type": "Button" },
          { "type": "IAPButton", "productId": "lifesim.unlock_everything", "priceText": "Canvas/Buy/Price:Text" } ],
        "children": [ { "name": "Price", "components": [ { "type": "Text", "text": "?" } ] } ] } ] } ] })");
  ASSERT_TRUE(errors.empty()) << errors[0];
  // The loader component has already replaced the fixture's catalogue when LoadSceneText returns,
  // before any frame has run.
  EXPECT_EQ(iap.catalogSource(), "catalog/example_products.json");
  Frame();
  auto product = iap.FindProduct("lifesim.unlock_everything");
  ASSERT_TRUE(product);
  // The scene starts the label as "?", so a match with the product's price shows that the button
  // filled it in.
  EXPECT_EQ(engine.FindByPath("Canvas/Buy/Price")->GetComponent<eng::Text>()->text, product->price);
  ASSERT_TRUE(eng::PressButton(engine, "Canvas/Buy"));
  ASSERT_TRUE(iap.pending());
  EXPECT_EQ(iap.pending()->product.id, "lifesim.unlock_everything");
}

}  // namespace
