#pragma once
// Particle effects: only their play state is simulated.
#include "platform/engine/Component.h"

namespace eng {

class ParticleSystem : public Component {
 public:
  float duration = 5;  // seconds of scaled time per cycle
  bool loop = true;
  bool playOnAwake = true;  // plays every time the effect becomes enabled

  // Play and Stop also act on the particle systems of child objects.
  void Play();
  void Stop();
  void Pause();
  void Clear() { time_ = 0; }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  float time() const { return time_; }
  int playCount() const { return playCount_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SetState(bool playing, bool paused);
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  int playCount_ = 0;
};

}  // namespace eng
