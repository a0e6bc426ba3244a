/*
 * Passes control between nested routines and records what a chain waits for. All routines of a
 * chain share one RoutineTask, whose leaf is the coroutine to resume next. Awaiting a routine
 * makes the child the leaf, and finishing hands the leaf back to its parent; the timed awaitables
 * store their wait there.
 */
#include "platform/engine/Coroutine.h"

#include "platform/engine/Async.h"
#include "platform/engine/Engine.h"

namespace eng {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    p.task->leaf = p.continuation;
    return p.continuation;
  }
  // The outermost routine has no parent to resume, so the noop handle returns control to whoever
  // resumed the chain.
  p.task->done = true;
  return std::noop_coroutine();
}

// Logged and swallowed: the routine then finishes normally, so an awaiting parent carries on.
void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Exception in coroutine: ") + e.what());
  } catch (...) {
    Debug::LogError("Exception in coroutine");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  // Must precede the child's first wait, which would otherwise land in its own unused ownTask.
  child.task = parent.promise().task;
  child.continuation = parent;
  child.task->leaf = handle_;
  return handle_;
}

namespace {
void SetWait(Routine::Handle h, WaitState::Kind kind, double until = 0) {
  RoutineTask* t = h.promise().task;
  auto& time = Engine::Current().time();
  t->wait.kind = kind;
  t->wait.frame = time.frameCount;
  t->wait.until = until;
  t->leaf = h;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitState::Kind::NextFrame); }
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitState::Kind::EndOfFrame); }
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  SetWait(h, WaitState::Kind::ScaledTime, Engine::Current().time().time + seconds);
}
void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
  SetWait(h, WaitState::Kind::RealTime, Engine::Current().time().unscaledTime + seconds);
}
void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, WaitState::Kind::Predicate);
  h.promise().task->wait.pred = std::move(pred);
}

WaitUntil Await(std::shared_ptr<AsyncOperation> op) {
  // A null operation counts as done.
  return WaitUntil([op = std::move(op)] { return !op || op->isDone(); });
}

}  // namespace eng
