#pragma once
// Base of everything that lives in the scene, and the weak reference that can never dangle.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace eng {

class Object;

// Shared by an object and every reference to it; `object` is cleared when the object is destroyed. The
// count is atomic because a reference may be dropped on another thread (a completion posted to a closed
// queue is destroyed by its worker).
struct Liveness {
  Object* object = nullptr;
  std::atomic<uint32_t> refs{1};
  void Retain() { refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Made at the first reference: most objects never get one, and then cost no allocation for it.
  Liveness* liveness() const {
    Liveness* l = liveness_.load(std::memory_order_acquire);
    return l ? l : MakeLiveness();
  }
  // True once Destroy has been asked for; the object is still usable until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

 private:
  Liveness* MakeLiveness() const;
  mutable std::atomic<Liveness*> liveness_{nullptr};

 protected:
  friend class Engine;
  friend class GameObject;
  // Last, so that a derived class's small members share the tail of this layout.
  bool destroyRequested_ = false;
};

// A weak reference to a GameObject or a Component. Reads as empty once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) {
      liveness_ = static_cast<const Object*>(target)->liveness();
      liveness_->Retain();
    }
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
  Ref(const Ref& other) : liveness_(other.liveness_), ptr_(other.ptr_) {
    if (liveness_) liveness_->Retain();
  }
  Ref(Ref&& other) noexcept : liveness_(other.liveness_), ptr_(other.ptr_) {
    other.liveness_ = nullptr;
    other.ptr_ = nullptr;
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(liveness_, other.liveness_);
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~Ref() {
    if (liveness_) liveness_->Release();
  }

  T* get() const { return liveness_ && liveness_->object ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() { *this = Ref(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  Liveness* liveness_ = nullptr;
  T* ptr_ = nullptr;
};

}  // namespace eng
