#pragma once
// Base of every behaviour on a scene object. The engine calls the lifecycle hooks in this order:
// Awake (once, when the object is first active in the hierarchy), OnEnable (then on every re-enable),
// Start (once, before the first Update, after every Awake of the same load), Update / FixedUpdate /
// LateUpdate while enabled and active, OnDisable, OnDestroy (only after Awake).
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

namespace io { struct TypeInfo; }

namespace eng {

class GameObject;
class Transform;
class Collider;

// Which per-frame hooks a component type overrides; computed at creation so the engine only calls those.
enum ComponentHooks : uint8_t { kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4 };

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
  GameObject* gameObject_ = nullptr;
  const io::TypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool startPending_ = false;
  uint8_t hooks_ = 0;
  int32_t updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
};

// Finds the registered type of a component made in code (installed by the registry), so that calls by
// type name reach it as they reach components made from scene files.
using TypeResolver = const io::TypeInfo* (*)(const Component&);
void SetTypeResolver(TypeResolver resolver);
const io::TypeInfo* ResolveType(const Component& c);

template <class T>
constexpr uint8_t HooksOf() {
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
  return h;
}

}  // namespace eng
