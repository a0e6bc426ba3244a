#pragma once
// The world side of the UI: what a player's finger does. Tests, the autoplay player and the browser view
// press buttons and drag objects by object path ("Canvas/Menu/Play") or press at a screen point through
// these functions only. A press lands where the pointer path (Pointer.h) says.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace eng {

class Engine;
class GameObject;
class Button;

struct Result {
  bool ok = false;
  // Empty on success; otherwise "not found", "object inactive", "no button", "not interactable",
  // "not on screen", "covered", "nothing there", "no drag handler".
  std::string reason;
  // Where the reason applies (e.g. the ancestor that is inactive or scaled to 0).
  std::string detail;
  explicit operator bool() const { return ok; }
};

// Whether the object would be on screen: active in the hierarchy, no enabled-false Canvas above it, and
// neither it nor an ancestor scaled to 0 on x or y (the game hides UI roots that way).
bool IsShown(const GameObject& object, std::string* detail = nullptr);

// Taps the centre of the Button at `path`. Does nothing, and says why, when the object is missing, hidden
// ("object inactive", also for a zero scale), has no Button ("no button"), the Button is disabled or not
// interactable ("not interactable"), its rectangle is not on the screen ("not on screen"), or something
// else is on top at that point ("covered", detail "<what> covers <button>": a panel, a label of another
// button, an advert).
Result PressButton(Engine& engine, std::string_view path);
Result PressButton(Engine& engine, Button& button);
// Whether PressButton would press `button` now (no press happens); the refusal as PressButton gives it.
Result CanPress(Engine& engine, Button& button);
// A tap at a screen point (pixels, origin bottom-left): pointer down, up and click go to whatever the
// raycast finds there; a Button there is clicked when interactable. "nothing there" when the point hits
// no raycast target; a screen cover there takes the press. `detail` names what was hit.
Result PressAt(Engine& engine, Vec2 point);

// A full drag gesture over the object at `path`: pointer down, begin drag, one drag of `delta`, end drag,
// pointer up, delivered to its components that handle them. Fails like PressButton when hidden, and with
// "no drag handler" when nothing on the object handles drags.
Result DragObject(Engine& engine, std::string_view path, Vec2 delta);
// One drag event of `delta` (a frame of a longer gesture), without down/up.
Result DragStep(Engine& engine, std::string_view path, Vec2 delta);

struct ButtonInfo {
  Button* button = nullptr;
  std::string path;
  std::string label;  // text of the first Text at or below the button, if any
};
struct ButtonList {
  std::vector<ButtonInfo> items;
  // Goes up each time the list is worked out again: what was derived from it holds while it stays.
  uint64_t generation = 0;
};
// Every button that PressButton would press now, in scene order. Worked out again only when the
// layout, the covers or a value it read (interactable flags, scales, labels, names) has changed; the
// list holds until the next call for the same engine.
const ButtonList& ListButtons(Engine& engine);

}  // namespace eng
