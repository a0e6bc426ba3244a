/*
 * Turns the running game into frames: a map from a key to ready JSON text. Build numbers a frame,
 * and World, Ui, Dialogs and Inspector each add entries under keys of their own. FrameEvent then
 * compares two frames entry by entry, as text, and writes only what was set or deleted. Stable
 * keys and rounded numbers therefore decide how much is sent. Between builds the StateBuilder
 * keeps the sequence number, the tail of the log and the last store reading; it reads the engine
 * without a lock, so Build belongs on the engine's thread.
 */
#include "app/serve/State.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/autoplay/Sight.h"
#include "ads/AdsManager.h"
#include "app/serve/Files.h"
#include "crosspromo/InHouseScreen.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/media/Renderer.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/iap/Purchasing.h"
#include "platform/sdk/popup/NativePopups.h"
#include "platform/store/Store.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"

namespace serve {

using nlohmann::json;

namespace {

constexpr size_t kLogLines = 300;
constexpr size_t kEvents = 200;
constexpr double kStoreEverySeconds = 0.25;

// Millimetres are plenty for drawing, and rounding keeps still objects' entries byte-identical.
double R(double v) { return std::isfinite(v) ? std::round(v * 1000.0) / 1000.0 : 0.0; }
// R turns NaN and infinity into 0, since JSON has no number for them; rounding alone would leave
// them to be written as null.
json V(eng::Vec3 v) { return json::array({R(v.x), R(v.y), R(v.z)}); }
json C(eng::Color c) { return json::array({R(c.r), R(c.g), R(c.b), R(c.a)}); }
// A screen rectangle as the page places it, from the top of the screen; the screen measures from the bottom.
json FromTop(const eng::Rect& r, float screenHeight) {
  // On a screen 1080 high, a rectangle at y 100 with height 50 gets a top of 930.
  return json::array({R(r.x), R(screenHeight - (r.y + r.height)), R(r.width), R(r.height)});
}

// Compares the component's type name exactly, so a base type's name does not match; a disabled
// component does not count either.
bool HasType(const eng::GameObject& go, std::string_view type) {
  for (const auto& c : go.components())
    if (c->typeInfo() && c->typeInfo()->name == type && c->enabled()) return true;
  return false;
}

// How a material looks from afar: its colour times the mean of its texture (a skin's colours are mostly
// in its textures). A large texture is sampled on a grid of at most 16 x 16 points.
eng::Color Shade(const eng::Material& m) {
  eng::Color c = m.color;
  if (const eng::Texture2D* t = m.mainTexture.get(); t && !t->GetRawTextureData().empty()) {
    // A width of 512 gives step 32 and samples at 16, 48 and so on up to 496. The floor of 1
    // matters below 16 pixels, where a step of 0 would loop forever.
    const int stepX = std::max(1, t->width() / 16), stepY = std::max(1, t->height() / 16);
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = stepY / 2; y < t->height(); y += stepY)
      for (int x = stepX / 2; x < t->width(); x += stepX, ++n) {
        eng::Color p = t->GetPixel(x, y);
        r += p.r, g += p.g, b += p.b, a += p.a;
      }
    if (n > 0) c = {c.r * float(r / n), c.g * float(g / n), c.b * float(b / n), c.a * float(a / n)};
  }
  return c;
}

// The colours of every material on the renderers at or below `go`, in order.
json MaterialColours(eng::GameObject& go) {
  // Empty slots and disabled renderers are skipped and repeats are kept, so a position in this
  // list is not a material slot number.
  json out = json::array();
  for (eng::Renderer* r : go.GetComponentsInChildren<eng::Renderer>())
    if (r->enabled())
      for (const auto& m : r->sharedMaterials)
        if (m) out.push_back(C(Shade(*m)));
  return out;
}

// Only the object's own renderer counts, enabled or not; without a material the colour is white.
eng::Color FirstColour(eng::GameObject& go) {
  if (auto* r = go.GetComponent<eng::Renderer>(); r && r->sharedMaterial()) return Shade(*r->sharedMaterial());
  return eng::Color::white();
}

// `value` is pasted in as it stands, so it must already be valid JSON; the key is escaped here.
void Append(std::string& out, bool& first, const std::string& key, const std::string& value) {
  out += first ? "" : ",";
  first = false;
  out += json(key).dump();
  out += ':';
  out += value;
}

}  // namespace

// `previous` must be the frame the receiver last got, which may be several numbers back; null asks
// for everything. From {a:1, b:2} to {a:1, c:3} the result sets c and deletes b.
std::string FrameEvent(const Frame* previous, const Frame& next) {
  std::string set, del;
  bool firstSet = true, firstDel = true;
  for (const auto& [key, value] : next.entries) {
    if (previous) {
      auto it = previous->entries.find(key);
      if (it != previous->entries.end() && it->second == value) continue;
    }
    Append(set, firstSet, key, value);
  }
  if (previous)
    for (const auto& [key, value] : previous->entries)
      if (!next.entries.count(key)) {
        del += firstDel ? "" : ",";
        firstDel = false;
        del += json(key).dump();
      }
  // An empty string means nothing to send; a full frame is written even when it has no entries.
  if (previous && firstSet && firstDel) return {};
  return "{\"seq\":" + std::to_string(next.seq) + ",\"full\":" + (previous ? "false" : "true") + ",\"set\":{" + set +
         "},\"del\":[" + del + "]}";
}

StateBuilder::StateBuilder(eng::Engine& engine, WebFiles* files) : engine_(engine), files_(files), hands_(engine) {
  listener_ = engine_.log().AddListener([this](const eng::LogLine& line) {
    // Trimmed after the push, so at most 300 lines are kept; the total goes on counting the
    // dropped ones.
    log_.push_back(line);
    ++logTotal_;
    if (log_.size() > kLogLines) log_.pop_front();
  });
}

// The listener captures `this`, so it must go before the members it writes to.
StateBuilder::~StateBuilder() { engine_.log().RemoveListener(listener_); }

std::shared_ptr<const Frame> StateBuilder::Build(const Meta& meta) {
  eng::Engine::Scope scope(engine_);
  auto f = std::make_shared<Frame>();
  // Hub::Next tells newer frames by this number, so it must rise with each build, even when
  // nothing else changed.
  f->seq = ++seq_;
  const eng::TimeState& t = engine_.time();
  auto& device = eng::Device::Of(engine_);
  eng::Scene* active = engine_.activeScene();
  // The frame count and clocks change almost constantly; kept in one entry, they do not make the
  // others differ.
  f->entries["meta"] = json{{"frame", t.frameCount},
                            {"layout", true},
                            {"time", R(t.time)},
                            {"unscaledTime", R(t.unscaledTime)},
                            {"timeScale", R(t.timeScale)},
                            {"engineFps", R(meta.engineFps)},
                            {"scene", active ? active->name : ""},
                            {"screen", {device.screenWidth(), device.screenHeight()}},
                            {"watching", meta.watching},
                            {"speed", meta.speed},
                            {"intent", meta.intent},
                            {"message", meta.message}}
                           .dump();
  World(*f);
  Ui(*f);
  Dialogs(*f);
  Inspector(*f);
  return f;
}

void StateBuilder::World(Frame& f) {
  // The camera the player sees through: the deepest enabled one.
  eng::Camera* camera = nullptr;
  for (eng::Camera* c : eng::Camera::allCameras())
    if (!camera || c->depth > camera->depth) camera = c;
  // Without a camera the entry is absent, which FrameEvent reports as a deletion.
  if (camera) {
    const eng::Transform& tr = camera->transform();
    f.entries["camera"] = json{{"p", V(tr.position())},
                               {"f", V(tr.forward())},
                               {"u", V(tr.rotation() * eng::Vec3::up())},
                               {"fov", R(camera->fieldOfView)},
                               {"near", R(camera->nearClipPlane)},
                               {"far", R(camera->farClipPlane)},
                               {"path", camera->gameObject()->path()}}
                              .dump();
  }

  std::map<std::string, int> seen;
  eng::GameObject* controlled = hands_.Body();
  auto add = [&](eng::GameObject& go, json entry) {
    if (&go == controlled) entry["controlled"] = true;
    std::string key = "o:" + go.path();
    // Objects sharing a path are numbered in visiting order: o:A, then o:A#1. If the first goes
    // away, the second takes over its key.
    if (int n = seen[key]++; n > 0) key += "#" + std::to_string(n);
    entry["path"] = go.path();
    f.entries[key] = entry.dump();
  };
  std::function<void(eng::GameObject&)> visit = [&](eng::GameObject& go) {
    // Canvases belong to Ui. Returning here leaves out everything below as well.
    if (!go.activeInHierarchy() || go.GetComponent<eng::Canvas>()) return;
    eng::Transform& tr = go.transform();
    // The character and the car are drawn whole; what hangs below them is part of the shape.
    if (go.GetComponent<sdk::controllers::ThirdPersonController>() || HasType(go, "RotateChar")) {
      // The fallback box is centred 0.9 above the position and 1.8 high, so it rests on the
      // position; a collider's own bounds replace it.
      eng::Bounds b{tr.position() + eng::Vec3{0, 0.9f, 0}, {0.6f, 1.8f, 0.6f}};
      if (auto* c = go.GetComponent<eng::Collider>()) b = c->bounds();
      add(go, {{"kind", "character"}, {"p", V(tr.position())}, {"f", V(tr.forward())}, {"c", V(b.center)},
               {"s", V(b.size)}, {"colours", MaterialColours(go)}});
      return;
    }
    if (go.GetComponent<sdk::controllers::CarController>()) {
      eng::Bounds b{tr.position() + eng::Vec3{0, 0.75f, 0}, {2, 1.5f, 4}};
      // A trigger collider is a zone rather than a solid body, so the fallback box stays when the
      // collider is one.
      if (auto* c = go.GetComponent<eng::Collider>(); c && !c->isTrigger) b = c->bounds();
      json colours = MaterialColours(go);
      add(go, {{"kind", "car"}, {"p", V(tr.position())}, {"f", V(tr.forward())}, {"c", V(b.center)}, {"s", V(b.size)},
               {"colours", colours}});
      return;
    }
    // The first match wins, so the order matters: a coin with a trigger collider must be found as
    // a pickup before the trigger test. An object matching nothing gets no entry, but its children
    // are still visited.
    const char* kind = nullptr;
    eng::Bounds b{};
    eng::Color colour = FirstColour(go);
    if (HasType(go, "pet") || HasType(go, "playerPet")) {
      kind = "pet";
      b = {tr.position() + eng::Vec3{0, 0.3f, 0}, {0.5f, 0.6f, 0.8f}};
    } else if (HasType(go, "coin")) {
      kind = "pickup";
      b = {tr.position(), {0.6f, 0.6f, 0.1f}};
    } else if (autoplay::IsMarker(go)) {
      kind = "marker";
      for (eng::Collider* c : go.GetComponents<eng::Collider>())
        if (c->isTrigger) b = c->bounds();
    } else if (eng::Collider* c = go.GetComponent<eng::Collider>(); c && c->isTrigger && c->enabled()) {
      kind = "trigger";
      b = c->bounds();
    } else if (eng::Renderer* r = go.GetComponent<eng::Renderer>(); r && r->enabled()) {
      b = r->bounds();
      // Sorted by size alone: a rug 0.02 high is ground, a shell 3 high and 5 by 5 is a room, and
      // a wall 3 high, 5 long and 0.2 thick fails the depth test and becomes furniture.
      if (b.size.y < 0.25f) kind = "ground";
      else if (b.size.y >= 2.5f && b.size.x >= 3 && b.size.z >= 3) kind = "room";
      else kind = "furniture";
    }
    if (kind)
      add(go, {{"kind", kind}, {"p", V(tr.position())}, {"f", V(tr.forward())}, {"c", V(b.center)}, {"s", V(b.size)},
               {"colour", C(colour)}, {"name", go.name}});
    for (eng::Transform* child : tr.children()) visit(*child->gameObject());
  };
  for (const auto& scene : engine_.scenes())
    if (scene->isLoaded)
      for (eng::GameObject* root : scene->rootObjects()) visit(*root);
}

void StateBuilder::Ui(Frame& f) {
  // Rectangles come from the same layout the presses go through, so what the page draws is what a tap hits.
  const eng::ScreenLayout& layout = eng::ScreenLayout::Of(engine_);
  const float height = layout.screen().y;
  std::function<json(eng::GameObject&, float)> node = [&](eng::GameObject& go, float alpha) -> json {
    json n = {{"p", go.path()}, {"n", go.name}};
    if (const eng::ScreenElement* e = layout.Find(&go)) {
      n["r"] = FromTop(e->rect, height);
      if (e->raycastTarget) n["hit"] = true;
    }
    // Alpha comes down by value and multiplies with each group: 0.5 inside 0.5 is written as 0.25.
    // The number already includes the ancestors, so the page must not multiply again.
    for (eng::CanvasGroup* g : go.GetComponents<eng::CanvasGroup>())
      if (g->enabled()) alpha *= g->alpha;
    if (alpha != 1) n["alpha"] = R(alpha);
    if (auto* text = go.GetComponent<eng::Text>(); text && text->enabled()) {
      n["text"] = text->text;
      n["fontSize"] = text->fontSize;
      n["colour"] = C(text->color);
    }
    if (auto* image = go.GetComponent<eng::Image>(); image && image->enabled()) {
      json i = {{"colour", C(image->color)}};
      if (image->type == eng::ImageType::Filled) i["fill"] = R(image->fillAmount());
      if (image->sprite && image->sprite->texture && !image->sprite->texture->path.empty()) {
        i["sprite"] = image->sprite->texture->path;
        // files_ may be null. The name is given while the frame is built, so before a page can
        // read the path from it and ask for the asset.
        if (files_) files_->Name(image->sprite->texture->path);
      }
      n["image"] = i;
    }
    // Writes the same `image` field, so on an object with both components the raw image replaces
    // the plain one.
    if (auto* raw = go.GetComponent<eng::RawImage>(); raw && raw->enabled()) {
      json i = {{"colour", C(raw->color)}};
      if (raw->texture && !raw->texture->path.empty()) {
        i["sprite"] = raw->texture->path;
        if (files_) files_->Name(raw->texture->path);
      }
      n["image"] = i;
    }
    if (auto* b = go.GetComponent<eng::Button>()) n["button"] = b->IsInteractable();
    if (auto* t = go.GetComponent<eng::Toggle>()) n["toggle"] = {{"on", t->isOn()}, {"interactable", t->IsInteractable()}};
    if (auto* s = go.GetComponent<eng::Slider>()) n["slider"] = {{"value", R(s->value())}, {"normalized", R(s->normalizedValue())}};
    if (auto* s = go.GetComponent<eng::ScrollRect>())
      n["scroll"] = {{"x", R(s->horizontalNormalizedPosition())}, {"y", R(s->verticalNormalizedPosition())}};
    json children = json::array();
    // Children that are not shown are left out with their whole subtree, so hiding a panel changes
    // its canvas's entry.
    for (eng::Transform* child : go.transform().children())
      if (eng::IsShown(*child->gameObject())) children.push_back(node(*child->gameObject(), alpha));
    if (!children.empty()) n["children"] = std::move(children);
    return n;
  };
  for (const auto& scene : engine_.scenes())
    if (scene->isLoaded)
      for (eng::GameObject* root : scene->rootObjects()) {
        // Canvases at the top of their tree; a canvas inside another draws as part of it.
        std::function<void(eng::GameObject&)> find = [&](eng::GameObject& go) {
          if (!go.activeInHierarchy()) return;
          if (auto* canvas = go.GetComponent<eng::Canvas>()) {
            if (!eng::IsShown(go)) return;
            json c = node(go, 1);
            c["order"] = canvas->sortingOrder;
            // Pixels per canvas unit: font sizes are in canvas units.
            auto* scaler = go.GetComponent<eng::CanvasScaler>();
            // Text of size 20 at a unit of 1.5 comes to 30 pixels.
            c["unit"] = R(scaler ? scaler->ScaleFor(layout.screen()) : 1.0f);
            f.entries["ui:" + go.path()] = c.dump();
            return;
          }
          for (eng::Transform* child : go.transform().children()) find(*child->gameObject());
        };
        find(*root);
      }
}

void StateBuilder::Dialogs(Frame& f) {
  json popups = json::array();
  for (const auto& p : sdk::popup::NativePopups::Get().pending())
    popups.push_back({{"id", p.id}, {"kind", sdk::popup::PopupKindName(p.kind)}, {"title", p.title},
                      {"message", p.message}, {"buttons", p.buttons}});
  // Null stands for no dialog: the field is present in each frame, so the page sees it close as a
  // changed value.
  json consent = nullptr;
  if (auto dialog = sdk::consent::Consent::Get().openDialog()) {
    json sections = json::array();
    for (size_t i = 0; i < dialog->sections.size(); ++i) {
      const auto& s = dialog->sections[i];
      // The switch list may be shorter than the sections; a section past its end reads as off.
      sections.push_back({{"id", s.id}, {"title", s.title}, {"text", s.text}, {"switch", s.hasSwitch},
                          {"on", i < dialog->switchOn.size() && dialog->switchOn[i]}});
    }
    consent = {{"id", dialog->id}, {"sections", sections}, {"policies", dialog->privacyPolicies}};
  }
  json purchase = nullptr;
  if (auto pending = sdk::iap::Purchasing::Get().pending()) purchase = {{"product", pending->product.id}};
  f.entries["dialogs"] = json{{"popups", popups}, {"consent", consent}, {"purchase", purchase}}.dump();

  // Adverts on screen, and whatever else covers it, with what a person can do about them.
  const float height = eng::ScreenSize(engine_).y;
  json adverts = json::array();
  for (const auto& a : sdk::adsim::AdSim::Of(engine_).onScreen())
    adverts.push_back({{"id", a.id}, {"network", sdk::adsim::NetworkName(a.network)},
                       {"format", sdk::adsim::FormatName(a.format)}, {"unit", a.unit}, {"fullScreen", a.fullScreen},
                       {"r", FromTop(a.rect, height)},
                       {"closeOffered", a.closeOffered}, {"watching", a.watching}, {"shownAt", R(a.shownAt)},
                       {"duration", R(a.duration)}});
  json covers = json::array();
  for (const auto& c : eng::ScreenCovers::Of(engine_).entries())
    covers.push_back({{"id", c.id}, {"name", c.cover.name}, {"fullScreen", c.cover.fullScreen}, {"r", FromTop(c.cover.rect, height)}});
  json inHouse = json::array();
  for (const auto& a : crosspromo::InHouseOnScreen(engine_))
    inHouse.push_back({{"slot", a.slot}, {"path", a.path}, {"game", a.game}, {"title", a.title},
                       {"fullScreen", a.fullScreen}, {"r", FromTop(a.rect, height)}});
  // Kept apart from the dialogs entry, so a change to one does not resend the other.
  f.entries["adverts"] = json{{"onScreen", adverts}, {"covers", covers}, {"inHouse", inHouse}}.dump();
}

void StateBuilder::Inspector(Frame& f) {
  // The store is read from disk-backed SQLite: a few times a second is live enough.
  double now = engine_.time().unscaledTime;
  // Read at 10.0, the store is read again from 10.25. A negative mark forces a read, and so does a
  // clock that has gone back, which would otherwise hold the old text until it caught up.
  if (storeReadAt_ < 0 || now - storeReadAt_ >= kStoreEverySeconds || now < storeReadAt_) {
    storeReadAt_ = now;
    json entries = json::array();
    if (auto* store = engine_.TryService<eng::Store>())
      for (const auto& e : store->Entries()) {
        json v;
        switch (e.type) {
          case eng::Store::ValueType::Int: v = e.i; break;
          case eng::Store::ValueType::Float: v = R(e.f); break;
          case eng::Store::ValueType::String: v = e.s; break;
        }
        entries.push_back({{"key", e.key}, {"value", v}});
      }
    storeJson_ = entries.dump();
  }
  // Between reads the same text goes into each frame, so FrameEvent finds nothing to send.
  f.entries["store"] = storeJson_;

  const auto& events = sdk::firebase::Analytics::Get().events();
  json list = json::array();
  // Starts at the last 200: of 250 events at index 50, of 120 at 0. The comparison comes first
  // because the unsigned subtraction would wrap round below zero.
  for (size_t i = events.size() > kEvents ? events.size() - kEvents : 0; i < events.size(); ++i) {
    json params = json::object();
    // Parameters can differ in type; visit writes the one each holds. A repeated name keeps the
    // last value.
    for (const auto& p : events[i].parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    list.push_back({{"time", R(events[i].time)}, {"name", events[i].name}, {"parameters", params}});
  }
  f.entries["events"] = json{{"total", events.size()}, {"items", list}}.dump();

  json requests = json::array();
  auto records = sdk::adsim::AdSim::Of(engine_).requests();
  for (size_t i = records.size() > kEvents ? records.size() - kEvents : 0; i < records.size(); ++i) {
    const auto& r = records[i];
    requests.push_back({{"id", r.id}, {"network", sdk::adsim::NetworkName(r.network)},
                        {"format", sdk::adsim::FormatName(r.format)}, {"unit", r.unit}, {"askedAt", R(r.askedAt)},
                        {"answeredAt", R(r.answeredAt)}, {"outcome", sdk::adsim::OutcomeName(r.outcome)},
                        {"message", r.message}});
  }
  // The total is the last record's id, not the length of the list.
  f.entries["adRequests"] = json{{"total", records.empty() ? 0 : records.back().id}, {"items", requests}}.dump();

  // What the game asked the advertising manager for, and how each request ended.
  json asked = json::array();
  uint64_t askedTotal = 0;
  if (AdsManager* manager = AdsManager::Instance()) {
    const auto& all = manager->requests();
    askedTotal = all.empty() ? 0 : all.back().id;
    for (size_t i = all.size() > kEvents ? all.size() - kEvents : 0; i < all.size(); ++i)
      asked.push_back({{"id", all[i].id}, {"kind", ToString(all[i].kind)}, {"result", ToString(all[i].result)},
                       {"time", R(all[i].realTime)}, {"walk", all[i].walk}});
  }
  f.entries["adAsks"] = json{{"total", askedTotal}, {"items", asked}}.dump();

  // Indexed by the numeric value of the line's level, so the order must follow that enum and a new
  // level needs a name at its place.
  static constexpr const char* kLevels[] = {"debug", "info", "warning", "error", "off"};
  json lines = json::array();
  for (const auto& line : log_) lines.push_back({{"level", kLevels[static_cast<int>(line.level)]}, {"text", line.text}});
  // Log text may hold bytes that are not UTF-8; they are replaced, where the default dump would
  // throw.
  f.entries["log"] = json{{"total", logTotal_}, {"items", lines}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace serve
