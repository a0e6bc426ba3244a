/*
 * Drives a session's frames, tears it down in order, keeps its services and locals, and tells
 * components about quitting and focus. Step is the centre: RunFor and RunUntil call it repeatedly,
 * and inside it components, routines, hooks and queued destruction take their turns. Step, Quit,
 * SetFocus and the destructor open a Scope first, because the callbacks they run find their engine
 * through a thread-local pointer. Those callbacks may change the lists being walked, so the frame
 * loops go by index and step over emptied entries.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <cxxabi.h>

#include "platform/engine/EngineImpl.h"

namespace eng {

namespace {
thread_local Engine* tCurrent = nullptr;
// A frame runs at most this many fixed steps; a longer frame drops the rest of its fixed time, so that one
// slow frame does not make the next ones slower still.
constexpr int kMaxFixedStepsPerFrame = 64;
}  // namespace

// ---- construction ---------------------------------------------------------------------------------

Engine::Engine() : impl_(std::make_unique<Impl>()), mainThread_(std::make_shared<MainThreadQueue>()) {}

Engine::~Engine() {
  Scope scope(*this);
  mainThread_->Close();
  // Tear everything down in order, with OnDisable / OnDestroy, as an application exit does.
  std::vector<Scene*> order;
  // Raw pointers are copied first so that the walk does not depend on scenes_ while DoUnload works
  // on it.
  for (auto& s : scenes_) order.push_back(s.get());
  for (Scene* s : order) DoUnload(*s);
  while (!impl_->objects.empty()) DestroyNow(*impl_->objects.back());
  for (auto h : impl_->routines)
    if (h) h.destroy();
  impl_->routines.clear();
  // One at a time from the newest: a value's destructor may still read an older one.
  auto& locals = impl_->locals;
  while (!locals.empty()) {
    auto last = std::move(locals.back());
    locals.pop_back();
    // Unindexed before it is destroyed, so a destructor that looks up its own key gets null, not a
    // dying value. A local added meanwhile is picked up by the loop.
    impl_->localByKey.erase(last.first);
    last.second.reset();
  }
  while (!services_.empty()) {
    auto last = std::move(services_.back());
    services_.pop_back();
    serviceById_[last.first] = nullptr;
    last.second.reset();
  }
}

// The counter is shared by all engines, which may run on different threads, hence the atomic. One
// engine's table can therefore have null gaps for types it never installed.
size_t Engine::NewServiceTypeId() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Engine::AddService(size_t id, std::shared_ptr<void> service) {
  auto it = std::find_if(services_.begin(), services_.end(), [&](const auto& s) { return s.first == id; });
  // Keeps the old service alive until this function returns, so its destructor already finds the
  // new one in the table.
  std::shared_ptr<void> replaced;
  if (it != services_.end()) {
    replaced = std::move(it->second);
    services_.erase(it);
  }
  // Id 3 with a table of 2 entries grows it to 4; the entries between stay null.
  if (serviceById_.size() <= id) serviceById_.resize(id + 1, nullptr);
  serviceById_[id] = service.get();
  services_.emplace_back(id, std::move(service));
}

void Engine::MissingService(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::fprintf(stderr, "no %s service is installed in this engine (install it where the session is set up)\n",
               status == 0 && readable ? readable : type.name());
  // The demangler allocates its result with malloc, so it is released with free, which accepts
  // null too.
  std::free(readable);
  std::abort();
}

namespace detail {
void* FindLocal(const void* key) {
  auto& map = Engine::Current().impl_->localByKey;
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

void* AddLocal(const void* key, std::unique_ptr<LocalSlot> slot, void* value) {
  Engine::Impl& I = *Engine::Current().impl_;
  // The slot owns the value and keeps the creation order for teardown; the map only holds a raw
  // pointer for lookup.
  I.locals.emplace_back(key, std::move(slot));
  I.localByKey[key] = value;
  return value;
}
}  // namespace detail

Engine& Engine::Current() {
  if (!tCurrent) {
    std::fprintf(stderr, "no engine is current on this thread\n");
    std::abort();
  }
  return *tCurrent;
}
Engine* Engine::CurrentOrNull() { return tCurrent; }
// Scopes nest: each remembers the engine it displaced, so stepping one engine from inside
// another's callback restores the outer one afterwards.
Engine::Scope::Scope(Engine& e) : previous_(tCurrent) { tCurrent = &e; }
Engine::Scope::~Scope() { tCurrent = previous_; }

// ---- frame loop ---------------------------------------------------------------------------------

void Engine::Step(double unscaledDt) {
  Scope scope(*this);
  Impl& I = *impl_;
  TimeState& t = time_;
  if (unscaledDt < 0) unscaledDt = 0;
  t.unscaledTime += unscaledDt;
  if (!focused_) {
    I.suspendedSeconds += unscaledDt;
    RunHooks(FramePhase::Suspended);
    return;
  }
  // After 10 s in the background, a 0.03 s frame has an unscaledDeltaTime of 10.03, while a
  // maximumDeltaTime of 0.1 would hold the scaled step to 0.1 times timeScale.
  double frameDt = unscaledDt + I.suspendedSeconds;
  I.suspendedSeconds = 0;
  ++t.frameCount;
  t.unscaledDeltaTime = static_cast<float>(frameDt);
  double scaled = std::min<double>(frameDt, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = static_cast<float>(scaled);
  t.time += scaled;

  mainThread_->Drain();

  // Fixed steps: physics and triggers.
  I.fixedAccumulator += scaled;
  int guard = 0;
  // With 0.05 s accumulated and a step of 0.02, two steps run and 0.01 carries over to the next
  // frame. The epsilon lets a step run when rounding leaves the sum a hair short. The guard is
  // tested last, so it counts only steps that are due.
  while (t.fixedDeltaTime > 0 && I.fixedAccumulator + kTimeEpsilon >= t.fixedDeltaTime && guard++ < kMaxFixedStepsPerFrame) {
    I.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    float saved = t.deltaTime;
    // FixedUpdate code that reads deltaTime gets the fixed step; the frame's own value is put back
    // after physics.
    t.deltaTime = t.fixedDeltaTime;
    ++I.fixed.iterating;
    for (size_t i = 0; i < I.fixed.items.size(); ++i)
      if (Component* c = I.fixed.items[i]; c && c->started_) c->FixedUpdate();
    --I.fixed.iterating;
    RunPhysics(t.fixedDeltaTime);
    t.deltaTime = saved;
    t.inFixedStep = false;
  }
  if (guard >= kMaxFixedStepsPerFrame) I.fixedAccumulator = 0;

  // Comes after the fixed steps, so a component still waiting for Start is skipped by the loop
  // above and gets its first Update in this same frame.
  RunStarts();
  RunHooks(FramePhase::BeforeUpdate);
  ++I.update.iterating;
  for (size_t i = 0; i < I.update.items.size(); ++i)
    if (Component* c = I.update.items[i]; c && c->started_) c->Update();
  --I.update.iterating;
  RunHooks(FramePhase::AfterUpdate);
  ResumeRoutines(false);
  ++I.late.iterating;
  for (size_t i = 0; i < I.late.items.size(); ++i)
    if (Component* c = I.late.items[i]; c && c->started_) c->LateUpdate();
  --I.late.iterating;
  RunHooks(FramePhase::AfterLateUpdate);
  ResumeRoutines(true);
  RunHooks(FramePhase::EndOfFrame);
  ProcessDestroyQueue();
  ProcessSceneOps();

  // A component can sit in all three lists with a separate index in each, so every Compact needs
  // its own accessor. This waits until this frame's loops are over, because they rely on stable
  // indices.
  auto slotU = [](Component* c) -> int32_t& { return c->updateSlot_; };
  auto slotL = [](Component* c) -> int32_t& { return c->lateSlot_; };
  auto slotF = [](Component* c) -> int32_t& { return c->fixedSlot_; };
  I.update.Compact(slotU);
  I.late.Compact(slotL);
  I.fixed.Compact(slotF);
}

void Engine::RunFor(double seconds, double frameDt) {
  // The epsilon stops rounding from adding a frame: 1 s at 1/30 takes 30 steps, not 31. frameDt
  // must be positive, or the end is never reached unless something quits.
  double end = time_.unscaledTime + seconds - kTimeEpsilon;
  while (time_.unscaledTime < end && !quit_) Step(frameDt);
}

bool Engine::RunUntil(const std::function<bool()>& pred, double maxSeconds, double frameDt) {
  double end = time_.unscaledTime + maxSeconds;
  while (!quit_) {
    {
      Scope scope(*this);
      // Tested before the first step and again after the last, so a condition met on the final
      // frame still counts. Once quit is requested the result is false without another test.
      if (pred()) return true;
    }
    if (time_.unscaledTime >= end) return false;
    Step(frameDt);
  }
  return false;
}

namespace {
void DropRemovedHooks(FrameHookLists& phases, bool& removed) {
  for (auto& hooks : phases) std::erase_if(hooks, [](const FrameHook& h) { return !h.fn; });
  removed = false;
}
}  // namespace

int Engine::AddFrameHook(FramePhase phase, std::function<void()> fn) {
  int id = impl_->nextHookId++;
  const auto p = static_cast<size_t>(phase);
  if (p >= kFramePhases || !fn) return id;  // never runs
  // The function lives on the heap so that its address survives the vector growing when a running
  // hook adds another.
  impl_->hooks[p].push_back({id, std::make_unique<std::function<void()>>(std::move(fn))});
  return id;
}

void Engine::RemoveFrameHook(int id) {
  for (auto& hooks : impl_->hooks)
    for (auto& h : hooks)
      if (h.id == id) {
        h.removed = true;
        // A hook may remove itself, and destroying a function during its own call is not allowed;
        // RunHooks then frees it after the call returns. The emptied entry stays in the list until
        // no RunHooks is active.
        if (h.running == 0) h.fn.reset();
        impl_->hooksRemoved = true;
      }
  if (impl_->hooksRunning == 0 && impl_->hooksRemoved) DropRemovedHooks(impl_->hooks, impl_->hooksRemoved);
}

void Engine::RunHooks(FramePhase phase) {
  auto& hooks = impl_->hooks[static_cast<size_t>(phase)];
  ++impl_->hooksRunning;
  for (size_t i = 0; i < hooks.size(); ++i)
    if (hooks[i].fn) {
      std::function<void()>* fn = hooks[i].fn.get();
      // A count rather than a flag, because a hook that steps the engine can be entered again
      // before its first call ends.
      ++hooks[i].running;
      (*fn)();
      // The list only shrinks when no RunHooks is under way, so `i` is still this hook.
      if (--hooks[i].running == 0 && hooks[i].removed) hooks[i].fn.reset();
    }
  if (--impl_->hooksRunning == 0 && impl_->hooksRemoved) DropRemovedHooks(impl_->hooks, impl_->hooksRemoved);
}

void Engine::RunStarts() {
  auto& list = impl_->pendingStarts;
  // The size is read on each pass, so components queued by a Start are started in the same frame.
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c) continue;
    c->startPending_ = false;
    // One disabled before its turn is dropped, but its pending flag is already clear, so it can be
    // queued again.
    if (c->started_ || !c->enabledCalled_) continue;
    c->started_ = true;
    c->Start();
  }
  list.clear();
}

// ---- application ----------------------------------------------------------------------------------

void Engine::Quit() {
  if (quit_) return;
  // Set before the callbacks, so a handler that calls Quit again returns at once.
  quit_ = true;
  Scope scope(*this);
  ForEachObject([](GameObject& o) {
    for (auto& c : o.components()) if (c->isActiveAndEnabled()) c->OnApplicationQuit();
  });
}

void Engine::SetFocus(bool focus) {
  if (focused_ == focus) return;
  focused_ = focus;
  Scope scope(*this);
  // Collected before any handler runs, since handlers may destroy objects; a Ref whose component
  // is gone tests false and is skipped below.
  std::vector<Ref<Component>> targets;
  ForEachObject([&](GameObject& o) {
    for (auto& c : o.components()) if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
  });
  // Leaving: focus lost, then paused. Returning: resumed, then focus back.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& r : targets) {
      if (!r) continue;
      // With focus false, pass 0 sends OnApplicationFocus(false) to all targets and pass 1 sends
      // OnApplicationPause(true); with focus true the two swap places.
      bool focusPass = focus ? pass == 1 : pass == 0;
      if (focusPass) r->OnApplicationFocus(focus);
      else r->OnApplicationPause(!focus);
    }
}

}  // namespace eng
