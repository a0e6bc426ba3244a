#pragma once
// Results of the simulated Firebase client's asynchronous calls. A task completes on the main thread at
// the start of a frame; `co_await eng::Await(task)` or ContinueWithOnMainThread wait for it.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Async.h"

namespace sdk::firebase {

class Task : public eng::AsyncOperation {
 public:
  // Done, whatever the outcome (as the client's IsCompleted).
  bool isCompleted() const { return isDone(); }
  bool isFaulted() const { return isDone() && faulted_; }
  bool isCompletedSuccessfully() const { return isDone() && !faulted_; }
  // Why the task faulted; empty otherwise.
  const std::string& error() const { return error_; }

  // Runs `fn` on the main thread once the task is done (at once if it already is).
  void ContinueWithOnMainThread(std::function<void(Task&)> fn);

  // Main thread, by the client.
  void Succeed();
  void Fail(std::string error);

 private:
  bool faulted_ = false;
  std::string error_;
};

// A task with a yes/no answer (activation: whether new values took effect).
class BoolTask : public Task {
 public:
  bool result() const { return result_; }
  void SetResult(bool r) { result_ = r; }

 private:
  bool result_ = false;
};

namespace detail {
// Runs `fn` on the current engine's main thread at the start of the first frame whose unscaled time has
// reached `dueTime` (the next frame when it already has).
void PostWhenDue(double dueTime, std::function<void()> fn);
// Unscaled time of the current engine.
double Now();
}  // namespace detail

}  // namespace sdk::firebase
