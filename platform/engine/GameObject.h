#pragma once
// A scene object: name, tag, activity, a transform and components.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace eng {

class Scene;
class Engine;

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  bool CompareTag(std::string_view t) const { return tag == t; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  Engine& engine() const { return engine_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation runs Awake/OnEnable down the hierarchy; deactivation runs OnDisable and stops coroutines.
  void SetActive(bool value);

  // Adds a component; on an active object it gets Awake and OnEnable at once and Start before its first Update.
  template <class T, class... Args> T* AddComponent(Args&&... args) {
    auto c = MakeComponent<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c), HooksOf<T>(), nullptr);
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c, uint8_t hooks, const io::TypeInfo* type);

  template <class T> T* GetComponent() const {
    if constexpr (std::is_base_of_v<T, Transform>) return const_cast<Transform*>(&transform_);
    for (auto& c : components_)
      if (!c->destroyRequested())
        if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    if constexpr (std::is_base_of_v<T, Transform>) out.push_back(const_cast<Transform*>(&transform_));
    for (auto& c : components_)
      if (!c->destroyRequested())
        if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects are skipped unless asked for.
  template <class T> T* GetComponentInChildren(bool includeInactive = false);
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
  // This object first, then each parent up to the root.
  template <class T> T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->template GetComponent<T>()) return c;
    return nullptr;
  }
  // Component whose registered type name is `typeName`.
  Component* GetComponentByName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Every hook (ComponentHooks) that a component added to this object has; one that has left may still
  // count, so a bit that is clear means none of its components handles that hook.
  uint8_t componentHooks() const { return componentHooks_; }

  // "Root/Child/Grandchild"
  std::string path() const;
  // Direct or nested child by relative path ("A/B"). Deferred content on the way is built, and that of
  // the object found unless `buildFound` is false (a reference to the object itself needs none).
  GameObject* Find(std::string_view relativePath, bool buildFound = true) const;

  // Content (components and children) made only when first needed: when the object is first activated
  // or looked up by path. Such an object starts inactive; until then it has its name, tag and transform.
  class DeferredContent {
   public:
    virtual ~DeferredContent() = default;
    // False when the content could not be made (the errors are logged); what it made is removed again.
    virtual bool Build(GameObject& object) = 0;
  };
  void DeferContent(std::unique_ptr<DeferredContent> content) { deferred_ = std::move(content); }
  bool contentDeferred() const { return deferred_ != nullptr; }
  // Builds the deferred content now (nothing when there is none).
  void BuildDeferredContent();

 private:
  friend class Engine;
  friend class Transform;
  void RecomputeActive(bool parentActive);
  Engine& engine_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::unique_ptr<DeferredContent> deferred_;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dontDestroyOnLoad_ = false;
  uint8_t componentHooks_ = 0;
  size_t slot_ = 0;  // index in the engine's object table
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_.children())
    for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }

}  // namespace eng
