#pragma once
// Outcomes of the simulated packages reach the game the way the real ones do: later, on the main thread.
// Work posted here runs at the start of the next frame, unless its owner is gone by then.
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/Engine.h"

namespace sdk {

class Deferred {
 public:
  // Posts to the engine current when the owner is made.
  Deferred() : queue_(eng::Engine::Current().mainThread()) {}

  void Post(std::function<void()> fn) {
    queue_->Post([alive = std::weak_ptr<char>(alive_), fn = std::move(fn)] {
      if (alive.lock()) fn();
    });
  }

 private:
  eng::MainThreadQueuePtr queue_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace sdk
