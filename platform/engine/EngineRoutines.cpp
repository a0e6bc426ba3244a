// The routine scheduler: starting, stopping and resuming coroutines by the clock each one waits on.
#include "platform/engine/EngineImpl.h"

namespace eng {

// ---- routines -----------------------------------------------------------------------------------

Coroutine Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  GameObject* go = owner.gameObject_;
  if (!go || !go->activeInHierarchy() || owner.destroyRequested_ || go->destroyRequested_) {
    Debug::LogWarning("Coroutine couldn't be started because the game object '" + (go ? go->name : std::string("?")) +
                      "' is inactive!");
    return {};
  }
  // From here the scheduler owns the coroutine's frame and has to free it with destroy().
  Routine::Handle h = routine.release();
  RoutineTask& task = h.promise().ownTask;
  task.id = impl_->nextRoutineId++;
  task.owner = &owner;
  task.leaf = h;
  // Copied now, because the clean-up below may free the frame that holds the task.
  uint64_t id = task.id;
  impl_->routines.push_back(h);
  // The first step runs at once, inside this call. The flag makes a stop requested from within it
  // a mere mark, since a frame that is executing must not be destroyed.
  task.running = true;
  task.leaf.resume();
  task.running = false;
  if (task.done || task.stopRequested) impl_->routinesDirty = true;
  else if (task.wait.kind == WaitState::Kind::EndOfFrame) impl_->endOfFrameWaits = true;
  // During a pass of ResumeRoutines the list must keep its length, so the clean-up is left to the
  // end of that pass.
  if (!impl_->routineIterating && impl_->routinesDirty) {
    // Finished at once: free it now.
    auto& list = impl_->routines;
    // A routine started from another's first step finds the outer one still running and leaves it;
    // the outer StartRoutine marks the list again if there is something to free.
    for (auto& r : list)
      if (r && (r.promise().ownTask.done || r.promise().ownTask.stopRequested) && !r.promise().ownTask.running) {
        r.destroy();
        r = {};
      }
    std::erase(list, Routine::Handle{});
    impl_->routinesDirty = false;
  }
  return {id};
}

namespace {
// Outside a pass, a suspended routine is destroyed at once and its handle emptied for the caller
// to erase. One that is running, or any during a pass, is only marked and freed later.
void RequestStop(Routine::Handle& h, int iterating, bool& dirty) {
  RoutineTask& t = h.promise().ownTask;
  if (t.stopRequested || t.done) return;
  t.stopRequested = true;
  if (!t.running && !iterating) {
    h.destroy();
    h = {};
  }
  dirty = true;
}
}  // namespace

// Ids start at 1 and are not reused, so the id of a finished routine matches nothing.
void Engine::StopRoutine(uint64_t id) {
  for (auto& h : impl_->routines)
    if (h && h.promise().ownTask.id == id) RequestStop(h, impl_->routineIterating, impl_->routinesDirty);
  if (!impl_->routineIterating) std::erase(impl_->routines, Routine::Handle{});
}

void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& h : impl_->routines)
    if (h && h.promise().ownTask.owner == owner) RequestStop(h, impl_->routineIterating, impl_->routinesDirty);
  if (!impl_->routineIterating) std::erase(impl_->routines, Routine::Handle{});
}

void Engine::StopRoutinesOf(const GameObject* object) {
  for (auto& h : impl_->routines)
    if (h) {
      Component* owner = h.promise().ownTask.owner;
      if (owner && owner->gameObject_ == object) RequestStop(h, impl_->routineIterating, impl_->routinesDirty);
    }
  if (!impl_->routineIterating) std::erase(impl_->routines, Routine::Handle{});
}

// Finished and stopped routines may stay on the list until the next clean-up, so they are left out
// of the count.
size_t Engine::runningRoutines() const {
  size_t n = 0;
  for (auto& h : impl_->routines)
    if (h && !h.promise().ownTask.done && !h.promise().ownTask.stopRequested) ++n;
  return n;
}

void Engine::ResumeRoutines(bool endOfFrame) {
  Impl& I = *impl_;
  // Only a resume sets a wait: with none for the end of the frame since the last pass, there is no one
  // to wake.
  if (endOfFrame) {
    // Stopped or finished routines still to be freed are a reason to go on even when no one waits.
    if (!I.endOfFrameWaits && !I.routinesDirty) return;
    // Cleared before the pass, so that a routine which waits for the end of the frame again sets
    // it for the next one.
    I.endOfFrameWaits = false;
  }
  ++I.routineIterating;
  // Routines started during the pass are appended beyond n; they have had their first step already
  // and wait for a later pass.
  size_t n = I.routines.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = I.routines[i];
    if (!h) continue;
    RoutineTask& t = h.promise().ownTask;
    if (t.done || t.stopRequested || t.running) continue;
    WaitState& w = t.wait;
    bool ready = false;
    if (endOfFrame) {
      ready = w.kind == WaitState::Kind::EndOfFrame;
    } else if (w.frame < time_.frameCount) {
      // Reached only by waits recorded in an earlier frame: one with frame 10 is not looked at in
      // frame 10, but is in frame 11.
      switch (w.kind) {
        case WaitState::Kind::None:
        case WaitState::Kind::NextFrame: ready = true; break;
        // The tolerance lets a time of 0.29999999 satisfy a wait until 0.3 instead of costing
        // another frame.
        case WaitState::Kind::ScaledTime: ready = time_.time + kTimeEpsilon >= w.until; break;
        case WaitState::Kind::RealTime: ready = time_.unscaledTime + kTimeEpsilon >= w.until; break;
        case WaitState::Kind::Predicate: ready = !w.pred || w.pred(); break;
        case WaitState::Kind::EndOfFrame: break;
      }
    }
    // The predicate may have stopped this routine.
    if (!ready || !I.routines[i] || t.stopRequested) continue;
    // Reset before the resume, which may set a new wait; clearing afterwards would wipe it out.
    w.kind = WaitState::Kind::None;
    w.pred = nullptr;
    t.running = true;
    t.leaf.resume();
    t.running = false;
    if (t.done) I.routinesDirty = true;
    else if (w.kind == WaitState::Kind::EndOfFrame) I.endOfFrameWaits = true;
  }
  --I.routineIterating;
  // Only the outermost pass frees frames, since an outer one may still be stepping through the
  // list.
  if (I.routineIterating == 0 && I.routinesDirty) {
    for (auto& h : I.routines)
      if (h && (h.promise().ownTask.done || h.promise().ownTask.stopRequested)) {
        h.destroy();
        h = {};
      }
    std::erase(I.routines, Routine::Handle{});
    I.routinesDirty = false;
  }
}

}  // namespace eng
