/*
 * Ties UI buttons and scenes to the purchasing service. The button hooks its click in Awake and
 * unhooks it in OnDestroy, while the price label is filled once in Start from the catalogue that
 * the loader brings in during its own Awake. The registrations at the end expose the types and
 * their editable fields by name.
 */
#include "platform/sdk/iap/IAPButton.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/io/Registry.h"
#include "platform/sdk/iap/Purchasing.h"
#include "platform/ui/Ui.h"

namespace sdk::iap {

void IAPButton::PurchaseProduct() {
  if (buttonType == IAPButtonType::Restore) Purchasing::Get().RestorePurchases();
  else Purchasing::Get().Purchase(productId);
}

void IAPButton::Awake() {
  eng::Button* button = GetComponent<eng::Button>();
  if (!button) return;
  button_ = button;
  // The listener checks this reference on each click, so a click after the component is gone does
  // nothing.
  eng::Ref<IAPButton> self(this);
  listener_ = button->onClick.AddListener([self] {
    if (self) self->PurchaseProduct();
  });
}

void IAPButton::Start() {
  if (!priceText || buttonType != IAPButtonType::Purchase) return;
  if (auto product = Purchasing::Get().FindProduct(productId)) priceText->text = product->price;
  else eng::Debug::LogWarning("IAPButton '" + gameObject()->path() + "': no product '" + productId + "' in the catalogue");
}

void IAPButton::OnDestroy() {
  // `button_` is set only together with `listener_`, so without a button there is nothing to
  // remove.
  if (button_) button_->onClick.RemoveListener(listener_);
}

void IAPCatalogLoader::Awake() {
  auto& purchasing = Purchasing::Get();
  // Another loader naming the same catalogue leaves the loaded one in place.
  if (purchasing.catalogSource() != catalog) purchasing.LoadCatalog(catalog);
}

}  // namespace sdk::iap

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(sdk::iap::IAPButtonType) {
  using sdk::iap::IAPButtonType;
  r.Enum<IAPButtonType>("IAPButtonType", {IO_ENUM_VALUES(IAPButtonType, Purchase, Restore)});
}

IO_REGISTER(sdk::iap::IAPButton) {
  using sdk::iap::IAPButton;
  // `button_` and `listener_` are left out because Awake sets them at run time.
  r.Component<IAPButton>("IAPButton")
      IO_FIELDS(IAPButton, productId, buttonType, priceText)
      IO_OPS(IAPButton, PurchaseProduct);
}

IO_REGISTER(sdk::iap::IAPCatalogLoader) {
  using sdk::iap::IAPCatalogLoader;
  r.Component<IAPCatalogLoader>("IAPCatalogLoader") IO_FIELDS(IAPCatalogLoader, catalog);
}

IO_REGISTER_TYPES(sdk::iap::RegisterIapTypes, sdk::iap::IAPButtonType, sdk::iap::IAPButton,
                  sdk::iap::IAPCatalogLoader)
