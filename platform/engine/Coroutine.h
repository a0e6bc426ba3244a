#pragma once
// Timed sequences as C++20 coroutines. A `Routine` is started by a component (StartCoroutine), runs at
// once up to its first wait, and is resumed by the engine once per frame when its wait is over. All of an
// object's routines stop when the object is deactivated or destroyed; a routine never outlives its owner.
//
//   Routine Splash::Sequence() { co_await WaitSeconds(8); SceneManager::LoadScene(1); }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Component;
class AsyncOperation;

// What the innermost running routine of a chain waits for.
struct WaitState {
  enum class Kind : uint8_t { None, NextFrame, ScaledTime, RealTime, EndOfFrame, Predicate };
  Kind kind = Kind::None;
  double until = 0;            // ScaledTime / RealTime deadline
  int64_t frame = 0;           // frame in which the wait began
  std::function<bool()> pred;  // Predicate
};

// Book-keeping shared by every routine of one started chain; lives in the outermost coroutine frame.
struct RoutineTask {
  WaitState wait;
  std::coroutine_handle<> leaf;  // innermost routine to resume
  uint64_t id = 0;
  Component* owner = nullptr;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineTask ownTask;                 // used when this routine is the outermost one
    RoutineTask* task = &ownTask;        // the chain this routine runs in
    std::coroutine_handle<> continuation;  // the routine that awaits this one, if nested
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); handle_ = std::exchange(o.handle_, {}); }
    return *this;
  }
  ~Routine() { Reset(); }
  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a Routine from a Routine runs it as a nested step of the same chain.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Reset() { if (handle_) handle_.destroy(); handle_ = {}; }
  Handle handle_;
};

// Handle to a started routine; used to stop it. Empty when the routine could not be started.
struct Coroutine {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Awaitables.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// Scaled game time: stands still while the time scale is 0.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// Unscaled (real) time: runs on while the game is paused.
struct WaitRealtime {
  double seconds;
  explicit WaitRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// Checked once per frame, from the next frame on.
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
// Waits for an asynchronous operation (scene load, HTTP request...) to be done.
WaitUntil Await(std::shared_ptr<AsyncOperation> op);

}  // namespace eng
