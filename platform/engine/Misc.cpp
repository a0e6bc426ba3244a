// Small pieces of the engine layer: liveness, async operations, the main-thread queue, time facades.
#include "platform/engine/Async.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace eng {

Object::Object() = default;
Object::~Object() {
  // Null when no reference was ever taken. The record outlives the object while a Ref still holds
  // it, so the pointer is cleared before the object gives up its own count, and those references
  // then read as empty.
  if (Liveness* l = liveness_.load(std::memory_order_acquire)) {
    l->object = nullptr;
    l->Release();
  }
}

// The count of 1 a new record starts with belongs to the object and is dropped in ~Object; a Ref
// adds its own with Retain.
Liveness* Object::MakeLiveness() const {
  auto* made = new Liveness;
  made->object = const_cast<Object*>(this);
  Liveness* expected = nullptr;
  // On failure the exchange stores the winner's record in expected, so racing threads end up
  // sharing one.
  if (liveness_.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
  delete made;  // another thread made it first
  return expected;
}

// On a finished operation fn runs inside this call; otherwise it waits for Complete.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
  if (done_) fn(*this);
  else completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1;
  // done_ is already set and the list moved out, so a callback that registers another on this
  // operation runs it at once and leaves the loop's list alone.
  auto callbacks = std::move(completed_);
  completed_.clear();
  for (auto& fn : callbacks) fn(*this);
}

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  // After Close the callable is dropped without being run.
  if (closed_) return;
  queue_.push_back(std::move(fn));
  posted_.store(true, std::memory_order_release);
}

size_t MainThreadQueue::Drain() {
  // Lets a frame with nothing posted skip the mutex; a post that just misses this check waits for
  // the next call.
  if (!posted_.load(std::memory_order_acquire)) return 0;
  // The queue takes the spare's room, so that posting does not allocate frame after frame.
  std::vector<std::function<void()>> batch = std::move(spare_);
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    // Cleared under the mutex Post sets it under, so the flag cannot be lost for an entry that is
    // still queued.
    posted_.store(false, std::memory_order_relaxed);
  }
  // Runs unlocked, so a callback may Post; its entry lands in queue_ and waits for the next Drain.
  for (auto& fn : batch) fn();
  const size_t ran = batch.size();
  batch.clear();
  // A callback that drained in turn may have left a spare already; the roomier one is kept.
  if (batch.capacity() > spare_.capacity()) spare_ = std::move(batch);
  return ran;
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void MainThreadQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  queue_.clear();
}

namespace Time {
float deltaTime() { return Engine::Current().time().deltaTime; }
float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
// Zero or less is ignored and the old step stays, whereas SetTimeScale turns -1 into 0.
void SetFixedDeltaTime(float s) { if (s > 0) Engine::Current().time().fixedDeltaTime = s; }
float timeScale() { return Engine::Current().time().timeScale; }
void SetTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
double time() { return Engine::Current().time().time; }
double unscaledTime() { return Engine::Current().time().unscaledTime; }
double realtimeSinceStartup() { return Engine::Current().time().unscaledTime; }
int64_t frameCount() { return Engine::Current().time().frameCount; }
float maximumDeltaTime() { return Engine::Current().time().maximumDeltaTime; }
void SetMaximumDeltaTime(float s) { if (s > 0) Engine::Current().time().maximumDeltaTime = s; }
}  // namespace Time

namespace SceneManager {
void LoadScene(int buildIndex) { Engine::Current().LoadScene(Engine::Current().SceneNameForIndex(buildIndex)); }
void LoadScene(std::string_view name) { Engine::Current().LoadScene(std::string(name)); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  return Engine::Current().LoadSceneAsync(Engine::Current().SceneNameForIndex(buildIndex), mode);
}
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return Engine::Current().LoadSceneAsync(std::string(name), mode);
}
std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name) {
  return Engine::Current().UnloadSceneAsync(std::string(name));
}
Scene* GetActiveScene() { return Engine::Current().activeScene(); }
Scene* GetSceneByName(std::string_view name) { return Engine::Current().GetSceneByName(name); }
int sceneCount() {
  int n = 0;
  // Adds 1 for each scene but the persistent one: build scenes 0 and 1, a sub-scene at -1 and the
  // persistent scene at -2 give 3.
  for (auto& s : Engine::Current().scenes()) n += s->buildIndex != Scene::kPersistent;
  return n;
}
}  // namespace SceneManager

namespace Application {
void Quit() { Engine::Current().Quit(); }
bool isQuitting() { return Engine::Current().quitRequested(); }
bool isFocused() { return Engine::Current().focused(); }
void SetFocus(bool focus) { Engine::Current().SetFocus(focus); }
ThreadPriority backgroundLoadingPriority() { return Engine::Current().backgroundLoadingPriority; }
void SetBackgroundLoadingPriority(ThreadPriority p) { Engine::Current().backgroundLoadingPriority = p; }
}  // namespace Application

}  // namespace eng
