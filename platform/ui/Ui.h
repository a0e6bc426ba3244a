#pragma once
// User-interface elements: texts, images, sliders, buttons, toggles, canvases, scroll views, layout data
// and pointer handlers. Nothing is drawn; the world side (WorldInput.h) presses and drags them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/io/Registry.h"
#include "platform/media/Texture.h"

namespace eng {

class Camera;

// Where a UI element sits inside its parent's rectangle (laid out by the pointer path, Pointer.h). An
// element without one fills its parent.
class RectTransform : public Component {
 public:
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }

 private:
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};
};

// Listeners of a value change: the calls set in the scene (with their own arguments), then the runtime
// listeners, which get the new value.
class FloatEvent {
 public:
  io::EventList persistent;  // set in the scene
  int AddListener(std::function<void(float)> fn);
  void RemoveListener(int id);
  void RemoveAllListeners() { runtime_.clear(); }
  void Invoke(float value);

 private:
  std::vector<std::pair<int, std::function<void(float)>>> runtime_;
  int nextId_ = 1;
};

class BoolEvent {
 public:
  io::EventList persistent;
  int AddListener(std::function<void(bool)> fn);
  void RemoveListener(int id);
  void RemoveAllListeners() { runtime_.clear(); }
  void Invoke(bool value);

 private:
  std::vector<std::pair<int, std::function<void(bool)>>> runtime_;
  int nextId_ = 1;
};

// Shared base of the controls a player can operate.
class Selectable : public Component {
 public:
  bool interactable = true;
  // Interactable, enabled, and not under a CanvasGroup that switches interaction off.
  bool IsInteractable() const;
};

class Button : public Selectable {
 public:
  io::EventList onClick;
  // Runs onClick when the button is active, enabled and interactable; returns whether it ran.
  bool Click();
};

class Toggle : public Selectable {
 public:
  BoolEvent onValueChanged;
  bool isOn() const { return isOn_; }
  void SetIsOn(bool v);
  void SetIsOnWithoutNotify(bool v) { isOn_ = v; }

 private:
  bool isOn_ = true;
};

class Slider : public Selectable {
 public:
  FloatEvent onValueChanged;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;

  float value() const { return value_; }
  // Clamped to minValue..maxValue (rounded with wholeNumbers); listeners run only when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

 private:
  float Constrain(float v) const;
  float value_ = 0;
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  int sortingOrder = 0;

  // Enabled canvases are on the screen's register (Pointer.h), where the layout starts.
  void OnEnable() override;
  void OnDisable() override;
};

// How many screen pixels a unit of a root canvas is. ScaleWithScreenSize scales a layout made for
// `referenceResolution` to the device's screen, blending the width and height ratios on a log scale
// (matchWidthOrHeight 0: width, 1: height), or taking the smaller (Expand) or larger (Shrink) one.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // ConstantPixelSize
  Vec2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;

  // The pixels per canvas unit on a screen of `screen` pixels.
  float ScaleFor(Vec2 screen) const;

 private:
  // The blend of the last call, asked again at every look with the same screen and settings.
  struct Blend {
    float rx = 0, ry = 0, m = 0, scale = 0;
  };
  mutable Blend lastBlend_;
};

// Fades and locks a UI subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class ScrollRect : public Component {
 public:
  Ref<Transform> content;
  bool horizontal = true;
  bool vertical = true;
  FloatEvent onValueChanged;  // the vertical position after a change

  Vec2 normalizedPosition() const { return position_; }
  // Each axis clamped to 0..1 (0 bottom/left, 1 top/right).
  void SetNormalizedPosition(Vec2 p);
  float verticalNormalizedPosition() const { return position_.y; }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({position_.x, v}); }
  float horizontalNormalizedPosition() const { return position_.x; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, position_.y}); }

 private:
  Vec2 position_{0, 1};
};

// ---- pointer input ------------------------------------------------------------------------------
// Components implement these next to Component to receive pointer events from the world side.

struct PointerEventData {
  Vec2 position;
  Vec2 delta;  // movement since the previous drag event
  int pointerId = 0;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };

// Scene-configured reactions to pointer events on its object.
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler,
                     public IPointerClickHandler, public IBeginDragHandler, public IDragHandler,
                     public IEndDragHandler {
 public:
  io::EventList pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag;
  void OnPointerDown(PointerEventData&) override { pointerDown.Invoke(); }
  void OnPointerUp(PointerEventData&) override { pointerUp.Invoke(); }
  void OnPointerClick(PointerEventData&) override { pointerClick.Invoke(); }
  void OnBeginDrag(PointerEventData&) override { beginDrag.Invoke(); }
  void OnDrag(PointerEventData&) override { drag.Invoke(); }
  void OnEndDrag(PointerEventData&) override { endDrag.Invoke(); }
};

// Every UI component, struct and enum, with their fields and operations.
void RegisterUiTypes(io::Registry& r);

}  // namespace eng

namespace io {
template <> struct Codec<eng::FloatEvent> { static bool Read(const Data& d, eng::FloatEvent& o, LoadContext& c); };
template <> struct Codec<eng::BoolEvent> { static bool Read(const Data& d, eng::BoolEvent& o, LoadContext& c); };
}  // namespace io
