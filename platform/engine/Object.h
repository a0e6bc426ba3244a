#pragma once
// Base of everything that lives in the scene, and the weak reference that can never dangle.
#include <memory>
#include <string>

namespace eng {

class Object;

// Shared by an object and every reference to it; `object` is cleared when the object is destroyed.
struct Liveness {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<Liveness>& liveness() const { return liveness_; }
  // True once Destroy has been asked for; the object is still usable until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

 protected:
  friend class Engine;
  friend class GameObject;
  bool destroyRequested_ = false;

 private:
  std::shared_ptr<Liveness> liveness_;
};

// A weak reference to a GameObject or a Component. Reads as empty once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) liveness_ = static_cast<const Object*>(target)->liveness();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return liveness_ && liveness_->object ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() { liveness_.reset(); ptr_ = nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::shared_ptr<Liveness> liveness_;
  T* ptr_ = nullptr;
};

}  // namespace eng
