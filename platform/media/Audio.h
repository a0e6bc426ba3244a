#pragma once
// Audio clips, sources and the listener with its global pause and volume (per engine). Nothing is heard:
// sources keep their play state and position so tests and probes can read what would be audible.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/io/Registry.h"

namespace eng {

class AudioClip : public io::Asset {
 public:
  float length = 1;  // seconds
  int frequency = 44100;
  int channels = 1;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // plays every time the source becomes enabled
  bool mute = false;
  bool ignoreListenerPause = false;

  // Without a clip nothing plays.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Counts as a play of `clip` without changing the source's own state.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
  bool isPlaying() const { return playing_; }
  // Playing, not muted, not held by the listener pause, and with a non-zero volume on both sides.
  bool isAudible() const;
  float time() const { return time_; }
  int playCount() const { return playCount_; }
  int oneShotCount() const { return oneShotCount_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  int playCount_ = 0;
  int oneShotCount_ = 0;
};

// The ear of the scene. Its global pause and volume belong to the engine, not to a listener object.
class AudioListener : public Component {
 public:
  static bool pause();
  static void SetPause(bool paused);
  static float volume();
  static void SetVolume(float volume);  // clamped to 0..1
};

}  // namespace eng
