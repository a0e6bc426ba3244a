#pragma once
// Simulated in-app purchases. A product catalogue (JSON) lists the products and, for each, the game
// operations that a completed purchase calls. Purchase(productId) opens the store's purchase sheet and
// returns at once; the world side then completes, cancels or fails it. Completion records ownership of a
// non-consumable, calls the product's bound operations and tells the purchase-complete listeners; a
// cancelled or failed purchase calls no operation and tells the failure listeners. Both reach the game on
// the main thread at the start of the next frame. Restore re-reports every owned non-consumable, calling
// its operations again.
//
// Catalogue file:
//   { "products": [
//       { "id": "lifesim.unlock_all", "type": "NonConsumable", "price": "$4.99", "title": "Unlock all",
//         "onPurchase": [ { "component": "iapbuy", "method": "unlockEverything" },
//                         { "target": "Canvas/Menu", "component": "MainMenuUI", "method": "showUnlockEverthing" } ] },
//       { "id": "lifesim.coins_5000", "type": "Consumable", "price": "$0.99",
//         "onPurchase": [ { "component": "iapbuy", "method": "addCoins", "arg": 5000 } ] } ] }
// "type" is "Consumable" or "NonConsumable"; "price" and "title" are display texts; each bound operation
// names a registered component type, one of its operations and an optional int, float, string or bool
// argument. With "target" (an object path) the operation runs on that object's component; without it, on
// the first object in the loaded scenes (active or not) that carries the component. Operations are
// checked when the catalogue loads, so a misspelt one fails the load.
//
// Ownership of non-consumables is kept in the settings store under "sdk.iap.owned.<product id>".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::iap {

enum class ProductType { Consumable, NonConsumable };

enum class PurchaseFailureReason {
  PurchasingUnavailable,    // no catalogue loaded
  ExistingPurchasePending,  // another purchase sheet is open
  ProductUnavailable,       // not in the catalogue
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,  // a non-consumable that is already owned
  Unknown,
};
const char* FailureReasonName(PurchaseFailureReason r);

struct Product {
  std::string id;
  ProductType type = ProductType::Consumable;
  std::string price;  // display text, e.g. "$4.99"
  std::string title;
};

struct PendingPurchase {
  Product product;
};

class Purchasing {
 public:
  Purchasing();
  ~Purchasing();
  Purchasing(const Purchasing&) = delete;
  Purchasing& operator=(const Purchasing&) = delete;

  // The package of the current engine.
  static Purchasing& Get();

  // ---- catalogue ----
  // Loads the catalogue at `assetPath` under the engine's asset root. On a missing or malformed file
  // the error is logged (and put in `error`), false is returned and the previous catalogue stays.
  bool LoadCatalog(const std::string& assetPath, std::string* error = nullptr);
  // Same, from text; `sourceName` names it in errors.
  bool LoadCatalogText(const std::string& json, const std::string& sourceName, std::string* error = nullptr);
  // Where the current catalogue came from; empty when none is loaded.
  const std::string& catalogSource() const;
  std::vector<Product> products() const;
  std::optional<Product> FindProduct(const std::string& productId) const;

  // ---- system side ----
  // Opens the purchase sheet of `productId`. Refusals (no catalogue, unknown product, a purchase already
  // pending, an owned non-consumable) reach the failure listeners on the next frame.
  void Purchase(const std::string& productId);
  // Re-reports every owned non-consumable in catalogue order, then calls `done(true)`.
  void RestorePurchases(std::function<void(bool)> done = {});
  bool IsOwned(const std::string& productId) const;

  // Return an id for the matching Unsubscribe.
  int SubscribePurchaseComplete(std::function<void(const Product&)> fn);
  int SubscribePurchaseFailed(std::function<void(const Product&, PurchaseFailureReason)> fn);
  void UnsubscribePurchaseComplete(int id);
  void UnsubscribePurchaseFailed(int id);

  // ---- world side ----
  std::optional<PendingPurchase> pending() const;
  // Each returns false when no purchase is pending.
  bool CompletePending();
  bool CancelPending();
  bool FailPending(PurchaseFailureReason reason = PurchaseFailureReason::PaymentDeclined);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sdk::iap
