#pragma once
// Completions that arrive from other threads are posted here and run on the main thread at the start of
// the next frame. Holders keep it by shared_ptr, so a worker that outlives the engine posts into the void.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  void Post(std::function<void()> fn);
  // Runs everything posted so far (and not what those calls post); returns how many ran.
  size_t Drain();
  size_t pending() const;
  // After Close, posts are dropped (the engine is going away).
  void Close();

 private:
  mutable std::mutex mutex_;
  // Whether the queue may hold something: most frames find nothing posted and take no lock.
  std::atomic<bool> posted_{false};
  std::vector<std::function<void()>> queue_;
  std::vector<std::function<void()>> spare_;  // empty; only Drain (the main thread) touches it
  bool closed_ = false;
};

using MainThreadQueuePtr = std::shared_ptr<MainThreadQueue>;

}  // namespace eng
