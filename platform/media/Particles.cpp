/*
 * Tracks whether effects are playing, paused or stopped, and how far into their cycle they are.
 * Play, Stop and Pause work on every ParticleSystem that GetComponentsInChildren returns, while
 * OnEnable, OnDisable and Update change just their own. Update runs on scaled time.
 */
#include "platform/media/Particles.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"

namespace eng {

void ParticleSystem::SetState(bool playing, bool paused) {
  playing_ = playing;
  paused_ = paused;
}

// A system already playing is neither rewound nor counted again. A paused one keeps its position,
// but its resumption does count as a play.
void ParticleSystem::Play() {
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>()) {
    if (!p->playing_) {
      if (!p->paused_) p->time_ = 0;
      ++p->playCount_;
    }
    p->SetState(true, false);
  }
}

void ParticleSystem::Stop() {
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
    p->SetState(false, false);
    p->time_ = 0;
  }
}

void ParticleSystem::Pause() {
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (p->playing_) p->SetState(false, true);
}

void ParticleSystem::OnEnable() {
  if (playOnAwake && !playing_) {
    if (!paused_) time_ = 0;
    ++playCount_;
    SetState(true, false);
  }
}

void ParticleSystem::OnDisable() {
  SetState(false, false);
  time_ = 0;
}

void ParticleSystem::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  if (time_ >= duration) {
    // The duration check keeps zero out of fmod, so a looping system with no duration stops at its
    // first update.
    if (loop && duration > 0) {
      time_ = std::fmod(time_, duration);  // the phase only, however short the cycle
    } else {
      SetState(false, false);
      time_ = 0;
    }
  }
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::ParticleSystem) {
  r.Component<eng::ParticleSystem>("ParticleSystem")
      IO_FIELDS(eng::ParticleSystem, duration, loop, playOnAwake)
      IO_OPS(eng::ParticleSystem, Play, Stop, Pause, Clear);
}
