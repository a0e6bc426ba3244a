#pragma once
// Scene side of the purchase package. `IAPButton` sits on a UI button: a click starts the purchase of its
// product (or restores purchases), and its optional price label shows the catalogue's price text. The
// button's own onClick needs no binding. `IAPCatalogLoader` loads the product catalogue when its scene
// comes up.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace io { class Registry; }
namespace eng {
class Button;
class Text;
}  // namespace eng

namespace sdk::iap {

enum class IAPButtonType { Purchase, Restore };

class IAPButton : public eng::Component {
 public:
  std::string productId;
  IAPButtonType buttonType = IAPButtonType::Purchase;
  eng::Ref<eng::Text> priceText;

  // Purchase of `productId`, or restore, by `buttonType`.
  void PurchaseProduct();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  eng::Ref<eng::Button> button_;
  int listener_ = 0;
};

class IAPCatalogLoader : public eng::Component {
 public:
  std::string catalog;  // path under the asset root, e.g. "catalog/products.json"

  // Loads it unless it is already the current catalogue.
  void Awake() override;
};

void RegisterIapTypes(io::Registry& r);

}  // namespace sdk::iap
