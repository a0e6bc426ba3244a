#pragma once
// A value each engine holds once: declared as a static, its value lives in the current engine.
//
//   static inline eng::EngineLocal<eng::Ref<LevelHandeler>> InstanceLevelH;   // one instance per session
//   static inline eng::EngineLocal<bool> quitting;                             // a per-session flag
//   static inline eng::EngineLocal<std::unordered_map<std::string, int>> cache; // a per-session cache
//
// The static's own address is the key. The value is value-initialised on first use in an engine and
// destroyed with that engine, after its objects, in the reverse order of creation. Two engines stepped on
// one thread, or on two threads, never see each other's values. Every use needs a current engine.
#include <memory>
#include <type_traits>
#include <utility>

namespace eng {

namespace detail {
// Owns one engine-local value; destroying it destroys the value.
struct LocalSlot {
  virtual ~LocalSlot() = default;
};
template <class T>
struct LocalSlotOf final : LocalSlot {
  T value{};
};
// The current engine's value for `key`, or null when it has none yet.
void* FindLocal(const void* key);
// Stores a new value for `key` in the current engine and returns it.
void* AddLocal(const void* key, std::unique_ptr<LocalSlot> slot, void* value);
}  // namespace detail

template <class T>
class EngineLocal {
 public:
  constexpr EngineLocal() = default;
  EngineLocal(const EngineLocal&) = delete;
  EngineLocal& operator=(const EngineLocal&) = delete;

  // The current engine's value, created on first use.
  T& value() const {
    if (void* v = detail::FindLocal(this)) return *static_cast<T*>(v);
    auto slot = std::make_unique<detail::LocalSlotOf<T>>();
    T* v = &slot->value;
    detail::AddLocal(this, std::move(slot), v);
    return *v;
  }
  operator T&() const { return value(); }

  template <class U>
    requires std::is_assignable_v<T&, U&&>
  EngineLocal& operator=(U&& v) {
    value() = std::forward<U>(v);
    return *this;
  }

  // Reads like the value it holds: a Ref or pointer is tested, followed and read through the local.
  explicit operator bool() const { return static_cast<bool>(value()); }
  decltype(auto) operator*() const { return *value(); }
  decltype(auto) operator->() const {
    if constexpr (std::is_pointer_v<T>) return value();
    else if constexpr (requires(T& t) { t.operator->(); }) return value().operator->();
    else return &value();
  }
  decltype(auto) get() const
    requires requires(T& t) { t.get(); }
  {
    return value().get();
  }
};

}  // namespace eng
