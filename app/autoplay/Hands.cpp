/*
 * Carries out taps, drags, dialog answers, purchases, steering and device changes by entering the
 * engine's scope and passing the request to the engine, the device or the SDK singleton concerned.
 * Acts that can fail report it as an Outcome carrying the reason. Popups, consent and purchases
 * are asked for afresh on each call, so a caller may query and then answer without holding
 * anything in between. The state kept between calls is the controller cache, which FindControllers
 * refills and Body reads.
 */
#include "app/autoplay/Hands.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/controllers/ControllerInput.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/iap/Purchasing.h"
#include "platform/sdk/popup/NativePopups.h"
#include "platform/ui/WorldInput.h"

namespace autoplay {

namespace {
// Joins reason and detail with a colon, so "a" and "b" give "a: b"; an empty detail leaves the
// reason alone, without a trailing colon.
Outcome FromResult(const eng::Result& r) {
  if (r) return Outcome::Ok();
  return Outcome::Fail(r.detail.empty() ? r.reason : r.reason + ": " + r.detail);
}
}  // namespace

Outcome Hands::Press(std::string_view path) {
  // Scopes nest: Player::Tick already holds one for the same engine when it gets here.
  eng::Engine::Scope scope(engine_);
  return FromResult(eng::PressButton(engine_, path));
}

Outcome Hands::Drag(std::string_view path, eng::Vec2 delta) {
  eng::Engine::Scope scope(engine_);
  return FromResult(eng::DragObject(engine_, path, delta));
}

std::vector<Hands::Dialog> Hands::Dialogs() const {
  eng::Engine::Scope scope(engine_);
  std::vector<Dialog> out;
  // The player cuts this text at the first ": " to count popups by title, so the separator must
  // stay the same in both places.
  for (const auto& p : sdk::popup::NativePopups::Get().pending()) out.push_back({false, p.title + ": " + p.message, p.buttons});
  if (auto dialog = sdk::consent::Consent::Get().openDialog()) {
    std::string titles;
    // Sections titled A and B give "consent: A, B".
    for (const auto& s : dialog->sections) titles += (titles.empty() ? "" : ", ") + s.title;
    out.push_back({true, "consent: " + titles, {"accept"}});
  }
  return out;
}

// The purchase sheet is not covered here; Player::Classify asks PendingPurchase separately.
bool Hands::DialogOpen() const {
  eng::Engine::Scope scope(engine_);
  return !sdk::popup::NativePopups::Get().pending().empty() || sdk::consent::Consent::Get().IsDialogVisible();
}

Outcome Hands::AnswerPopup(int index) {
  eng::Engine::Scope scope(engine_);
  auto& popups = sdk::popup::NativePopups::Get();
  auto pending = popups.pending();
  // Must come before front(), which is undefined on an empty list.
  if (pending.empty()) return Outcome::Fail("no popup on screen");
  std::string error;
  if (!popups.Answer(pending.front().id, index, &error)) return Outcome::Fail(error);
  return Outcome::Ok();
}

Outcome Hands::AcceptConsent(bool personalised) {
  eng::Engine::Scope scope(engine_);
  auto& consent = sdk::consent::Consent::Get();
  auto dialog = consent.openDialog();
  if (!dialog) return Outcome::Fail("no consent dialog on screen");
  std::string error;
  // Switches are set before accept is pressed. A failing switch returns at once, with accept not
  // pressed and no undoing here of the switches already set.
  for (const auto& section : dialog->sections)
    if (section.hasSwitch && !consent.SetSwitch(section.id, personalised, &error)) return Outcome::Fail(error);
  if (!consent.PressAccept(&error)) return Outcome::Fail(error);
  return Outcome::Ok();
}

std::string Hands::PendingPurchase() const {
  eng::Engine::Scope scope(engine_);
  auto pending = sdk::iap::Purchasing::Get().pending();
  return pending ? pending->product.id : std::string();
}

Outcome Hands::CompletePurchase() {
  eng::Engine::Scope scope(engine_);
  if (!sdk::iap::Purchasing::Get().CompletePending()) return Outcome::Fail("no purchase waiting for the player");
  return Outcome::Ok();
}

Outcome Hands::CancelPurchase() {
  eng::Engine::Scope scope(engine_);
  if (!sdk::iap::Purchasing::Get().CancelPending()) return Outcome::Fail("no purchase waiting for the player");
  return Outcome::Ok();
}

namespace {

// A controller without a controls object counts as shown, so it can still be steered.
bool ControlsShown(const eng::Ref<eng::GameObject>& controls) { return !controls || eng::IsShown(*controls); }

}  // namespace

void Hands::FindControllers() const {
  // A scene reloaded under the same record is told apart by its first root object, which is gone.
  bool same = scenesSeen_.size() == engine_.scenes().size();
  // The size test above keeps the index within both lists. A destroyed root reads as null from its
  // Ref and so differs from the reloaded scene's first root; a scene that had no roots and still
  // has none counts as unchanged.
  for (size_t i = 0; same && i < scenesSeen_.size(); ++i) {
    const eng::Scene* scene = engine_.scenes()[i].get();
    same = scenesSeen_[i] == scene &&
           firstRoots_[i].get() == (scene->rootObjects().empty() ? nullptr : scene->rootObjects().front());
  }
  if (same) return;
  scenesSeen_.clear();
  firstRoots_.clear();
  for (const auto& scene : engine_.scenes()) {
    // This raw pointer is only compared, never followed, so it may outlive its scene.
    scenesSeen_.push_back(scene.get());
    firstRoots_.emplace_back(scene->rootObjects().empty() ? nullptr : scene->rootObjects().front());
  }
  cars_.clear();
  walkers_.clear();
  // One walk over every object for both kinds, each kept in the order the walk meets it.
  engine_.ForEachObject(
      [this](eng::GameObject& go) {
        // Active state is not tested here but in Body on each call, so switching between car and
        // character needs no new walk.
        for (auto* car : go.GetComponents<sdk::controllers::CarController>()) cars_.emplace_back(car);
        for (auto* walker : go.GetComponents<sdk::controllers::ThirdPersonController>()) walkers_.emplace_back(walker);
      },
      true);
}

eng::GameObject* Hands::Body() const {
  eng::Engine::Scope scope(engine_);
  FindControllers();
  // The Ref test skips controllers destroyed since the walk; among several that qualify, the first
  // one met in the walk wins.
  for (const auto& car : cars_)
    if (car && car->isActiveAndEnabled() && ControlsShown(car->carUI)) return car->gameObject();
  for (const auto& walker : walkers_)
    if (walker && walker->isActiveAndEnabled() && ControlsShown(walker->controlsUI)) return walker->gameObject();
  return nullptr;
}

void Hands::SteerToward(eng::Vec3 point) {
  eng::Engine::Scope scope(engine_);
  auto& input = sdk::controllers::ControllerInput::Get();
  // Both kinds get the point, so the caller need not know whether it is walking or driving.
  input.MovePlayerToward(point);
  input.DriveCarToward(point);
}

void Hands::StopSteering() {
  eng::Engine::Scope scope(engine_);
  sdk::controllers::ControllerInput::Get().Stop();
}

bool Hands::Touching(const eng::GameObject& body, const eng::GameObject& target) {
  // The body is searched with its children, the target only on itself. The player keeps the body's
  // colliders between looks and calls the other overload directly.
  return Touching(const_cast<eng::GameObject&>(body).GetComponentsInChildren<eng::Collider>(),
                  target.GetComponents<eng::Collider>());
}

bool Hands::Touching(const std::vector<eng::Collider*>& mine, const std::vector<eng::Collider*>& target) {
  for (eng::Collider* other : target) {
    // A disabled target collider is dropped before the inner loop; an empty list on either side
    // gives false.
    if (!other->isActiveAndEnabled()) continue;
    for (eng::Collider* c : mine)
      if (c->isActiveAndEnabled() && eng::ColliderShape::Overlap(c->currentShape(), other->currentShape()))
        return true;
  }
  return false;
}

void Hands::SendToBackground() {
  eng::Engine::Scope scope(engine_);
  eng::Device::Of(engine_).SendToBackground(engine_);
}

void Hands::ReturnToForeground() {
  eng::Engine::Scope scope(engine_);
  eng::Device::Of(engine_).ReturnToForeground(engine_);
}

Outcome Hands::SetReachability(std::string_view name) {
  // The match is exact, case included. A new reachability value has to be added to this list and
  // to the error text below, which spells the names out by hand.
  for (auto r : {eng::NetworkReachability::NotReachable, eng::NetworkReachability::ReachableViaCarrierDataNetwork,
                 eng::NetworkReachability::ReachableViaLocalAreaNetwork})
    if (name == eng::NetworkReachabilityName(r)) {
      eng::Device::Of(engine_).SetInternetReachability(r);
      return Outcome::Ok();
    }
  return Outcome::Fail("unknown reachability '" + std::string(name) +
                       "' (NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)");
}

Outcome Hands::UseDeviceProfile(const std::string& file) {
  eng::Engine::Scope scope(engine_);
  std::string error;
  if (!eng::Device::Of(engine_).LoadProfile(file, &error)) return Outcome::Fail(error);
  return Outcome::Ok();
}

}  // namespace autoplay
