/*
 * Simulates playback as state and a clock, with no sound produced. Listener pause and volume live
 * in one AudioGlobals held as a service of the current engine, and sources consult them in Update
 * and isAudible. Enabling a source with playOnAwake calls Play, Update then moves the position on,
 * and Stop rewinds it, either on disable or when an unlooped clip ends.
 */
#include "platform/media/Audio.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"

namespace eng {

namespace {
// Global listener state of one engine.
struct AudioGlobals {
  bool pause = false;
  float volume = 1;
};
AudioGlobals& Globals() { return Engine::Current().EnsureService<AudioGlobals>(); }
}  // namespace

bool AudioListener::pause() { return Globals().pause; }
void AudioListener::SetPause(bool paused) { Globals().pause = paused; }
float AudioListener::volume() { return Globals().volume; }
void AudioListener::SetVolume(float v) { Globals().volume = Clamp01(v); }

// Restarts from zero even when already playing, and counts each such start. UnPause is the way to
// go on from a held position.
void AudioSource::Play() {
  if (!clip) {
    playing_ = false;
    return;
  }
  playing_ = true;
  paused_ = false;
  time_ = 0;
  ++playCount_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

// Only a playing source can become paused, so UnPause cannot start one that was stopped.
void AudioSource::Pause() {
  if (playing_) {
    playing_ = false;
    paused_ = true;
  }
}

void AudioSource::UnPause() {
  if (paused_) {
    paused_ = false;
    playing_ = true;
  }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float /*volumeScale*/) {
  if (oneShot) ++oneShotCount_;
}

bool AudioSource::isAudible() const {
  if (!playing_ || mute || volume <= 0) return false;
  if (!ignoreListenerPause && AudioListener::pause()) return false;
  return AudioListener::volume() > 0;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (!playing_ || !clip) return;
  if (!ignoreListenerPause && AudioListener::pause()) return;
  // Sound runs in real time: pausing the game by time scale does not hold it.
  time_ += Time::unscaledDeltaTime() * pitch;
  // Handled before the wrap below, since fmod by a zero length would give NaN.
  if (clip->length <= 0) {
    if (!loop) Stop();
    return;
  }
  // With a length of 2, a looping source at 5.5 goes on from 1.5.
  if (time_ >= clip->length) {
    if (loop) {
      // Keeps only the phase: a tiny clip or a huge pitch must not cost a loop per cycle.
      time_ = std::fmod(time_, clip->length);
    } else {
      Stop();
    }
  }
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::AudioClip) {
  r.AssetType<eng::AudioClip>("AudioClip")
      IO_FIELDS(eng::AudioClip, length, frequency, channels);
}

IO_REGISTER(eng::AudioSource) {
  using eng::AudioSource;
  r.Component<AudioSource>("AudioSource")
      IO_FIELDS(AudioSource, clip, volume, pitch, loop, playOnAwake, mute, ignoreListenerPause)
      IO_OPS(AudioSource, Play, Stop, Pause, UnPause);
}

IO_REGISTER(eng::AudioListener) { r.Component<eng::AudioListener>("AudioListener"); }
