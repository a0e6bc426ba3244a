#pragma once
// The pointer path: where each UI element is on the screen and what a press at a point lands on. Every
// press goes through here: PressButton, the scenario probes, the autoplay player and the browser view.
//
// Screen coordinates are pixels of the device's screen, origin at the bottom-left corner, y up.
//
// Layout. A root Canvas (screen space) fills the screen; its CanvasScaler says how many pixels a canvas
// unit is. Below it each element takes its rectangle from its RectTransform inside its parent's rectangle
// (anchors, pivot, size delta and anchored position in canvas units), then its transform's scale about the
// pivot; an element without a RectTransform fills its parent. World-space canvases, and objects outside
// any canvas, are not on the screen.
//
// The raycast. Raycast targets are the shown, enabled Graphics (Image, Text, RawImage) whose raycastTarget
// is on and that lie under no CanvasGroup with blocksRaycasts off. They are stacked by the sortingOrder of
// their nearest Canvas, then in hierarchy order (scene order, then depth first): later is on top. Screen
// covers lie above every canvas. A press lands on the topmost target under its point and goes to the
// nearest object at or above that target that handles presses (a Button or a pointer handler), as a tap
// on a button's label reaches the button.
//
// Screen covers. Whatever takes the screen, or a rectangle of it, without being a UI element -- an
// advert's full-screen interstitial, a banner at a position and size -- registers a cover while it is on
// screen and removes it when it leaves:
//
//   int id = eng::ScreenCovers::Of(engine).Add({"AdMob banner", false, {0, 0, 1080, 160}});
//   ...
//   eng::ScreenCovers::Of(engine).Remove(id);
//
// A press on a cover reaches nothing under it (its onPress, if any, gets the point), and a refusal to
// press a button under it names the cover.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/KeptValues.h"
#include "platform/engine/Math.h"
#include "platform/media/Texture.h"

namespace eng {

class Engine;
class GameObject;
class Button;
class Canvas;

struct ScreenCover {
  std::string name;       // how a refusal names it ("AdMob interstitial")
  bool fullScreen = true;
  Rect rect;              // in screen pixels, when not full screen
  int order = 0;          // among covers, higher is on top (equal: the later added)
  std::function<void(Vec2)> onPress;  // a press that lands on it, with the point (optional)
};

// The covers on screen now; an engine service, one set per session.
class ScreenCovers {
 public:
  static ScreenCovers& Of(Engine& engine);
  // Returns the cover's id (positive).
  int Add(ScreenCover cover);
  // Moves or resizes a cover; false for an unknown id.
  bool Update(int id, ScreenCover cover);
  void Remove(int id);
  void Clear() {
    covers_.clear();
    ++version_;
  }
  // Goes up whenever a cover comes, goes or changes.
  uint64_t version() const { return version_; }

  struct Entry {
    int id;
    ScreenCover cover;
  };
  // Bottom first.
  const std::vector<Entry>& entries() const { return covers_; }

 private:
  std::vector<Entry> covers_;
  int nextId_ = 1;
  uint64_t version_ = 0;
};

// The enabled canvases on active objects; an engine service, one register per session. The layout starts
// from these instead of searching the whole world for canvases at every look.
class ScreenCanvases {
 public:
  static ScreenCanvases& Of(Engine& engine);
  void Add(Canvas* canvas);
  void Remove(Canvas* canvas);

  // The objects a walk over every scene would start a layout at, in the order it would meet them: those
  // with a Canvas and without one on any ancestor.
  const std::vector<GameObject*>& LayoutRoots(Engine& engine);

 private:
  std::vector<Canvas*> canvases_;
  // Kept between looks so that a look allocates nothing once warm.
  std::vector<std::pair<std::vector<uint32_t>, GameObject*>> ordered_;
  std::vector<GameObject*> roots_;
};

// The device's screen in pixels.
Vec2 ScreenSize(Engine& engine);

bool RectContains(const Rect& r, Vec2 p);

// One laid-out element on the screen.
struct ScreenElement {
  GameObject* object = nullptr;
  Rect rect;                   // screen pixels
  int sortingOrder = 0;        // of its nearest canvas
  bool raycastTarget = false;  // a Graphic on it receives presses
  bool button = false;         // it has a Button
  long parent = -1;            // the element of its parent object, in elements(); -1 at a layout root
};

// What a press at a point lands on.
struct PointerHit {
  GameObject* target = nullptr;    // the topmost raycast target under the point (null: a cover or nothing)
  GameObject* receiver = nullptr;  // the object at or above it that handles the press (null: none)
  const ScreenCover* cover = nullptr;
  int coverId = 0;
  // The object path of the target or the name of the cover; empty when nothing is there.
  std::string what;
};

// The screen as it is now: every shown element under a screen-space canvas with its rectangle, and the
// raycast over them. One per session, laid out again only when something it was laid out from has
// changed: the hierarchy (Engine::structureVersion), the screen's size, or one of the values it read
// (scales, rectangles, sort orders and render modes, raycast and blocking flags, scaler settings), each
// kept as a copy and compared at the next look. Covers are asked at every raycast.
class ScreenLayout {
 public:
  // The layout of the screen now; the reference holds until the next call for the same engine.
  static const ScreenLayout& Of(Engine& engine);
  ScreenLayout(const ScreenLayout&) = delete;
  ScreenLayout& operator=(const ScreenLayout&) = delete;

  // Elements in scene order (scenes, then depth first); the raycast stacks them by sort order.
  const std::vector<ScreenElement>& elements() const { return elements_; }
  // The element of `object`; null when it is not on the screen. The first call after a layout sorts the
  // elements by object; a look that only follows the elements and their parents never pays for it.
  const ScreenElement* Find(const GameObject* object) const;
  // `named` false leaves PointerHit::what empty for an object hit (when only the objects matter).
  PointerHit Raycast(Vec2 point, bool named = true) const;
  // The elements with a Button, in scene order.
  const std::vector<const ScreenElement*>& buttons() const { return buttons_; }
  Vec2 screen() const { return screen_; }
  // Goes up each time the screen is laid out again: what was worked out from a layout holds while it
  // stays the same.
  uint64_t generation() const { return generation_; }

 private:
  explicit ScreenLayout(Engine& engine);
  bool Current() const;
  void Lay();
  void StackTargets();

  Engine& engine_;
  Vec2 screen_;
  std::vector<ScreenElement> elements_;
  std::vector<size_t> targets_;  // indexes of raycast targets in stacking order, bottom first
  std::vector<const ScreenElement*> buttons_;
  mutable std::vector<std::pair<const GameObject*, size_t>> index_;  // element of each object, sorted by object
  mutable bool indexed_ = false;
  std::vector<size_t> stacking_;  // while stacking by sort order
  std::vector<int> orders_;
  // The object that takes a press landing on each element, found at its first hit: it stays while the
  // hierarchy does (components come, go and switch on or off only through it).
  struct Receiver {
    GameObject* object = nullptr;
    bool known = false;
  };
  mutable std::vector<Receiver> receivers_;
  KeptValues read_;
  uint64_t structure_ = 0;
  uint64_t generation_ = 0;
  bool valid_ = false;
};

// The point where a person taps `button`: the centre of its rectangle, when that is on the screen.
bool TapPoint(const ScreenLayout& layout, const Button& button, Vec2& point, std::string* why = nullptr);
// The same for the button's element of `layout`.
bool TapPoint(const ScreenLayout& layout, const ScreenElement& element, Vec2& point, std::string* why = nullptr);

}  // namespace eng
