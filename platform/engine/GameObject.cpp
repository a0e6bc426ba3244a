/*
 * Implements scene objects and the component calls that go through them to the engine. An object
 * is active in the hierarchy when its own flag and its parent's activity are both true, and a
 * change of that result is handed to the engine to apply to the tree. Deferred content is built
 * before activation or during a path lookup. Coroutine and enable calls reach the engine through
 * the owning object, so starting a coroutine needs an attached component.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(engine) {
  transform_.gameObject_ = this;
}

GameObject::~GameObject() {
  // Every back pointer is cleared before the first component is destroyed, so a destructor that
  // reaches a sibling finds it detached.
  for (auto& c : components_) c->gameObject_ = nullptr;
  components_.clear();
  transform_.gameObject_ = nullptr;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Built while the object is still inactive, so its new components are not woken one by one; the
  // activation below takes the whole tree.
  if (value) BuildDeferredContent();
  activeSelf_ = value;
  Transform* p = transform_.parent();
  RecomputeActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RecomputeActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  // Under an inactive parent, setting the own flag gives false again, so the engine is not called.
  if (now == activeInHierarchy_) return;
  if (now) engine_.ActivateTree(*this);
  else engine_.DeactivateTree(*this);
}

namespace {
TypeResolver gTypeResolver = nullptr;
TypeNameTest gTypeIsNamed = nullptr;
}  // namespace

uint16_t NewComponentTypeId() {
  static std::atomic<uint32_t> next{1};
  // The counter is wider than the id, so it runs on past the table instead of wrapping round to
  // ids already given. Relaxed order is enough because only uniqueness matters.
  uint32_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id < kMaxComponentTypeIds ? static_cast<uint16_t>(id) : 0;  // past the table: dynamic_cast
}

void SetTypeResolver(TypeResolver resolver, TypeNameTest isNamed) {
  gTypeResolver = resolver;
  gTypeIsNamed = isNamed;
}
const io::TypeInfo* ResolveType(const Component& c) { return gTypeResolver ? gTypeResolver(c) : nullptr; }

Component* GameObject::AddComponent(std::unique_ptr<Component> c, uint8_t hooks, const io::TypeInfo* type) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->hooks_ = hooks;
  componentHooks_ |= hooks;
  raw->typeInfo_ = type ? type : ResolveType(*raw);
  components_.push_back(std::move(c));
  ++engine_.componentsVersion_;
  ++engine_.structureVersion_;
  // Done last, so hook code already finds the component listed and the versions raised. `raw`
  // stays valid even if a hook adds components and the vector grows.
  if (activeInHierarchy_) engine_.AwakeAndEnable(*raw);
  return raw;
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
  if (typeName == "Transform") return const_cast<Transform*>(&transform_);
  for (auto& c : components_) {
    if (c->destroyRequested()) continue;
    // A component added before a resolver was installed has no stored type, so it is asked for
    // again.
    const io::TypeInfo* t = c->typeInfo() ? c->typeInfo() : ResolveType(*c);
    if (t && gTypeIsNamed && gTypeIsNamed(*t, typeName)) return c.get();
  }
  return nullptr;
}

std::string GameObject::path() const {
  // Sized first and filled from the end: one allocation however deep the object sits.
  size_t size = name.size();
  // Each ancestor adds its name and a slash: "C" under "Root/Ab" needs 1 + 3 + 5 = 9. The string
  // starts as all slashes, so the copies below only fill in names.
  for (Transform* t = transform_.parent(); t; t = t->parent()) size += t->gameObject()->name.size() + 1;
  std::string p(size, '/');
  size_t end = size - name.size();
  name.copy(p.data() + end, name.size());
  for (Transform* t = transform_.parent(); t; t = t->parent()) {
    const std::string& n = t->gameObject()->name;
    end -= n.size() + 1;
    n.copy(p.data() + end, n.size());
  }
  return p;
}

void GameObject::BuildDeferredContent() {
  if (!deferred_) return;
  // Taken out first, so a build that looks up paths through this object does not start itself
  // again.
  std::unique_ptr<DeferredContent> content = std::move(deferred_);
  // The object is inactive (deferred content requires it), so nothing made here has woken: a failed
  // build can take it away again without any notification.
  size_t components = components_.size(), children = transform_.children().size();
  if (content->Build(*this)) return;
  // A copy, since destroying children may change the list being walked.
  std::vector<Transform*> made(transform_.children().begin() + static_cast<long>(std::min(children, transform_.children().size())),
                               transform_.children().end());
  for (auto it = made.rbegin(); it != made.rend(); ++it) engine_.DestroyImmediate((*it)->gameObject());
  ++engine_.structureVersion_;
  while (components_.size() > components) {
    components_.back()->gameObject_ = nullptr;
    components_.pop_back();
  }
}

// An empty path gives this object, and empty or "." parts are skipped, so "A//./B" means "A/B".
// Among children of equal name the first one not marked for destruction wins.
GameObject* GameObject::Find(std::string_view relativePath, bool buildFound) const {
  const GameObject* cur = this;
  while (!relativePath.empty()) {
    size_t slash = relativePath.find('/');
    std::string_view head = relativePath.substr(0, slash);
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    if (head.empty() || head == ".") continue;
    if (head == "..") {
      Transform* p = cur->transform_.parent();
      if (!p) return nullptr;
      cur = p->gameObject();
      continue;
    }
    const GameObject* next = nullptr;
    const_cast<GameObject*>(cur)->BuildDeferredContent();
    for (Transform* c : cur->transform_.children())
      if (c->gameObject()->name == head && !c->gameObject()->destroyRequested()) { next = c->gameObject(); break; }
    if (!next) return nullptr;
    cur = next;
  }
  if (buildFound) const_cast<GameObject*>(cur)->BuildDeferredContent();
  return const_cast<GameObject*>(cur);
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // On an inactive object only the flag changes.
  if (gameObject_ && gameObject_->activeInHierarchy()) gameObject_->engine().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) {
  return gameObject_->engine().StartRoutine(*this, std::move(routine));
}
void Component::StopCoroutine(Coroutine handle) {
  if (handle) gameObject_->engine().StopRoutine(handle.id);
}
void Component::StopAllCoroutines() { gameObject_->engine().StopRoutinesOf(this); }

}  // namespace eng
