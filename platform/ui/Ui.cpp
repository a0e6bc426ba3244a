#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/media/FieldHelpers.h"
#include "platform/media/Renderer.h"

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
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot);
  r.Component<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  r.Component<Text>("Text").Base<Graphic>().Field("text", &Text::text).Field("fontSize", &Text::fontSize);
  r.Enum<ImageType>("ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
  {
    auto b = r.Component<Image>("Image");
    b.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .OpFn("SetFillAmount", io::ArgKind::Float,
              [](Image& i, const io::Arg& a) {
                i.SetFillAmount(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                                               : std::get<float>(a));
              });
    Property<float>(b, "fillAmount", [](Image& i, float v) { i.SetFillAmount(v); });
  }
  r.Component<RawImage>("RawImage").Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);

  r.Component<Selectable>("Selectable").Field("interactable", &Selectable::interactable);
  r.Component<Button>("Button")
      .Base<Selectable>()
      .Field("onClick", &Button::onClick)
      .OpFn("Click", io::ArgKind::None, [](Button& b, const io::Arg&) { b.Click(); });
  {
    auto b = r.Component<Toggle>("Toggle");
    b.Base<Selectable>().Field("onValueChanged", &Toggle::onValueChanged);
    Property<bool>(b, "isOn", [](Toggle& t, bool v) { t.SetIsOnWithoutNotify(v); });
    b.OpFn("SetIsOn", io::ArgKind::Bool, [](Toggle& t, const io::Arg& a) { t.SetIsOn(std::get<bool>(a)); });
  }
  {
    auto b = r.Component<Slider>("Slider");
    b.Base<Selectable>()
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .OpFn("SetValue", io::ArgKind::Float, [](Slider& s, const io::Arg& a) {
          s.SetValue(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a)) : std::get<float>(a));
        });
    // Limits come first in files written by hand as often as not; the value is constrained when read.
    Property<float>(b, "value", [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
  }
  r.Enum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
  r.Component<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder);
  r.Enum<ScaleMode>("ScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  r.Enum<ScreenMatchMode>("ScreenMatchMode", {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
  r.Component<CanvasScaler>("CanvasScaler")
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  r.Component<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  {
    auto b = r.Component<ScrollRect>("ScrollRect");
    b.Field("content", &ScrollRect::content)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
    Property<Vec2>(b, "normalizedPosition", [](ScrollRect& s, Vec2 v) { s.SetNormalizedPosition(v); });
  }
  r.Component<EventTrigger>("EventTrigger")
      .Field("pointerDown", &EventTrigger::pointerDown)
      .Field("pointerUp", &EventTrigger::pointerUp)
      .Field("pointerClick", &EventTrigger::pointerClick)
      .Field("beginDrag", &EventTrigger::beginDrag)
      .Field("drag", &EventTrigger::drag)
      .Field("endDrag", &EventTrigger::endDrag);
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
