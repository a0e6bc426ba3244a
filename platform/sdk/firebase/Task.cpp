#include "platform/sdk/firebase/Task.h"

#include "platform/engine/Engine.h"

namespace sdk::firebase {

void Task::ContinueWithOnMainThread(std::function<void(Task&)> fn) {
  OnCompleted([fn = std::move(fn)](eng::AsyncOperation& op) { fn(static_cast<Task&>(op)); });
}

void Task::Succeed() { Complete(); }

void Task::Fail(std::string error) {
  if (isDone()) return;
  faulted_ = true;
  error_ = std::move(error);
  Complete();
}

namespace detail {

namespace {
// Re-posts itself frame after frame until due; holds the queue weakly so a closed engine ends the chain.
void PostOnQueue(std::weak_ptr<eng::MainThreadQueue> queue, double dueTime, std::function<void()> fn) {
  auto q = queue.lock();
  if (!q) return;
  q->Post([queue = std::move(queue), dueTime, fn = std::move(fn)]() mutable {
    if (Now() + 1e-9 >= dueTime) fn();
    else PostOnQueue(std::move(queue), dueTime, std::move(fn));
  });
}
}  // namespace

void PostWhenDue(double dueTime, std::function<void()> fn) {
  PostOnQueue(eng::Engine::Current().mainThread(), dueTime, std::move(fn));
}

double Now() { return eng::Engine::Current().time().unscaledTime; }

}  // namespace detail

}  // namespace sdk::firebase
