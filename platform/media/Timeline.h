#pragma once
// Timelines: an asset with a duration and named signals at given times, and the PlayableDirector that
// plays it on scaled game time. The director's signal reactions (scene data, so they can name scene
// objects) run when the playhead passes their signal, once per pass.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/io/Registry.h"

namespace eng {

struct TimelineSignal {
  std::string name;
  double time = 0;
};

class TimelineAsset : public io::Asset {
 public:
  double duration = 0;  // 0: the time of the last signal
  std::vector<TimelineSignal> signals;
  double length() const;
};

// What a director does for one signal of its timeline.
struct SignalReaction {
  std::string signal;
  io::EventList reaction;
};

enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };
enum class PlayState { Paused, Playing };

class PlayableDirector;

// Listeners of a director notification (played, paused, stopped).
class DirectorEvent {
 public:
  int AddListener(std::function<void(PlayableDirector&)> fn);
  void RemoveListener(int id);
  void Invoke(PlayableDirector& d);
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::pair<int, std::function<void(PlayableDirector&)>>> listeners_;
  int nextId_ = 1;
};

class PlayableDirector : public Component {
 public:
  std::shared_ptr<TimelineAsset> playableAsset;
  std::vector<SignalReaction> signalReactions;
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
  DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
  bool playOnAwake = true;  // plays on every enabling when it has a timeline
  double initialTime = 0;

  DirectorEvent played, paused, stopped;

  // Starts from initialTime when stopped, resumes when paused, does nothing while playing.
  void Play();
  void Play(std::shared_ptr<TimelineAsset> asset);
  void Pause();
  void Resume() { if (state_ == PlayState::Paused && started_) Play(); }
  // Back to initialTime and paused; fires `stopped` when it was running.
  void Stop();
  double time() const { return time_; }
  // Moves the playhead; signals before the new time count as passed.
  void SetTime(double t);
  double duration() const;
  PlayState state() const { return state_; }
  // Advances the playhead by `dt` seconds, firing the signals it passes (Manual update mode, tests).
  void Advance(double dt);
  // Runtime reaction to a signal, after the scene's reactions for it.
  int AddSignalListener(const std::string& signal, std::function<void()> fn);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void FireUpTo(double t);
  void ResetPassed(double before);
  void Fire(const std::string& signal);
  double time_ = 0;
  PlayState state_ = PlayState::Paused;
  bool started_ = false;  // playing or paused mid-way (not stopped)
  std::vector<bool> passed_;
};

}  // namespace eng
