#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/media/FieldHelpers.h"
#include "platform/media/Renderer.h"
#include "platform/ui/Pointer.h"

namespace eng {

// ---- value events ---------------------------------------------------------------------------------

int FloatEvent::AddListener(std::function<void(float)> fn) {
  int id = nextId_++;
  runtime_.emplace_back(id, std::move(fn));
  return id;
}
void FloatEvent::RemoveListener(int id) { std::erase_if(runtime_, [id](auto& l) { return l.first == id; }); }
void FloatEvent::Invoke(float value) {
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
  auto calls = persistent.calls;
  auto runtime = runtime_;
  for (auto& c : calls) io::InvokeCall(c);
  for (auto& [id, fn] : runtime)
    if (fn) fn(value);
}

// ---- controls -------------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
  if (!interactable || !enabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent())
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

bool Button::Click() {
  if (!gameObject() || !gameObject()->activeInHierarchy() || !IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Toggle::SetIsOn(bool v) {
  if (v == isOn_) return;
  isOn_ = v;
  onValueChanged.Invoke(v);
}

float Slider::Constrain(float v) const {
  if (!std::isfinite(v)) v = minValue;
  float lo = minValue < maxValue ? minValue : maxValue;
  float hi = minValue < maxValue ? maxValue : minValue;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  float c = Constrain(v);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Invoke(c);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  Vec2 c{Clamp01(std::isfinite(p.x) ? p.x : 0), Clamp01(std::isfinite(p.y) ? p.y : 0)};
  if (c == position_) return;
  position_ = c;
  onValueChanged.Invoke(c.y);
}

void Canvas::OnEnable() { ScreenCanvases::Of(gameObject()->engine()).Add(this); }

void Canvas::OnDisable() {
  if (auto* canvases = gameObject()->engine().TryService<ScreenCanvases>()) canvases->Remove(this);
}

float CanvasScaler::ScaleFor(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float rx = screen.x / referenceResolution.x, ry = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rx, ry);
    case ScreenMatchMode::Shrink: return std::max(rx, ry);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  float m = Clamp01(matchWidthOrHeight);
  return std::exp2((1 - m) * std::log2(rx) + m * std::log2(ry));
}

// ---- registration ---------------------------------------------------------------------------------

void RegisterUiTypes(io::Registry& r) {
  using detail::Property;
  r.Component<RectTransform>("RectTransform")
      IO_FIELDS(RectTransform, anchoredPosition, sizeDelta, anchorMin, anchorMax, pivot);
  r.Component<Graphic>("Graphic") IO_FIELDS(Graphic, color, raycastTarget);
  r.Component<Text>("Text").Base<Graphic>() IO_FIELDS(Text, text, fontSize);
  r.Enum<ImageType>("ImageType", {IO_ENUM_VALUES(ImageType, Simple, Sliced, Tiled, Filled)});
  {
    auto b = r.Component<Image>("Image");
    b.Base<Graphic>()
        IO_FIELDS(Image, sprite, type, preserveAspect)
        .OpFn("SetFillAmount", io::ArgKind::Float,
              [](Image& i, const io::Arg& a) {
                i.SetFillAmount(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                                               : std::get<float>(a));
              });
    Property<float>(b, "fillAmount", [](Image& i, float v) { i.SetFillAmount(v); });
  }
  r.Component<RawImage>("RawImage").Base<Graphic>() IO_FIELDS(RawImage, texture, uvRect);

  r.Component<Selectable>("Selectable") IO_FIELDS(Selectable, interactable);
  r.Component<Button>("Button")
      .Base<Selectable>()
      IO_FIELDS(Button, onClick)
      .OpFn("Click", io::ArgKind::None, [](Button& b, const io::Arg&) { b.Click(); });
  {
    auto b = r.Component<Toggle>("Toggle");
    b.Base<Selectable>() IO_FIELDS(Toggle, onValueChanged);
    Property<bool>(b, "isOn", [](Toggle& t, bool v) { t.SetIsOnWithoutNotify(v); });
    b.OpFn("SetIsOn", io::ArgKind::Bool, [](Toggle& t, const io::Arg& a) { t.SetIsOn(std::get<bool>(a)); });
  }
  {
    auto b = r.Component<Slider>("Slider");
    b.Base<Selectable>()
        IO_FIELDS(Slider, onValueChanged, minValue, maxValue, wholeNumbers)
        .OpFn("SetValue", io::ArgKind::Float, [](Slider& s, const io::Arg& a) {
          s.SetValue(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a)) : std::get<float>(a));
        });
    // Limits come first in files written by hand as often as not; the value is constrained when read.
    Property<float>(b, "value", [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
  }
  r.Enum<RenderMode>("RenderMode", {IO_ENUM_VALUES(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)});
  r.Component<Canvas>("Canvas")
      IO_FIELDS(Canvas, renderMode, worldCamera, planeDistance, sortingOrder);
  r.Enum<ScaleMode>("ScaleMode", {IO_ENUM_VALUES(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)});
  r.Enum<ScreenMatchMode>("ScreenMatchMode", {IO_ENUM_VALUES(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)});
  r.Component<CanvasScaler>("CanvasScaler")
      IO_FIELDS(CanvasScaler, uiScaleMode, scaleFactor, referenceResolution, screenMatchMode,
                              matchWidthOrHeight);
  r.Component<CanvasGroup>("CanvasGroup")
      IO_FIELDS(CanvasGroup, alpha, interactable, blocksRaycasts);
  {
    auto b = r.Component<ScrollRect>("ScrollRect");
    b IO_FIELDS(ScrollRect, content, horizontal, vertical, onValueChanged);
    Property<Vec2>(b, "normalizedPosition", [](ScrollRect& s, Vec2 v) { s.SetNormalizedPosition(v); });
  }
  r.Component<EventTrigger>("EventTrigger")
      IO_FIELDS(EventTrigger, pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag);
}

}  // namespace eng

namespace io {
bool Codec<eng::FloatEvent>::Read(const Data& d, eng::FloatEvent& o, LoadContext& c) {
  return Codec<EventList>::Read(d, o.persistent, c);
}
bool Codec<eng::BoolEvent>::Read(const Data& d, eng::BoolEvent& o, LoadContext& c) {
  return Codec<EventList>::Read(d, o.persistent, c);
}
}  // namespace io
