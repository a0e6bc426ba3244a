/*
 * Settles the simulated dependency check through a posted callback and tracks whether the default
 * instance was fetched. CheckAndFixDependenciesAsync returns its task at once, and the callback
 * later fills in the status and succeeds it. DefaultInstance doesn't consult the check, so callers
 * must keep that order themselves.
 */
#include "platform/sdk/firebase/App.h"

#include "platform/engine/Engine.h"

namespace sdk::firebase {

const char* DependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavilableMissing: return "UnavilableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void DependencyTask::ContinueWithOnMainThread(std::function<void(DependencyTask&)> fn) {
  // The downcast relies on OnCompleted handing back this same task.
  OnCompleted([fn = std::move(fn)](eng::AsyncOperation& op) { fn(static_cast<DependencyTask&>(op)); });
}

App& App::Get() { return eng::Engine::Current().EnsureService<App>(); }

std::shared_ptr<DependencyTask> App::CheckAndFixDependenciesAsync() {
  ++checks_;
  auto task = std::make_shared<DependencyTask>();
  // The status is the world's choice at the time of the call.
  DependencyStatus status = status_;
  // The result is set before Succeed so continuations can read it; the lambda's copy keeps the
  // task alive if the caller drops theirs.
  detail::PostWhenDue(detail::Now() + latency_, [task, status] {
    task->SetResult(status);
    task->Succeed();
  });
  return task;
}

App& App::DefaultInstance() {
  initialized_ = true;
  return *this;
}

}  // namespace sdk::firebase
