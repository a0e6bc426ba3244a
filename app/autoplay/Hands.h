#pragma once
// What the person holding the phone can do to the game, and nothing more: tap a button, steer the
// character or the car, answer a dialog, finish or abandon a purchase, leave the app and come back, lose
// the network, pick up another phone. The player and the scenario runner act only through this.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace eng {
class Collider;
class Engine;
class GameObject;
class Scene;
}  // namespace eng

namespace sdk::controllers {
class CarController;
class ThirdPersonController;
}  // namespace sdk::controllers

namespace autoplay {

struct Outcome {
  bool ok = false;
  std::string error;  // why not, when !ok
  explicit operator bool() const { return ok; }
  static Outcome Ok() { return {true, {}}; }
  static Outcome Fail(std::string why) { return {false, std::move(why)}; }
};

class Hands {
 public:
  explicit Hands(eng::Engine& engine) : engine_(engine) {}

  // A tap on the button at `path`.
  Outcome Press(std::string_view path);

  // A drag of `delta` (screen pixels) over the object at `path`, as a finger turns the preview.
  Outcome Drag(std::string_view path, eng::Vec2 delta);

  // A system dialog on screen.
  struct Dialog {
    bool consent = false;  // the consent dialog (answered with AcceptConsent), else a native popup
    std::string text;      // title and message, or the consent sections
    std::vector<std::string> buttons;
  };
  // The native popups, oldest first, then the consent dialog.
  std::vector<Dialog> Dialogs() const;
  bool DialogOpen() const;
  // Presses button `index` (0 = first, also a message's only button) of the oldest native popup.
  Outcome AnswerPopup(int index);
  // Closes the consent dialog, with its personalisation switches set to `personalised` first.
  Outcome AcceptConsent(bool personalised);

  // The purchase sheet on screen, by product id (empty: none); finishing it pays, cancelling does not.
  std::string PendingPurchase() const;
  Outcome CompletePurchase();
  Outcome CancelPurchase();

  // What the thumbs steer: the car while its driving controls are on screen, else the character whose
  // on-foot controls are; null when neither can be steered now.
  eng::GameObject* Body() const;
  // Walks (or drives) toward `point` until told otherwise; the controllers stop by themselves there.
  void SteerToward(eng::Vec3 point);
  void StopSteering();
  // Whether a collider of `body` overlaps a collider of `target`.
  static bool Touching(const eng::GameObject& body, const eng::GameObject& target);
  // The same with the colliders of the body (at and below it) and of the target already gathered.
  static bool Touching(const std::vector<eng::Collider*>& body, const std::vector<eng::Collider*>& target);

  // Leaves the app (home button) and comes back to it.
  void SendToBackground();
  void ReturnToForeground();
  // "NotReachable", "ReachableViaCarrierDataNetwork" or "ReachableViaLocalAreaNetwork".
  Outcome SetReachability(std::string_view name);
  // Takes the device profile in `file`; the previous profile stays when the file is bad.
  Outcome UseDeviceProfile(const std::string& file);

 private:
  // The controllers of the loaded scenes, found again whenever the set of scenes changes.
  void FindControllers() const;

  eng::Engine& engine_;
  mutable std::vector<eng::Ref<sdk::controllers::CarController>> cars_;
  mutable std::vector<eng::Ref<sdk::controllers::ThirdPersonController>> walkers_;
  mutable std::vector<const eng::Scene*> scenesSeen_;
  mutable std::vector<eng::Ref<eng::GameObject>> firstRoots_;
};

}  // namespace autoplay
