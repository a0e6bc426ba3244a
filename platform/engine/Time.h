#pragma once
// Frame timing of the current engine. Scaled values follow the global time scale; unscaled ones do not.
#include <cstdint>

namespace eng {

struct TimeState {
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start (virtual clock in headless runs)
  double fixedTime = 0;         // scaled time of the last fixed step
  float deltaTime = 0;          // scaled duration of this frame (fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float timeScale();
void SetTimeScale(float scale);
double time();
double unscaledTime();
double realtimeSinceStartup();
int64_t frameCount();
float maximumDeltaTime();
void SetMaximumDeltaTime(float seconds);
}  // namespace Time

}  // namespace eng
