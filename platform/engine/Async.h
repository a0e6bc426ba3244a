#pragma once
// An operation that completes later on the main thread: scene loads, web requests, SDK calls.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  // Why the operation did not do its work (empty when it did); set before Complete.
  const std::string& error() const { return error_; }
  void SetError(std::string e) { error_ = std::move(e); }
  // Called on the main thread when the operation completes; at once if it already has.
  void OnCompleted(std::function<void(AsyncOperation&)> fn);
  // Set by the owner of the operation.
  void SetProgress(float p) { progress_ = p; }
  void Complete();

 private:
  bool done_ = false;
  float progress_ = 0;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace eng
