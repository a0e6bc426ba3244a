/*
 * Works out which object a press at a screen point reaches. ScreenCanvases lists the outermost
 * canvases in scene order, and Walker goes down from each, turning anchors, pivots and scales into
 * pixel rectangles, parents before children. Raycast then searches the covers from the top, and
 * after them the raycast targets. The layout is kept per engine and reused while the structure
 * version, the screen size and the copies of the values it read are unchanged. A value newly read
 * by the walk therefore has to go through Keep as well, or a change to it may go unseen.
 */
#include "platform/ui/Pointer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace eng {

// ---- covers -----------------------------------------------------------------------------------------

ScreenCovers& ScreenCovers::Of(Engine& engine) { return engine.EnsureService<ScreenCovers>(); }

// Covers are kept from lowest to highest order, and the stable sort leaves equals in the order
// they were added. Raycast reads from the back, so of two covers with the same order the later one
// wins.
int ScreenCovers::Add(ScreenCover cover) {
  int id = nextId_++;
  ++version_;
  covers_.push_back({id, std::move(cover)});
  std::stable_sort(covers_.begin(), covers_.end(),
                   [](const Entry& a, const Entry& b) { return a.cover.order < b.cover.order; });
  return id;
}

bool ScreenCovers::Update(int id, ScreenCover cover) {
  auto it = std::find_if(covers_.begin(), covers_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == covers_.end()) return false;
  ++version_;
  it->cover = std::move(cover);
  // The order may have changed with the cover. If it did not, the cover keeps its place among its
  // equals and is not raised above them.
  std::stable_sort(covers_.begin(), covers_.end(),
                   [](const Entry& a, const Entry& b) { return a.cover.order < b.cover.order; });
  return true;
}

void ScreenCovers::Remove(int id) {
  ++version_;
  std::erase_if(covers_, [id](const Entry& e) { return e.id == id; });
}

// ---- canvases -----------------------------------------------------------------------------------------

ScreenCanvases& ScreenCanvases::Of(Engine& engine) { return engine.EnsureService<ScreenCanvases>(); }

void ScreenCanvases::Add(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void ScreenCanvases::Remove(Canvas* canvas) { std::erase(canvases_, canvas); }

namespace {
bool HasCanvas(const GameObject& go) {
  for (auto& c : go.components())
    if (!c->destroyRequested() && ComponentCast<Canvas>(c.get())) return true;
  return false;
}
}  // namespace

// The result is a member that the next call refills, so it must not be held across calls. Entries
// of `ordered_` past `n` are leftovers whose storage is reused.
const std::vector<GameObject*>& ScreenCanvases::LayoutRoots(Engine& engine) {
  // Each root's place in the walk: scene, root and child indexes from the top, compared as a sequence.
  size_t n = 0;
  for (Canvas* c : canvases_) {
    GameObject* go = c->gameObject();
    if (c->destroyRequested() || !c->enabled() || !go->activeInHierarchy() || go->destroyRequested()) continue;
    if (n == ordered_.size()) ordered_.emplace_back();
    auto& [place, object] = ordered_[n];
    place.clear();
    // A canvas on an ancestor, switched on or off, decides for the whole subtree.
    const Transform* t = &go->transform();
    bool reached = true;
    for (const Transform* p = t->parent(); p; t = p, p = p->parent()) {
      const GameObject& above = *p->gameObject();
      if (above.destroyRequested() || HasCanvas(above)) {
        reached = false;
        break;
      }
      const auto& siblings = p->children();
      // Indexes are gathered from the bottom up and reversed later: a canvas on child 2 of root 1
      // in scene 0 collects 2, 1, 0 and is compared as 0, 1, 2.
      place.push_back(static_cast<uint32_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
    }
    if (!reached) continue;
    bool rooted = false;
    for (size_t s = 0; s < engine.scenes().size() && !rooted; ++s) {
      const auto& roots = engine.scenes()[s]->rootObjects();
      auto it = std::find(roots.begin(), roots.end(), t->gameObject());
      if (it == roots.end()) continue;
      place.push_back(static_cast<uint32_t>(it - roots.begin()));
      place.push_back(static_cast<uint32_t>(s));
      rooted = true;
    }
    if (!rooted) continue;
    std::reverse(place.begin(), place.end());
    object = go;
    ++n;
  }
  // Pairs compare by place first. Equal places mean two canvases on one object, so the sort puts
  // them side by side, which the duplicate test below relies on. The leftovers past `n` stay out
  // of it.
  std::sort(ordered_.begin(), ordered_.begin() + static_cast<long>(n));
  roots_.clear();
  for (size_t i = 0; i < n; ++i)
    if (roots_.empty() || roots_.back() != ordered_[i].second) roots_.push_back(ordered_[i].second);  // two canvases, one object
  return roots_;
}

// ---- layout -----------------------------------------------------------------------------------------

Vec2 ScreenSize(Engine& engine) {
  Device& d = Device::Of(engine);
  return {static_cast<float>(d.screenWidth()), static_cast<float>(d.screenHeight())};
}

// All four edges count as inside, so a point on the border shared by two rectangles is in both.
bool RectContains(const Rect& r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

namespace {

// What an element hands down to its children: they are placed in its rectangle with its scale, and
// inherit its order and blocking unless they change them.
struct Frame {
  Rect rect;
  Vec2 scale{1, 1};  // screen pixels per unit of the element's own layout values
  int order = 0;
  bool blocks = true;
  long element = -1;  // the index of the element it is the frame of
};

// An element with next to no width or height scale covers no area; Walk drops it together with its
// subtree.
bool Flat(Vec3 s) { return std::fabs(s.x) < 1e-4f || std::fabs(s.y) < 1e-4f; }

// The rectangle of an element inside `parent`, before its own scale.
Rect Place(const RectTransform* rt, const Frame& parent) {
  if (!rt) return parent.rect;
  const Rect& p = parent.rect;
  // Anchors are fractions of the parent, and sizeDelta is added to the span between them. In a
  // parent at x 0, 1000 wide, with scale 1, anchors 0.25 to 0.75 span 250 to 750; a sizeDelta of
  // -100 makes the width 400, and a centred pivot at 500 puts the left edge at 300.
  float minX = p.x + p.width * rt->anchorMin.x, minY = p.y + p.height * rt->anchorMin.y;
  float maxX = p.x + p.width * rt->anchorMax.x, maxY = p.y + p.height * rt->anchorMax.y;
  float w = (maxX - minX) + rt->sizeDelta.x * parent.scale.x;
  float h = (maxY - minY) + rt->sizeDelta.y * parent.scale.y;
  float px = minX + (maxX - minX) * rt->pivot.x + rt->anchoredPosition.x * parent.scale.x;
  float py = minY + (maxY - minY) * rt->pivot.y + rt->anchoredPosition.y * parent.scale.y;
  return {px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};
}

// Scales `r` about its pivot; a negative size flips the rectangle, which still covers the same area.
Rect ScaleAbout(Rect r, Vec2 pivot, Vec2 s) {
  float px = r.x + r.width * pivot.x, py = r.y + r.height * pivot.y;
  r.width *= s.x;
  r.height *= s.y;
  r.x = px - r.width * pivot.x;
  r.y = py - r.height * pivot.y;
  // A scale of -1 about pivot 0 turns x 100, width 200 into x 100, width -200; this makes it x
  // -100, width 200, as RectContains needs a size that is not negative.
  if (r.width < 0) { r.x += r.width; r.width = -r.width; }
  if (r.height < 0) { r.y += r.height; r.height = -r.height; }
  return r;
}

// Decides where Raycast's climb for a receiver stops. Switched-off components do not count, so a
// press can pass on to an ancestor that handles it.
bool HandlesPresses(const GameObject& go) {
  for (auto& c : go.components()) {
    if (c->destroyRequested() || !c->enabled()) continue;
    Component* p = c.get();
    if (ComponentCast<Button>(p) || ComponentCast<IPointerClickHandler>(p) || ComponentCast<IPointerDownHandler>(p) ||
        ComponentCast<IPointerUpHandler>(p))
      return true;
  }
  return false;
}

// What the layout reads of an object's components, in one pass over them.
struct Parts {
  Canvas* canvas = nullptr;             // the first Canvas switched on
  bool canvasOff = false;               // a Canvas switched off
  const RectTransform* rect = nullptr;  // the first of each
  CanvasScaler* scaler = nullptr;
  bool letsRaycastsThrough = false;     // a CanvasGroup switched on with blocksRaycasts off
  bool button = false;
  bool target = false;                  // a Graphic switched on with raycastTarget on
};

// Which of the classes the layout reads a component is. The classes are apart (no component is two of
// them), and a class's answer never changes, so it is asked once per class id.
enum class UiKind : uint8_t { Unknown, Other, Canvas, Rect, Graphic, Button, Group, Scaler };

UiKind KindOf(Component* c) {
  // Static storage starts at zero, which is UiKind::Unknown. Relaxed access is enough: threads
  // racing on an entry store the same answer, and no other data depends on it.
  static std::atomic<uint8_t> known[kMaxComponentTypeIds];
  const uint16_t id = c->typeId();
  if (id != 0)
    if (const auto k = static_cast<UiKind>(known[id].load(std::memory_order_relaxed)); k != UiKind::Unknown) return k;
  const UiKind k = ComponentCast<Canvas>(c)         ? UiKind::Canvas
                   : ComponentCast<RectTransform>(c) ? UiKind::Rect
                   : ComponentCast<Graphic>(c)       ? UiKind::Graphic
                   : ComponentCast<Button>(c)        ? UiKind::Button
                   : ComponentCast<CanvasGroup>(c)   ? UiKind::Group
                   : ComponentCast<CanvasScaler>(c)  ? UiKind::Scaler
                                                     : UiKind::Other;
  if (id != 0) known[id].store(static_cast<uint8_t>(k), std::memory_order_relaxed);
  return k;
}

// Keeps a copy of each value it reads that a script may write, so that a change is seen.
Parts Read(const GameObject& go, KeptValues& read) {
  Parts p;
  for (auto& c : go.components()) {
    if (c->destroyRequested()) continue;
    Component* x = c.get();
    switch (KindOf(x)) {
      case UiKind::Canvas: {
        auto* canvas = static_cast<Canvas*>(x);
        if (!canvas->enabled()) p.canvasOff = true;
        else if (!p.canvas) p.canvas = canvas;
        break;
      }
      case UiKind::Rect:
        if (!p.rect) p.rect = static_cast<RectTransform*>(x);
        break;
      case UiKind::Graphic: {
        auto* g = static_cast<Graphic*>(x);
        if (g->enabled()) {
          read.Keep(g->raycastTarget);
          if (g->raycastTarget) p.target = true;
        }
        break;
      }
      case UiKind::Button:
        // Counts a Button that is switched off as well, unlike HandlesPresses, so the layout's
        // button list can hold ones that take no press.
        p.button = true;
        break;
      case UiKind::Group: {
        auto* group = static_cast<CanvasGroup*>(x);
        if (group->enabled()) {
          read.Keep(group->blocksRaycasts);
          if (!group->blocksRaycasts) p.letsRaycastsThrough = true;
        }
        break;
      }
      case UiKind::Scaler:
        if (!p.scaler) p.scaler = static_cast<CanvasScaler*>(x);
        break;
      case UiKind::Other:
      case UiKind::Unknown:
        break;
    }
  }
  if (p.canvas) {
    read.Keep(p.canvas->renderMode);
    read.Keep(p.canvas->sortingOrder);
  }
  if (p.rect) {
    const RectTransform& r = *p.rect;
    read.Keep(r.anchoredPosition);
    read.Keep(r.sizeDelta);
    read.Keep(r.anchorMin);
    read.Keep(r.anchorMax);
    read.Keep(r.pivot);
  }
  return p;
}

struct Walker {
  Vec2 screen;
  std::vector<ScreenElement>& out;
  KeptValues& read;

  void Walk(GameObject& go, const Frame* parent) {
    if (!go.activeInHierarchy() || go.destroyRequested()) return;
    const Parts parts = Read(go, read);
    Canvas* canvas = parts.canvas;
    // An object whose canvases are all switched off hides its whole subtree; one canvas switched
    // on is enough to go on.
    if (parts.canvasOff && !canvas) return;
    Frame f;
    const Transform& t = go.transform();
    // Kept before the Flat tests below, so that an element left out at scale 0 is noticed when its
    // scale grows and the layout is made again.
    read.Keep(t.localScale);
    if (!parent) {
      // Outside any canvas: only a screen-space root canvas starts a layout.
      if (!canvas) {
        // Reached when whole scenes are searched: objects above the canvases add no element, but
        // their children may hold one.
        for (Transform* c : t.children()) Walk(*c->gameObject(), nullptr);
        return;
      }
      if (canvas->renderMode == RenderMode::WorldSpace) return;
      if (Flat(t.localScale)) return;
      float k = 1;
      if (const CanvasScaler* scaler = parts.scaler; scaler && scaler->enabled()) {
        read.Keep(scaler->uiScaleMode);
        read.Keep(scaler->scaleFactor);
        read.Keep(scaler->referenceResolution);
        read.Keep(scaler->screenMatchMode);
        read.Keep(scaler->matchWidthOrHeight);
        k = scaler->ScaleFor(screen);
      }
      // A root canvas covers the whole screen whatever its own RectTransform says, and its local
      // scale is tested for flatness but not applied.
      f.rect = {0, 0, screen.x, screen.y};
      f.scale = {k, k};
      f.order = canvas->sortingOrder;
    } else {
      if (Flat(t.localScale)) return;
      const RectTransform* rt = parts.rect;
      Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
      // Place uses the parent's scale and the element's own scale comes after it. Children get the
      // product: under a parent scale of 2, an own scale of 0.5 makes a child's 100 units 100
      // pixels.
      f.rect = ScaleAbout(Place(rt, *parent), pivot, {t.localScale.x, t.localScale.y});
      f.scale = {parent->scale.x * t.localScale.x, parent->scale.y * t.localScale.y};
      f.order = canvas ? canvas->sortingOrder : parent->order;
      f.blocks = parent->blocks;
    }
    if (parts.letsRaycastsThrough) f.blocks = false;
    f.element = static_cast<long>(out.size());
    // Walking the children appends to `out` and may move its storage, so `e` has to be filled
    // before that loop. For the same reason the frame carries an index, not a pointer.
    ScreenElement& e = out.emplace_back();
    e.object = &go;
    e.rect = f.rect;
    e.sortingOrder = f.order;
    e.button = parts.button;
    e.raycastTarget = f.blocks && parts.target;
    e.parent = parent ? parent->element : -1;
    for (Transform* c : t.children()) Walk(*c->gameObject(), &f);
  }
};

}  // namespace

namespace {
// The session's layout, made at the first look.
struct CurrentLayout {
  std::unique_ptr<ScreenLayout> layout;
};
}  // namespace

// Later calls return the same object, possibly laid out anew, so element pointers taken from it
// must not be kept past the next call.
const ScreenLayout& ScreenLayout::Of(Engine& engine) {
  std::unique_ptr<ScreenLayout>& layout = engine.EnsureService<CurrentLayout>().layout;
  if (!layout) layout.reset(new ScreenLayout(engine));
  if (!layout->Current()) layout->Lay();
  return *layout;
}

ScreenLayout::ScreenLayout(Engine& engine) : engine_(engine) {}

// The test of `read_` must stay last: the structure test before it keeps it from following
// pointers into destroyed objects.
bool ScreenLayout::Current() const {
  // The pointers kept in the copies are safe to read only while nothing has been destroyed since.
  return valid_ && structure_ == engine_.structureVersion() && screen_ == ScreenSize(engine_) && read_.Same();
}

void ScreenLayout::Lay() {
  ++generation_;
  structure_ = engine_.structureVersion();
  screen_ = ScreenSize(engine_);
  elements_.clear();
  targets_.clear();
  buttons_.clear();
  index_.clear();
  read_.Clear();
  Walker w{screen_, elements_, read_};
  if (engine_.awakeBatchOpen()) {
    // The batch's canvases are not enabled yet, so not on the register: search every scene, and lay
    // out again at the next look.
    for (const auto& scene : engine_.scenes()) {
      auto roots = scene->rootObjects();
      for (GameObject* r : roots) w.Walk(*r, nullptr);
    }
    valid_ = false;
  } else {
    for (GameObject* r : ScreenCanvases::Of(engine_).LayoutRoots(engine_)) w.Walk(*r, nullptr);
    valid_ = true;
  }
  indexed_ = false;
  for (size_t i = 0; i < elements_.size(); ++i) {
    const ScreenElement& e = elements_[i];
    if (e.raycastTarget) targets_.push_back(i);
    // Pointers into `elements_` can be taken here because the walk is over and the vector no
    // longer grows.
    if (e.button) buttons_.push_back(&e);
  }
  StackTargets();
  receivers_.assign(elements_.size(), Receiver{});
}

// The raycast targets stable-sorted by sort order. A screen has a few sort orders: one pass over the
// targets per order places each once.
void ScreenLayout::StackTargets() {
  // Targets with orders 0, 5, 0 become the first, the third, then the second. Equal orders keep
  // their walk order, so Raycast, reading from the back, meets the later element first.
  auto order = [this](size_t i) { return elements_[i].sortingOrder; };
  auto below = [&](size_t a, size_t b) { return order(a) < order(b); };
  if (std::is_sorted(targets_.begin(), targets_.end(), below)) return;
  orders_.clear();
  for (size_t i : targets_)
    if (std::find(orders_.begin(), orders_.end(), order(i)) == orders_.end()) orders_.push_back(order(i));
  // Both ways give the same result; the limit just bounds the number of passes over the targets.
  constexpr size_t kFewOrders = 8;
  if (orders_.size() > kFewOrders) {
    std::stable_sort(targets_.begin(), targets_.end(), below);
    return;
  }
  std::sort(orders_.begin(), orders_.end());
  stacking_.clear();
  for (int o : orders_)
    for (size_t i : targets_)
      if (order(i) == o) stacking_.push_back(i);
  targets_.swap(stacking_);
}

const ScreenElement* ScreenLayout::Find(const GameObject* object) const {
  // The index is built at the first search after a layout and sorted by object address, so a
  // layout that is never searched does not pay for it.
  if (!indexed_) {
    for (size_t i = 0; i < elements_.size(); ++i) index_.emplace_back(elements_[i].object, i);
    std::sort(index_.begin(), index_.end());
    indexed_ = true;
  }
  // An object is met once in a walk: each layout root starts below every other canvas.
  auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<const GameObject*, size_t>(object, 0));
  // The search stops at the next higher address when the object is absent, hence the second test.
  if (it == index_.end() || it->first != object) return nullptr;
  return &elements_[it->second];
}

PointerHit ScreenLayout::Raycast(Vec2 point, bool named) const {
  PointerHit hit;
  const auto& covers = ScreenCovers::Of(engine_).entries();
  // A cover that contains the point ends the search: the hit names the cover and has no target or
  // receiver, whatever lies beneath.
  for (auto it = covers.rbegin(); it != covers.rend(); ++it)
    if (it->cover.fullScreen || RectContains(it->cover.rect, point)) {
      hit.cover = &it->cover;
      hit.coverId = it->id;
      hit.what = it->cover.name;
      return hit;
    }
  // From the back, the highest sort order and the latest in the walk come first. The topmost
  // target takes the press even when nothing on it or above it in the hierarchy handles presses;
  // elements beneath are not tried.
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    const ScreenElement& e = elements_[*it];
    if (!RectContains(e.rect, point)) continue;
    hit.target = e.object;
    if (named) hit.what = e.object->path();
    Receiver& r = receivers_[*it];
    // The climb from the target to the nearest object that handles presses runs once per element
    // and layout. `known` is set first, so finding none is remembered too. A press on a label
    // inside a button ends at the button.
    if (!r.known) {
      r.known = true;
      for (const Transform* t = &e.object->transform(); t; t = t->parent())
        if (HandlesPresses(*t->gameObject())) {
          r.object = t->gameObject();
          break;
        }
    }
    hit.receiver = r.object;
    return hit;
  }
  return hit;
}

bool TapPoint(const ScreenLayout& layout, const Button& button, Vec2& point, std::string* why) {
  const ScreenElement* e = layout.Find(button.gameObject());
  if (!e) {
    if (why) *why = button.gameObject()->path() + " is on no screen canvas";
    return false;
  }
  return TapPoint(layout, *e, point, why);
}

bool TapPoint(const ScreenLayout& layout, const ScreenElement& e, Vec2& point, std::string* why) {
  // The point is written even when the answer is false. Being on the screen does not mean being
  // reachable: a cover or another target may lie over it, which Raycast can tell.
  point = {e.rect.x + e.rect.width / 2, e.rect.y + e.rect.height / 2};
  Vec2 s = layout.screen();
  // The centre alone decides, with the screen's edges counted as inside: an element at x -60 and
  // 100 wide has its centre at -10 and is refused, though 40 pixels of it show.
  if (point.x < 0 || point.y < 0 || point.x > s.x || point.y > s.y || e.rect.width <= 0 || e.rect.height <= 0) {
    if (why) *why = e.object->path() + " lies off the screen";
    return false;
  }
  return true;
}

}  // namespace eng
