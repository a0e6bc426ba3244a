/*
 * Paces an engine in real time: Run repeats Frame until its deadline, a quit or a refusal from
 * keepGoing, and Frame sleeps out the rest of the slot, then steps the engine with the time
 * measured since last_.
 */
#include "platform/engine/Pacer.h"

#include <thread>

#include "platform/engine/Engine.h"

namespace eng {

void RealTimePacer::Frame(int steps, const std::function<void()>& afterEach) {
  auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
  if (!started_) {
    started_ = true;
    // Backdated by one slot, so the first frame does not wait and still gets a full step, about
    // 0.033 s at 30 fps.
    last_ = Clock::now() - slot;
  }
  auto next = last_ + slot;
  if (Clock::now() < next) std::this_thread::sleep_until(next);
  auto now = Clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  for (int i = 0; i < steps && !engine_.quitRequested(); ++i) {
    engine_.Step(dt);
    if (afterEach) afterEach();
  }
}

void RealTimePacer::Run(double seconds, const std::function<bool()>& keepGoing) {
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end && !engine_.quitRequested() && (!keepGoing || keepGoing())) Frame();
}

}  // namespace eng
