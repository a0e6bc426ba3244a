#pragma once
// Real-time pacing for interactive play: steps an engine with the measured frame time, sleeping so frames
// come no faster than the target rate. Headless runs step the virtual clock directly instead.
#include <chrono>
#include <functional>

namespace eng {

class Engine;

class RealTimePacer {
 public:
  explicit RealTimePacer(Engine& engine, int targetFrameRate = 30)
      : engine_(engine), fps_(targetFrameRate > 0 ? targetFrameRate : 30) {}
  void SetTargetFrameRate(int fps) { fps_ = fps > 0 ? fps : 30; }
  // Runs frames until `seconds` of wall time pass, the app quits or `keepGoing` returns false.
  void Run(double seconds, const std::function<bool()>& keepGoing = {});
  // One paced frame: waits for the frame's slot, then steps with the real time since the last frame.
  void Frame() { Frame(1, {}); }
  // A paced frame that plays `steps` frames of the measured time (fast-forward), calling `afterEach`
  // after each of them.
  void Frame(int steps, const std::function<void()>& afterEach);

 private:
  using Clock = std::chrono::steady_clock;
  Engine& engine_;
  int fps_;
  Clock::time_point last_ = Clock::now();
  bool started_ = false;
};

}  // namespace eng
