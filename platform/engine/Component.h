#pragma once
// Base of every behaviour on a scene object. The engine calls the lifecycle hooks in this order:
// Awake (once, when the object is first active in the hierarchy), OnEnable (then on every re-enable),
// Start (once, before the first Update, after every Awake of the same load), Update / FixedUpdate /
// LateUpdate while enabled and active, OnDisable, OnDestroy (only after Awake).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

namespace io { struct TypeInfo; }

namespace eng {

class GameObject;
class Transform;
class Collider;

// Which per-frame hooks a component type overrides; computed at creation so the engine only calls those.
// kHookTrigger: any of the trigger notifications (the rest are skipped when a pair is told);
// kHookTriggerStay: the stay notification, which most trigger handlers leave alone and which goes out for
// every touching pair at every fixed step.
enum ComponentHooks : uint8_t {
  kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4, kHookTrigger = 8, kHookTriggerStay = 16
};

// Dense ids of component classes (0: none), so that finding a component by type compares small numbers
// instead of walking type_info chains. An id names the class a component was created as.
inline constexpr uint16_t kMaxComponentTypeIds = 2048;
uint16_t NewComponentTypeId();
template <class T> uint16_t ComponentTypeId() {
  static const uint16_t id = NewComponentTypeId();
  return id;
}

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  // The registered type of this component (null for unregistered types).
  const io::TypeInfo* typeInfo() const { return typeInfo_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  // Which per-frame and trigger hooks its class overrides (ComponentHooks).
  uint8_t hooks() const { return hooks_; }
  // The id of the class this component was created as (0 when it was made outside MakeComponent).
  uint16_t typeId() const { return typeId_; }

  // Starts a routine owned by this component's object; it runs at once up to its first wait.
  // Returns an empty handle (and logs) when the object is not active.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnApplicationFocus(bool /*focus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Engine;
  friend class GameObject;
  template <class T, class... Args> friend std::unique_ptr<T> MakeComponent(Args&&... args);
  // Small members first: they share the tail of Object's layout.
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool startPending_ = false;  // in the engine's list of Starts to run
  uint8_t hooks_ = 0;
  bool awakePending_ = false;  // in the engine's list of Awakes that wait for the batch to end
  uint16_t typeId_ = 0;
  int32_t updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
  GameObject* gameObject_ = nullptr;
  const io::TypeInfo* typeInfo_ = nullptr;
};

// Creates a component of class T, stamped with T's type id.
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  static_cast<Component&>(*c).typeId_ = ComponentTypeId<T>();
  return c;
}

// `c` as a T, or null. Whether a class is a T never changes, so the answer per class id is remembered
// (in a table per T shared by every thread); only the first component of each class pays a dynamic_cast.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    // An interface beside Component takes a dynamic_cast to reach; the usual answer, "not one", is
    // remembered per class.
    const uint16_t have = c->typeId();
    if (have == 0) return dynamic_cast<T*>(c);
    static std::atomic<uint8_t> known[kMaxComponentTypeIds];  // 0 not yet asked, 1 is a T, 2 is not
    const uint8_t k = known[have].load(std::memory_order_relaxed);
    if (k == 2) return nullptr;
    T* t = dynamic_cast<T*>(c);
    if (k == 0) known[have].store(t ? 1 : 2, std::memory_order_relaxed);
    return t;
  } else {
    const uint16_t have = c->typeId();
    if (have == 0) return dynamic_cast<T*>(c);
    static std::atomic<uint8_t> known[kMaxComponentTypeIds];  // 0 not yet asked, 1 is a T, 2 is not
    uint8_t k = known[have].load(std::memory_order_relaxed);
    if (k == 0) {
      k = dynamic_cast<T*>(c) ? 1 : 2;
      known[have].store(k, std::memory_order_relaxed);
    }
    return k == 1 ? static_cast<T*>(c) : nullptr;
  }
}

// Finds the registered type of a component made in code, and tells whether a registered type or one of
// its bases has a given name; both installed by the registry, which the engine sits below, so that calls
// by type name reach components made in code as they reach components made from scene files.
using TypeResolver = const io::TypeInfo* (*)(const Component&);
using TypeNameTest = bool (*)(const io::TypeInfo&, std::string_view name);
void SetTypeResolver(TypeResolver resolver, TypeNameTest isNamed);
const io::TypeInfo* ResolveType(const Component& c);

template <class T>
constexpr uint8_t HooksOf() {
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
  using TriggerHandler = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHandler> ||
                !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHandler> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHandler>)
    h |= kHookTrigger;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerHandler>) h |= kHookTriggerStay;
  return h;
}

}  // namespace eng
