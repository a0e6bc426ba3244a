/*
 * Turns a JSON catalogue into checked entries and carries a purchase from request to grant.
 * Purchase copies an entry into the one pending slot, and CompletePending or FailPending empties
 * it. Outcomes go through a deferred queue, so bound operations and listeners run after the caller
 * has returned. PlayerPrefs keeps what must outlast a run: ownership flags and a per-product count
 * of purchases completed but not yet granted. A catalogue has to be loaded before a purchase can
 * open, and a successful load also posts grants for purchases still counted from before.
 */
#include "platform/sdk/iap/Purchasing.h"

#include <algorithm>
#include <map>
#include <typeindex>

#include "platform/engine/Engine.h"
#include "platform/io/Assets.h"
#include "platform/io/DocumentCache.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/sdk/Deferred.h"
#include "platform/sdk/Listeners.h"
#include "platform/store/PlayerPrefs.h"

namespace sdk::iap {

namespace {

// Joined with a product id to form the settings key; the value 1 means owned and any other value
// reads as not owned. Changing this text would orphan the flags already stored.
constexpr const char* kOwnedPrefix = "sdk.iap.owned.";
// How many completed purchases of a product have not had their operations run yet. The real stores deliver
// a purchase again until the app has handled it, so one completed in the last frame of a run is not lost.
constexpr const char* kUndeliveredPrefix = "sdk.iap.undelivered.";

// Holds names rather than pointers: scenes can change between the catalogue load and the purchase,
// so the object and component are looked up when the call runs.
struct BoundCall {
  std::string target;  // object path; empty: the first object carrying the component
  std::string component;
  std::string method;
  // Keeps its default value when the catalogue gives no "arg". Its kind takes part in choosing the
  // operation.
  io::Arg arg;
};

// Copied whole for a pending or posted purchase, so the calls that run are those the catalogue
// listed when the purchase was opened.
struct Entry {
  Product product;
  std::vector<BoundCall> calls;
};

// The component of registered type `type` on `object`, also for components added in code (which carry
// no type info of their own).
eng::Component* ComponentOfType(const eng::GameObject& object, const io::TypeInfo& type) {
  for (const auto& c : object.components()) {
    // A component marked for destruction can still be in the list; skipping it lets a live one of
    // the same type be found instead.
    if (c->destroyRequested()) continue;
    const io::TypeInfo* t = c->typeInfo() ? c->typeInfo() : io::Registry::Global().Find(std::type_index(typeid(*c)));
    if (t && t->IsA(&type)) return c.get();
  }
  return nullptr;
}

// Adds a message to `errors` for each problem found. Faults that later steps depend on return at
// once, while an unknown member or a bad target only clears `ok`, so one pass can report several
// mistakes. `out` may be partly filled when the result is false, and the caller then drops it.
bool ParseCall(const io::Data& d, const std::string& where, BoundCall& out, std::vector<std::string>& errors) {
  if (!d.isObject()) {
    errors.push_back(where + ": expected an object {target, component, method, arg}");
    return false;
  }
  bool ok = true;
  for (const auto& [k, v] : d.members())
    if (k != "target" && k != "component" && k != "method" && k != "arg") {
      errors.push_back(where + ": unknown member '" + k + "'");
      ok = false;
    }
  const io::Data* target = d.Get("target");
  const io::Data* component = d.Get("component");
  const io::Data* method = d.Get("method");
  if (target && !target->isString()) {
    errors.push_back(where + ": \"target\" must be an object path");
    ok = false;
  }
  if (!component || !component->isString() || component->asString().empty() || !method || !method->isString() ||
      method->asString().empty()) {
    errors.push_back(where + ": needs \"component\" and \"method\" texts");
    return false;
  }
  out.target = target && target->isString() ? target->asString() : "";
  out.component = component->asString();
  out.method = method->asString();
  if (const io::Data* a = d.Get("arg")) {
    io::LoadContext ctx;
    if (!io::ReadArg(*a, out.arg, ctx)) {
      errors.push_back(where + ": \"arg\" must be an int, float, string or bool");
      return false;
    }
  }
  const io::TypeInfo* t = io::Registry::Global().Find(out.component);
  if (!t || t->category != io::TypeInfo::Category::Component) {
    errors.push_back(where + ": unknown component type '" + out.component + "'");
    return false;
  }
  // The lookup needs both name and argument kind. With "method": "addCoins" and "arg": 5000 the
  // component type must have an addCoins that takes an int; a call without "arg" is matched by the
  // kind of a default io::Arg.
  if (!t->FindOp(out.method, io::KindOf(out.arg))) {
    errors.push_back(where + ": " + t->name + " has no operation '" + out.method + "' taking " +
                     io::ArgKindName(io::KindOf(out.arg)));
    return false;
  }
  return ok;
}

// The result is true only if `errors` is empty at the end, so messages already in it on entry
// count too. `out` can hold faulty products after a failure and must then be thrown away.
bool ParseCatalog(const io::Data& doc, std::vector<Entry>& out, std::vector<std::string>& errors) {
  if (!doc.isObject()) {
    errors.push_back("expected an object with \"products\"");
    return false;
  }
  // Unknown members count as errors, so a misspelt name fails the load instead of being silently
  // ignored.
  for (const auto& [k, v] : doc.members())
    if (k != "products") errors.push_back("unknown member '" + k + "'");
  const io::Data* products = doc.Get("products");
  if (!products || !products->isArray()) {
    errors.push_back("\"products\" must be an array");
    return false;
  }
  for (size_t i = 0; i < products->items().size(); ++i) {
    const io::Data& p = products->items()[i];
    // Grows into a path for the messages: the first call of the second product reads products[1]
    // 'some_id'.onPurchase[0].
    std::string where = "products[" + std::to_string(i) + "]";
    if (!p.isObject()) {
      errors.push_back(where + ": expected an object");
      continue;
    }
    for (const auto& [k, v] : p.members())
      if (k != "id" && k != "type" && k != "price" && k != "title" && k != "onPurchase")
        errors.push_back(where + ": unknown member '" + k + "'");
    Entry e;
    const io::Data* id = p.Get("id");
    if (!id || !id->isString() || id->asString().empty()) {
      errors.push_back(where + ": needs a non-empty \"id\"");
      continue;
    }
    e.product.id = id->asString();
    where += " '" + e.product.id + "'";
    // Ids must be unique because Find returns the first match and the PlayerPrefs keys are built
    // from the id: two entries would share one ownership flag and one undelivered count.
    for (const Entry& earlier : out)
      if (earlier.product.id == e.product.id) errors.push_back(where + ": duplicate product id");
    const io::Data* type = p.Get("type");
    // A missing or non-text type becomes the empty string, which matches neither name and so ends
    // in the error branch.
    std::string typeName = type && type->isString() ? type->asString() : "";
    if (typeName == "Consumable") e.product.type = ProductType::Consumable;
    else if (typeName == "NonConsumable") e.product.type = ProductType::NonConsumable;
    else errors.push_back(where + ": \"type\" must be \"Consumable\" or \"NonConsumable\"");
    // Both texts are optional; only a member that is present with the wrong type is reported.
    for (const char* text : {"price", "title"})
      if (const io::Data* v = p.Get(text); v && !v->isString()) errors.push_back(where + ": \"" + text + "\" must be a text");
    e.product.price = p.GetString("price");
    e.product.title = p.GetString("title");
    if (const io::Data* calls = p.Get("onPurchase")) {
      if (!calls->isArray()) {
        errors.push_back(where + ": \"onPurchase\" must be an array");
      } else {
        for (size_t c = 0; c < calls->items().size(); ++c) {
          BoundCall call;
          if (ParseCall(calls->items()[c], where + ".onPurchase[" + std::to_string(c) + "]", call, errors))
            e.calls.push_back(std::move(call));
        }
      }
    }
    // Added even when errors were recorded for it, so that later products are still compared with
    // its id.
    out.push_back(std::move(e));
  }
  return errors.empty();
}

}  // namespace

// The switch has no default label, which lets compilers warn when a new enumerator lacks a case;
// the last return covers values outside the enum.
const char* FailureReasonName(PurchaseFailureReason r) {
  switch (r) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "?";
}

// Posted callbacks hold this object's raw address, so it must stay in one place and not be moved
// or copied.
struct Purchasing::State {
  eng::Engine* engine = nullptr;
  std::vector<Entry> catalog;
  // Doubles as the loaded flag: Purchase reports PurchasingUnavailable while it is empty.
  std::string source;
  // Set while a purchase sheet is open. Having a single slot is what limits the game to one
  // purchase at a time.
  std::optional<Entry> pending;
  Listeners<const Product&> completed;
  Listeners<const Product&, PurchaseFailureReason> failed;
  Deferred later;
  std::map<std::string, int> posted;  // grants this run has posted and not yet run, by product

  // The returned pointer leads into `catalog` and dangles once a load replaces it, so copy the
  // entry before anything that could reload.
  const Entry* Find(const std::string& id) const {
    for (const Entry& e : catalog)
      if (e.product.id == id) return &e;
    return nullptr;
  }

  // The warning is logged at once, the listeners hear later. The product is taken by value because
  // the callback outlives the caller's copy.
  void Fail(Product product, PurchaseFailureReason reason) {
    eng::Debug::LogWarning("IAP: purchase of '" + product.id + "' failed: " + FailureReasonName(reason));
    later.Post([this, product = std::move(product), reason] { failed.Invoke(product, reason); });
  }

  // Calls the product's operations, then tells the listeners.
  void Grant(const Entry& e) {
    // Calls run in catalogue order, and one that fails is logged by Run without stopping the rest
    // or the completed event. `e` must not refer into `catalog`, since an operation may reload it.
    for (const BoundCall& call : e.calls) Run(e.product, call);
    completed.Invoke(e.product);
  }

  // A completed purchase: counted as undelivered until its grant has run on a later frame.
  void Deliver(Entry e) {
    const std::string key = kUndeliveredPrefix + e.product.id;
    // Raised before the grant is posted, so a run that ends in between leaves the purchase on
    // record. A negative stored value counts as zero: -2 becomes 1, not -1.
    eng::PlayerPrefs::SetInt(key, std::max(0, eng::PlayerPrefs::GetInt(key)) + 1);
    PostGrant(std::move(e));
  }

  // The grant of a counted purchase, which takes it off the count once its operations have run.
  void PostGrant(Entry e) {
    // Lets DeliverEarlier tell grants already queued in this run from those left by an earlier
    // one.
    ++posted[e.product.id];
    later.Post([this, e = std::move(e)] {
      --posted[e.product.id];
      Grant(e);
      const std::string key = kUndeliveredPrefix + e.product.id;
      // Read afresh, because further purchases may have been counted since this one was posted.
      // With two on the count, the first grant stores 1 and the second removes the key.
      const int left = eng::PlayerPrefs::GetInt(key) - 1;
      if (left > 0) eng::PlayerPrefs::SetInt(key, left);
      else eng::PlayerPrefs::DeleteKey(key);
    });
  }

  // Purchases an earlier run completed but ended before granting, delivered once the catalogue names them.
  void DeliverEarlier() {
    for (const Entry& e : catalog) {
      auto it = posted.find(e.product.id);
      const int inFlight = it == posted.end() ? 0 : it->second;
      // A catalogue reload can happen while grants are queued, and those are in the stored count
      // too. With 3 stored and 1 in flight, 2 are posted here.
      const int count = eng::PlayerPrefs::GetInt(kUndeliveredPrefix + e.product.id) - inFlight;
      if (count <= 0) continue;
      eng::Debug::Log("IAP: " + std::to_string(count) + " earlier purchase(s) of '" + e.product.id +
                      "' not yet delivered; delivering them now");
      // PostGrant rather than Deliver, because these purchases are already in the stored count and
      // Deliver would add them again. Products the catalogue does not name keep their count for a
      // later load.
      for (int i = 0; i < count; ++i) PostGrant(e);
    }
  }

  // Resolves the names to a live component and invokes the operation. A failed lookup is logged
  // with the product and call in the text and ends only this call.
  void Run(const Product& product, const BoundCall& call) {
    std::string what = "IAP: product '" + product.id + "': " + call.component + "." + call.method + ": ";
    const io::TypeInfo* type = io::Registry::Global().Find(call.component);
    if (!type) {
      eng::Debug::LogError(what + "component type is no longer registered");
      return;
    }
    eng::Component* target = nullptr;
    if (!call.target.empty()) {
      eng::GameObject* go = engine->FindByPath(call.target);
      if (!go) {
        eng::Debug::LogError(what + "no object '" + call.target + "' in the loaded scenes");
        return;
      }
      target = ComponentOfType(*go, *type);
    } else {
      // The walk has no early exit, so the null test is what makes the first match win.
      engine->ForEachObject([&](eng::GameObject& go) {
        if (!target) target = ComponentOfType(go, *type);
      }, true);
    }
    if (!target) {
      eng::Debug::LogError(what + "no " + call.component + " in the loaded scenes");
      return;
    }
    std::string error;
    if (!io::Registry::Global().Invoke(*target, call.method, call.arg, &error)) eng::Debug::LogError(what + error);
  }
};

Purchasing::Purchasing() : state_(std::make_shared<State>()) { state_->engine = &eng::Engine::Current(); }

Purchasing::~Purchasing() = default;

Purchasing& Purchasing::Get() { return eng::Engine::Current().EnsureService<Purchasing>(); }

namespace {
// Takes a parsed catalogue, or reports why it cannot; `parseError` is set when the text did not parse.
bool TakeCatalog(Purchasing::State& s, const io::Data& doc, const std::string& parseError,
                 const std::string& sourceName, std::string* error) {
  // Parsing fills a local vector that replaces the current catalogue only when no error was found.
  std::vector<std::string> errors;
  std::vector<Entry> catalog;
  if (!parseError.empty()) errors.push_back(parseError);
  else ParseCatalog(doc, catalog, errors);
  if (!errors.empty()) {
    std::string message = "IAP catalogue '" + sourceName + "': ";
    // Joins every error into one message, with the separator left out before the first: "a; b".
    for (size_t i = 0; i < errors.size(); ++i) message += (i ? "; " : "") + errors[i];
    eng::Debug::LogError(message);
    if (error) *error = message;
    return false;
  }
  s.catalog = std::move(catalog);
  s.source = sourceName;
  // Must come after the new catalogue is in place, since it walks `s.catalog` to find the products
  // to grant.
  s.DeliverEarlier();
  return true;
}
}  // namespace

bool Purchasing::LoadCatalog(const std::string& assetPath, std::string* error) {
  std::string parseError;
  // Parsed once for every session of the process, as the scenes are.
  std::shared_ptr<const io::Data> doc = io::DocumentCache::Process()->Get(
      state_->engine->Service<io::AssetDb>().FullPath(assetPath), parseError);
  // TakeCatalog recognises a failed parse by a non-empty message, so a missing document must not
  // arrive without one.
  if (!doc && parseError.empty()) parseError = "cannot be read";
  return TakeCatalog(*state_, doc ? *doc : io::Data(), parseError, assetPath, error);
}

bool Purchasing::LoadCatalogText(const std::string& json, const std::string& sourceName, std::string* error) {
  io::Data doc;
  std::string parseError;
  if (!io::Data::Parse(json, doc, parseError) && parseError.empty()) parseError = "not a JSON document";
  return TakeCatalog(*state_, doc, parseError, sourceName, error);
}

const std::string& Purchasing::catalogSource() const { return state_->source; }

// Returns copies in catalogue order, which stay valid after a reload; the bound calls are left
// out.
std::vector<Product> Purchasing::products() const {
  std::vector<Product> out;
  for (const Entry& e : state_->catalog) out.push_back(e.product);
  return out;
}

std::optional<Product> Purchasing::FindProduct(const std::string& productId) const {
  if (const Entry* e = state_->Find(productId)) return e->product;
  return std::nullopt;
}

// The order of the checks decides which reason is reported: asking for an owned product while
// another purchase is pending gives ExistingPurchasePending, not DuplicateTransaction. On success
// nothing is posted; the open sheet is seen through pending().
void Purchasing::Purchase(const std::string& productId) {
  State& s = *state_;
  const Entry* e = s.Find(productId);
  Product shown = e ? e->product : Product{productId, ProductType::Consumable, "", ""};
  if (s.source.empty()) return s.Fail(shown, PurchaseFailureReason::PurchasingUnavailable);
  if (!e) return s.Fail(shown, PurchaseFailureReason::ProductUnavailable);
  if (s.pending) return s.Fail(shown, PurchaseFailureReason::ExistingPurchasePending);
  if (e->product.type == ProductType::NonConsumable && IsOwned(productId))
    return s.Fail(shown, PurchaseFailureReason::DuplicateTransaction);
  s.pending = *e;  // a copy: a catalogue reload does not change a purchase under way
}

// The catalogue and the ownership flags are read when the callback runs, not when this is called.
// `done` receives true even if nothing was owned.
void Purchasing::RestorePurchases(std::function<void(bool)> done) {
  State* s = state_.get();
  s->later.Post([s, done = std::move(done)] {
    int restored = 0;
    auto catalog = s->catalog;  // an operation may reload the catalogue
    for (const Entry& e : catalog)
      if (e.product.type == ProductType::NonConsumable && eng::PlayerPrefs::GetInt(kOwnedPrefix + e.product.id) == 1) {
        // Granted directly, not through Deliver, so a restore leaves the undelivered counts alone.
        s->Grant(e);
        ++restored;
      }
    eng::Debug::Log("IAP: restored " + std::to_string(restored) + " purchases");
    if (done) done(true);
  });
}

bool Purchasing::IsOwned(const std::string& productId) const {
  // Asks only the stored flag, so it also answers for products that the current catalogue does not
  // name.
  return eng::PlayerPrefs::GetInt(kOwnedPrefix + productId) == 1;
}

int Purchasing::SubscribePurchaseComplete(std::function<void(const Product&)> fn) {
  return state_->completed.Add(std::move(fn));
}
int Purchasing::SubscribePurchaseFailed(std::function<void(const Product&, PurchaseFailureReason)> fn) {
  return state_->failed.Add(std::move(fn));
}
void Purchasing::UnsubscribePurchaseComplete(int id) { state_->completed.Remove(id); }
void Purchasing::UnsubscribePurchaseFailed(int id) { state_->failed.Remove(id); }

std::optional<PendingPurchase> Purchasing::pending() const {
  if (!state_->pending) return std::nullopt;
  return PendingPurchase{state_->pending->product};
}

bool Purchasing::CompletePending() {
  State* s = state_.get();
  if (!s->pending) return false;
  Entry e = std::move(*s->pending);
  // Moving out of an optional leaves it engaged, so without this reset the slot would still look
  // occupied and block the next purchase.
  s->pending.reset();
  // Ownership is recorded at once, so a purchase the game has not yet granted can still be restored.
  if (e.product.type == ProductType::NonConsumable) eng::PlayerPrefs::SetInt(kOwnedPrefix + e.product.id, 1);
  eng::Debug::Log("IAP: purchase of '" + e.product.id + "' completed");
  s->Deliver(std::move(e));
  return true;
}

bool Purchasing::CancelPending() { return FailPending(PurchaseFailureReason::UserCancelled); }

bool Purchasing::FailPending(PurchaseFailureReason reason) {
  State& s = *state_;
  if (!s.pending) return false;
  // Copied first, because the reset on the next line destroys the entry it comes from.
  Product p = s.pending->product;
  s.pending.reset();
  s.Fail(std::move(p), reason);
  return true;
}

}  // namespace sdk::iap
