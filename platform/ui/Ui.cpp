/*
 * Carries out the UI controls' behaviour and registers the UI types by name so that data can fill
 * their fields and call their operations. A control's setter limits the new value where it has a
 * range, returns if nothing changed, and otherwise stores the value before it invokes the value
 * event. Those events hold two lists: calls read from data and functions added by code. Operations
 * named in data run through the same methods that code calls, so both meet the same checks.
 * Canvases enter the ScreenCanvases register when enabled and leave it when disabled, which is
 * where a layout starts.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/media/FieldHelpers.h"
#include "platform/media/Renderer.h"
#include "platform/ui/Pointer.h"

namespace eng {

// ---- value events ---------------------------------------------------------------------------------

int FloatEvent::AddListener(std::function<void(float)> fn) {
  // Ids only count up, so the id of a removed listener is not handed out again and a late
  // RemoveListener with it cannot hit another listener.
  int id = nextId_++;
  runtime_.emplace_back(id, std::move(fn));
  return id;
}
// An unknown id matches no entry and changes nothing.
void FloatEvent::RemoveListener(int id) { std::erase_if(runtime_, [id](auto& l) { return l.first == id; }); }
void FloatEvent::Invoke(float value) {
  // With both lists copied first, a listener removed during this call still runs once more, and
  // one added during it waits for the next Invoke. Persistent calls run before runtime ones.
  auto calls = persistent.calls;  // a listener may change the lists
  auto runtime = runtime_;
  for (auto& c : calls) io::InvokeCall(c);
  for (auto& [id, fn] : runtime)
    if (fn) fn(value);
}

int BoolEvent::AddListener(std::function<void(bool)> fn) {
  int id = nextId_++;
  runtime_.emplace_back(id, std::move(fn));
  return id;
}
void BoolEvent::RemoveListener(int id) { std::erase_if(runtime_, [id](auto& l) { return l.first == id; }); }
void BoolEvent::Invoke(bool value) {
  // Copied for the same reason as in FloatEvent::Invoke: a listener may add or remove listeners
  // while the loops run.
  auto calls = persistent.calls;
  auto runtime = runtime_;
  for (auto& c : calls) io::InvokeCall(c);
  for (auto& [id, fn] : runtime)
    if (fn) fn(value);
}

// ---- controls -------------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
  // Walks from the control's own object up to the root. One enabled CanvasGroup with interactable
  // off is enough to block the control, and a group nearer to it cannot switch it back on.
  if (!interactable || !enabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && !g->destroyRequested() && g->enabled() && !g->interactable)
        return false;
  return true;
}

bool Button::Click() {
  // The object is checked before IsInteractable, which walks its transforms. True means the press
  // was accepted, even if onClick has no listeners.
  if (!gameObject() || !gameObject()->activeInHierarchy() || !IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Toggle::SetIsOn(bool v) {
  if (v == isOn_) return;
  // Stored before the event, so a listener that reads the toggle sees the new state, and one that
  // sets the same state again ends at the check above instead of recursing.
  isOn_ = v;
  onValueChanged.Invoke(v);
}

float Slider::Constrain(float v) const {
  // NaN would pass both comparisons below unchanged, so any non-finite value, infinities included,
  // becomes minValue first.
  if (!std::isfinite(v)) v = minValue;
  // The limits may be given in reverse: with minValue 10 and maxValue 0 the range is still 0 to
  // 10.
  float lo = minValue < maxValue ? minValue : maxValue;
  float hi = minValue < maxValue ? maxValue : minValue;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  // The constrained value is what gets compared: on a 0 to 1 slider standing at 1, SetValue(5)
  // constrains to 1 and raises no event.
  float c = Constrain(v);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Invoke(c);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits work: minValue 10, maxValue 0 and value 7.5
  // give -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  // Each axis is limited to 0..1 by itself, and a non-finite one becomes 0 without touching the
  // other.
  Vec2 c{Clamp01(std::isfinite(p.x) ? p.x : 0), Clamp01(std::isfinite(p.y) ? p.y : 0)};
  if (c == position_) return;
  position_ = c;
  // The event carries y alone, so a purely horizontal move also raises it, with y unchanged.
  onValueChanged.Invoke(c.y);
}

void Canvas::OnEnable() { ScreenCanvases::Of(gameObject()->engine()).Add(this); }

void Canvas::OnDisable() {
  // TryService may give null, and then there is no register to leave.
  if (auto* canvases = gameObject()->engine().TryService<ScreenCanvases>()) canvases->Remove(this);
}

float CanvasScaler::ScaleFor(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // Falls back to 1 when a size is zero or negative; this also keeps both ratios positive for the
  // logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Reference 800x600 on a 1600x900 screen gives rx 2 and ry 1.5: Expand takes 1.5, Shrink takes
  // 2.
  float rx = screen.x / referenceResolution.x, ry = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rx, ry);
    case ScreenMatchMode::Shrink: return std::max(rx, ry);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blends the ratios in log space, so 0 gives rx, 1 gives ry and 0.5 their geometric mean: ratios
  // 2 and 1.5 give the square root of 3, about 1.73.
  float m = Clamp01(matchWidthOrHeight);
  Blend& b = lastBlend_;
  // The last blend is kept and reused while its three inputs are bit for bit the same, which
  // spares the logarithms on repeated calls.
  auto same = [](float a, float c) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(c); };
  if (!same(b.rx, rx) || !same(b.ry, ry) || !same(b.m, m))
    b = {rx, ry, m, std::exp2((1 - m) * std::log2(rx) + m * std::log2(ry))};
  return b.scale;
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::RectTransform) {
  using eng::RectTransform;
  r.Component<RectTransform>("RectTransform")
      IO_FIELDS(RectTransform, anchoredPosition, sizeDelta, anchorMin, anchorMax, pivot);
}
IO_REGISTER(eng::Graphic) { r.Component<eng::Graphic>("Graphic") IO_FIELDS(eng::Graphic, color, raycastTarget); }
IO_REGISTER(eng::Text) {
  r.Component<eng::Text>("Text").Base<eng::Graphic>() IO_FIELDS(eng::Text, text, fontSize);
}

IO_REGISTER(eng::ImageType) {
  using eng::ImageType;
  r.Enum<ImageType>("ImageType", {IO_ENUM_VALUES(ImageType, Simple, Sliced, Tiled, Filled)});
}

IO_REGISTER(eng::Image) {
  using eng::Image;
  auto b = r.Component<Image>("Image");
  b.Base<eng::Graphic>()
      IO_FIELDS(Image, sprite, type, preserveAspect)
      .OpFn("SetFillAmount", io::ArgKind::Float,
            [](Image& i, const io::Arg& a) {
              // The argument may hold an int or a float, and std::get throws on the wrong
              // alternative, so the held type is asked first.
              i.SetFillAmount(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                                             : std::get<float>(a));
            });
  eng::detail::Property<float>(b, "fillAmount", [](Image& i, float v) { i.SetFillAmount(v); });
}

IO_REGISTER(eng::RawImage) {
  r.Component<eng::RawImage>("RawImage").Base<eng::Graphic>() IO_FIELDS(eng::RawImage, texture, uvRect);
}

IO_REGISTER(eng::Selectable) {
  r.Component<eng::Selectable>("Selectable") IO_FIELDS(eng::Selectable, interactable);
}

IO_REGISTER(eng::Button) {
  using eng::Button;
  // The Click operation goes through Button::Click, so an inactive or blocked button ignores it;
  // the result is dropped.
  r.Component<Button>("Button")
      .Base<eng::Selectable>()
      IO_FIELDS(Button, onClick)
      .OpFn("Click", io::ArgKind::None, [](Button& b, const io::Arg&) { b.Click(); });
}

IO_REGISTER(eng::Toggle) {
  using eng::Toggle;
  auto b = r.Component<Toggle>("Toggle");
  b.Base<eng::Selectable>() IO_FIELDS(Toggle, onValueChanged);
  // Reading isOn from data sets the state without notifying, while the SetIsOn operation below
  // raises onValueChanged when the state changes.
  eng::detail::Property<bool>(b, "isOn", [](Toggle& t, bool v) { t.SetIsOnWithoutNotify(v); });
  b.OpFn("SetIsOn", io::ArgKind::Bool, [](Toggle& t, const io::Arg& a) { t.SetIsOn(std::get<bool>(a)); });
}

IO_REGISTER(eng::Slider) {
  using eng::Slider;
  auto b = r.Component<Slider>("Slider");
  b.Base<eng::Selectable>()
      IO_FIELDS(Slider, onValueChanged, minValue, maxValue, wholeNumbers)
      .OpFn("SetValue", io::ArgKind::Float, [](Slider& s, const io::Arg& a) {
        s.SetValue(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a)) : std::get<float>(a));
      });
  // Limits come first in files written by hand as often as not; the value is constrained when read.
  eng::detail::Property<float>(b, "value", [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
}

IO_REGISTER(eng::RenderMode) {
  using eng::RenderMode;
  r.Enum<RenderMode>("RenderMode",
                     {IO_ENUM_VALUES(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)});
}

IO_REGISTER(eng::Canvas) {
  r.Component<eng::Canvas>("Canvas")
      IO_FIELDS(eng::Canvas, renderMode, worldCamera, planeDistance, sortingOrder);
}

IO_REGISTER(eng::ScaleMode) {
  using eng::ScaleMode;
  r.Enum<ScaleMode>("ScaleMode", {IO_ENUM_VALUES(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)});
}

IO_REGISTER(eng::ScreenMatchMode) {
  using eng::ScreenMatchMode;
  r.Enum<ScreenMatchMode>("ScreenMatchMode",
                          {IO_ENUM_VALUES(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)});
}

IO_REGISTER(eng::CanvasScaler) {
  using eng::CanvasScaler;
  r.Component<CanvasScaler>("CanvasScaler")
      IO_FIELDS(CanvasScaler, uiScaleMode, scaleFactor, referenceResolution, screenMatchMode,
                              matchWidthOrHeight);
}

IO_REGISTER(eng::CanvasGroup) {
  r.Component<eng::CanvasGroup>("CanvasGroup")
      IO_FIELDS(eng::CanvasGroup, alpha, interactable, blocksRaycasts);
}

IO_REGISTER(eng::ScrollRect) {
  using eng::ScrollRect;
  auto b = r.Component<ScrollRect>("ScrollRect");
  b IO_FIELDS(ScrollRect, content, horizontal, vertical, onValueChanged);
  eng::detail::Property<eng::Vec2>(b, "normalizedPosition",
                                   [](ScrollRect& s, eng::Vec2 v) { s.SetNormalizedPosition(v); });
}

IO_REGISTER(eng::EventTrigger) {
  using eng::EventTrigger;
  r.Component<EventTrigger>("EventTrigger")
      IO_FIELDS(EventTrigger, pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag);
}

// Bases before the types built on them.
IO_REGISTER_TYPES(eng::RegisterUiTypes, eng::RectTransform, eng::Graphic, eng::Text, eng::ImageType,
                  eng::Image, eng::RawImage, eng::Selectable, eng::Button, eng::Toggle, eng::Slider,
                  eng::RenderMode, eng::Canvas, eng::ScaleMode, eng::ScreenMatchMode, eng::CanvasScaler,
                  eng::CanvasGroup, eng::ScrollRect, eng::EventTrigger)

namespace io {
bool Codec<eng::FloatEvent>::Read(const Data& d, eng::FloatEvent& o, LoadContext& c) {
  // Only the persistent calls come from data; listeners added by code are left as they are.
  return Codec<EventList>::Read(d, o.persistent, c);
}
bool Codec<eng::BoolEvent>::Read(const Data& d, eng::BoolEvent& o, LoadContext& c) {
  return Codec<EventList>::Read(d, o.persistent, c);
}
}  // namespace io
