#pragma once
// The simulated Firebase client application: the dependency check that must pass before the client is
// used, the default application object and the client's own log level. Per-engine service.
//
// The real client continues the dependency check on a worker thread. Here the check completes, and its
// continuations run, on the main thread: what continues there writes the engine log and subscribes to
// messaging, and both belong to the main thread.
#include <functional>
#include <memory>

#include "platform/sdk/firebase/Task.h"

namespace sdk::firebase {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavilableMissing,  // the client's own spelling
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus s);

enum class LogLevel { Verbose, Debug, Info, Warning, Error, Assert };

class DependencyTask : public Task {
 public:
  DependencyStatus result() const { return result_; }
  void SetResult(DependencyStatus s) { result_ = s; }
  void ContinueWithOnMainThread(std::function<void(DependencyTask&)> fn);

 private:
  DependencyStatus result_ = DependencyStatus::UnavailableOther;
};

class App {
 public:
  // The current engine's client.
  static App& Get();

  // Completes at the start of the first frame after the world's latency, with the world's status.
  std::shared_ptr<DependencyTask> CheckAndFixDependenciesAsync();
  // Fetches the default application object, which initialises the client.
  App& DefaultInstance();
  bool initialized() const { return initialized_; }

  void SetLogLevel(LogLevel level) { logLevel_ = level; }
  LogLevel logLevel() const { return logLevel_; }

  // World side.
  void SetDependencyStatus(DependencyStatus s) { status_ = s; }
  void SetDependencyLatency(double seconds) { latency_ = seconds; }
  int checksStarted() const { return checks_; }

 private:
  DependencyStatus status_ = DependencyStatus::Available;
  double latency_ = 0;
  LogLevel logLevel_ = LogLevel::Info;
  bool initialized_ = false;
  int checks_ = 0;
};

}  // namespace sdk::firebase
