#include "platform/ui/WorldInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Ui.h"

namespace eng {

namespace {
Result Fail(std::string reason, std::string detail = {}) { return {false, std::move(reason), std::move(detail)}; }

// A scale this small on x or y leaves nothing on screen.
bool Flat(Vec3 s) { return std::fabs(s.x) < 1e-4f || std::fabs(s.y) < 1e-4f; }

// Finds the object and checks it is shown; fills `failure` otherwise.
GameObject* Reach(Engine& engine, std::string_view path, Result& failure) {
  GameObject* go = engine.FindByPath(path);
  if (!go) {
    failure = Fail("not found", std::string(path));
    return nullptr;
  }
  std::string detail;
  if (!IsShown(*go, &detail)) {
    failure = Fail("object inactive", detail);
    return nullptr;
  }
  return go;
}

template <class H>
std::vector<H*> Handlers(GameObject& go) {
  std::vector<H*> out;
  for (auto& c : go.components())
    if (!c->destroyRequested() && c->enabled())
      if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
  return out;
}

// Delivers one pointer event to every handler of the object, stopping if the object goes away meanwhile.
template <class H, class Fn>
void Send(GameObject& go, PointerEventData& data, Fn fn) {
  Ref<GameObject> alive(&go);
  for (H* h : Handlers<H>(go)) {
    if (!alive) return;
    fn(*h, data);
  }
}
}  // namespace

bool IsShown(const GameObject& object, std::string* detail) {
  if (!object.activeInHierarchy()) {
    if (detail) {
      const GameObject* top = &object;
      for (const Transform* t = &object.transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) top = t->gameObject();
      *detail = top->path() + " is inactive";
    }
    return false;
  }
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    if (Flat(t->localScale)) {
      if (detail) *detail = g->path() + " is scaled to 0";
      return false;
    }
    for (auto& c : g->components()) {
      if (c->destroyRequested() || c->enabled() || !ComponentCast<Canvas>(c.get())) continue;
      if (detail) *detail = g->path() + " has its Canvas switched off";
      return false;
    }
  }
  return true;
}

Result PressButton(Engine& engine, std::string_view path) {
  Result failure;
  GameObject* go = Reach(engine, path, failure);
  if (!go) return failure;
  Button* b = go->GetComponent<Button>();
  if (!b) return Fail("no button", go->path());
  return PressButton(engine, *b);
}

namespace {

// Whether a tap on `button` would reach it now, and why not; `point` gets where the finger goes.
Result Check(const ScreenLayout& layout, Button& button, Vec2& point) {
  GameObject* go = button.gameObject();
  std::string detail;
  if (!IsShown(*go, &detail)) return Fail("object inactive", detail);
  if (!button.IsInteractable()) return Fail("not interactable", go->path());
  if (!TapPoint(layout, button, point, &detail)) return Fail("not on screen", detail);
  PointerHit hit = layout.Raycast(point);
  if (hit.receiver == go) return {true, {}, {}};
  if (hit.what.empty()) return Fail("nothing there", go->path() + " has no raycast target at its centre");
  return Fail("covered", hit.what + " covers " + go->path());
}

// The same answer as Check for the button of `element`, without the reason.
bool Pressable(const ScreenLayout& layout, const ScreenElement& element, Button& button) {
  GameObject* go = button.gameObject();
  Vec2 point;
  return IsShown(*go) && button.IsInteractable() && TapPoint(layout, element, point) &&
         layout.Raycast(point, false).receiver == go;
}

// Pointer down, up and click on `go`, then its Button's click; stops if the object goes away meanwhile.
Result Deliver(GameObject& go, Button* button) {
  PointerEventData data;
  Ref<GameObject> alive(&go);
  Send<IPointerDownHandler>(go, data, [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
  if (alive) Send<IPointerUpHandler>(go, data, [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
  if (alive) Send<IPointerClickHandler>(go, data, [](IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
  if (button && (!alive || !button->Click())) return Fail("not interactable", "the button changed while it was pressed");
  return {true, {}, {}};
}

}  // namespace

Result CanPress(Engine& engine, Button& button) {
  Vec2 point;
  return Check(ScreenLayout::Of(engine), button, point);
}

Result PressButton(Engine& engine, Button& button) {
  Vec2 point;
  Result r = Check(ScreenLayout::Of(engine), button, point);
  if (!r) return r;
  return Deliver(*button.gameObject(), &button);
}

Result PressAt(Engine& engine, Vec2 point) {
  const ScreenLayout& layout = ScreenLayout::Of(engine);
  PointerHit hit = layout.Raycast(point);
  if (hit.cover) {
    if (auto onPress = hit.cover->onPress) onPress(point);  // a copy: the handler may remove its cover
    return {true, {}, hit.what};
  }
  if (!hit.target) return Fail("nothing there", "no raycast target at the point");
  if (!hit.receiver) return Fail("nothing there", hit.what + " takes no presses");
  Button* b = hit.receiver->GetComponent<Button>();
  if (b && !b->IsInteractable()) return Fail("not interactable", hit.receiver->path());
  Result r = Deliver(*hit.receiver, b);
  if (r) r.detail = hit.receiver->path();
  return r;
}

Result DragStep(Engine& engine, std::string_view path, Vec2 delta) {
  Result failure;
  GameObject* go = Reach(engine, path, failure);
  if (!go) return failure;
  if (Handlers<IDragHandler>(*go).empty()) return Fail("no drag handler", go->path());
  PointerEventData data;
  data.delta = delta;
  Send<IDragHandler>(*go, data, [](IDragHandler& h, PointerEventData& d) { h.OnDrag(d); });
  return {true, {}, {}};
}

Result DragObject(Engine& engine, std::string_view path, Vec2 delta) {
  Result failure;
  GameObject* go = Reach(engine, path, failure);
  if (!go) return failure;
  if (Handlers<IDragHandler>(*go).empty() && Handlers<IBeginDragHandler>(*go).empty())
    return Fail("no drag handler", go->path());
  Ref<GameObject> alive(go);
  PointerEventData data;
  Send<IPointerDownHandler>(*go, data, [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
  if (alive) Send<IBeginDragHandler>(*go, data, [](IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); });
  data.delta = delta;
  data.position = delta;
  if (alive) Send<IDragHandler>(*go, data, [](IDragHandler& h, PointerEventData& d) { h.OnDrag(d); });
  data.delta = {};
  if (alive) Send<IEndDragHandler>(*go, data, [](IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); });
  if (alive) Send<IPointerUpHandler>(*go, data, [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
  return {true, {}, {}};
}

namespace {
// The session's list of pressable buttons and what it was worked out from.
struct PressableButtons {
  ButtonList list;
  bool valid = false;
  uint64_t layout = 0, covers = 0, structure = 0;
  KeptValues read;
  // The objects above the buttons, each read once: those on the screen by their element, the others
  // (above the canvases) in a list.
  std::vector<char> readElement;
  std::vector<const GameObject*> readAbove;
};
}  // namespace

const ButtonList& ListButtons(Engine& engine) {
  const ScreenLayout& layout = ScreenLayout::Of(engine);
  PressableButtons& p = engine.EnsureService<PressableButtons>();
  const uint64_t covers = ScreenCovers::Of(engine).version();
  if (p.valid && p.layout == layout.generation() && p.covers == covers && p.structure == engine.structureVersion() &&
      p.read.Same())
    return p.list;
  p.valid = true;
  p.layout = layout.generation();
  p.covers = covers;
  p.structure = engine.structureVersion();
  p.read.Clear();
  ++p.list.generation;
  // Filled in place: the texts keep their room from one list to the next.
  std::vector<ButtonInfo>& out = p.list.items;
  size_t n = 0;
  const ScreenElement* const elements = layout.elements().data();
  p.readElement.assign(layout.elements().size(), false);
  p.readAbove.clear();
  auto keep = [&p](const GameObject& g) {
    p.read.Keep(g.name);
    for (auto& c : g.components())
      if (auto* group = ComponentCast<CanvasGroup>(c.get()); group && group->enabled()) p.read.Keep(group->interactable);
  };
  // A button that can be pressed lies on a screen canvas, so the layout's buttons are all there is to try.
  for (const ScreenElement* e : layout.buttons()) {
    GameObject& go = *e->object;
    Button* b = go.GetComponent<Button>();
    if (!b) continue;
    // What the check and the path read beyond the layout: the interactable flags, the scales above the
    // canvas (those on it are the layout's) and the names.
    p.read.Keep(b->interactable);
    // Up through the elements (an element's parent is its parent object's) to the layout root, then
    // above the canvas; an object read already has had all above it read too.
    long root = e - elements;
    bool top = true;
    for (long i = root; i >= 0; i = elements[i].parent) {
      char& done = p.readElement[static_cast<size_t>(i)];
      if (done) {
        top = false;
        break;
      }
      done = 1;
      keep(*elements[i].object);
      root = i;
    }
    if (top)
      for (const Transform* t = elements[root].object->transform().parent(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        if (std::find(p.readAbove.begin(), p.readAbove.end(), g) != p.readAbove.end()) break;
        p.readAbove.push_back(g);
        p.read.Keep(t->localScale);
        keep(*g);
      }
    if (!Pressable(layout, *e, *b)) continue;
    if (n == out.size()) out.emplace_back();
    ButtonInfo& info = out[n++];
    info.button = b;
    info.path = go.path();
    info.label.clear();
    if (Text* t = go.GetComponentInChildren<Text>()) {
      info.label = t->text;
      p.read.Keep(t->text);
    }
  }
  out.resize(n);
  return p.list;
}

}  // namespace eng
