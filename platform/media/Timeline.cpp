/*
 * Moves a playhead along a list of timed signals and runs the reactions bound to each signal it
 * passes. Update feeds frame time to Advance, which moves time_ and calls FireUpTo; that picks the
 * signals not yet marked in passed_, orders them by time and sends each through Fire. passed_ runs
 * parallel to the asset's signals and is rebuilt by ResetPassed when the playhead jumps or wraps.
 * Callbacks may pause, retarget or destroy the director, so the loops that run them recheck it
 * before going on.
 */
#include "platform/media/Timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"

namespace eng {

double TimelineAsset::length() const {
  if (duration > 0) return duration;
  // With no positive duration, signals at 1.5 and 4 give a length of 4, and an empty list gives 0.
  double last = 0;
  for (auto& s : signals) last = std::max(last, s.time);
  return last;
}

int DirectorEvent::AddListener(std::function<void(PlayableDirector&)> fn) {
  // Ids count up and are not reused, so a stale id given to RemoveListener matches nothing.
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void DirectorEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void DirectorEvent::Invoke(PlayableDirector& d) {
  auto copy = listeners_;  // a listener may remove itself
  // The event is a member of the director, so a listener that destroys the director destroys
  // listeners_ too; from then on only the local copy may be used.
  Ref<PlayableDirector> alive(&d);
  for (auto& [id, fn] : copy) {
    if (!alive) return;
    if (fn) fn(d);
  }
}

double PlayableDirector::duration() const { return playableAsset ? playableAsset->length() : 0; }

void PlayableDirector::ResetPassed(double before) {
  passed_.assign(playableAsset ? playableAsset->signals.size() : 0, false);
  if (!playableAsset) return;
  // The comparison is strict so that a signal exactly at the new time stays due: with signals at
  // 0, 2 and 5 and a time of 2, only the first is marked and FireUpTo(2) still fires the second.
  for (size_t i = 0; i < passed_.size(); ++i) passed_[i] = playableAsset->signals[i].time < before;
}

void PlayableDirector::Play() {
  if (state_ == PlayState::Playing) return;
  if (!playableAsset) {
    Debug::LogWarning("PlayableDirector on '" + gameObject()->path() + "' has no timeline to play");
    return;
  }
  // started_ separates a stopped director from a paused one; only the stopped one rewinds here.
  if (!started_) {
    time_ = initialTime;
    ResetPassed(time_);
    started_ = true;
  }
  state_ = PlayState::Playing;
  Ref<PlayableDirector> self(this);
  played.Invoke(*this);
  // Signals at the starting time fire at once.
  if (self && state_ == PlayState::Playing) FireUpTo(time_);
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> asset) {
  // Replaying the same asset keeps the position of a paused director, while a different one goes
  // through Stop and so begins at initialTime.
  if (asset != playableAsset) {
    Stop();
    playableAsset = std::move(asset);
  }
  Play();
}

void PlayableDirector::Pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  paused.Invoke(*this);
}

void PlayableDirector::Stop() {
  // The fields are reset before listeners run, so a Stop called from a `stopped` listener finds
  // nothing running and does not notify again.
  bool wasRunning = started_;
  state_ = PlayState::Paused;
  started_ = false;
  time_ = initialTime;
  if (wasRunning) stopped.Invoke(*this);
}

void PlayableDirector::SetTime(double t) {
  if (!std::isfinite(t)) return;
  time_ = std::max(0.0, t);
  ResetPassed(time_);
}

int PlayableDirector::AddSignalListener(const std::string& signal, std::function<void()> fn) {
  for (auto& r : signalReactions)
    if (r.signal == signal) return r.reaction.AddListener(std::move(fn));
  signalReactions.push_back({signal, {}});
  return signalReactions.back().reaction.AddListener(std::move(fn));
}

void PlayableDirector::Fire(const std::string& signal) {
  // Copies: a reaction may add listeners or reconfigure the director while the lists run.
  std::vector<io::EventList> lists;
  for (auto& r : signalReactions)
    if (r.signal == signal) lists.push_back(r.reaction);
  Ref<PlayableDirector> self(this);
  for (auto& l : lists) {
    if (!self) return;
    l.Invoke();
  }
}

void PlayableDirector::FireUpTo(double t) {
  if (!playableAsset) return;
  auto asset = playableAsset;  // kept alive while reactions run
  // playableAsset is public and can be replaced or edited without ResetPassed, so flags of the
  // wrong size are rebuilt before they are indexed.
  if (passed_.size() != asset->signals.size()) ResetPassed(0);
  // In time order, so that two signals passed in one frame fire as they lie.
  std::vector<size_t> due;
  for (size_t i = 0; i < asset->signals.size(); ++i)
    if (!passed_[i] && asset->signals[i].time <= t) due.push_back(i);
  // Sorting indices keeps passed_ aligned with the asset; signals with equal times keep their list
  // order.
  std::stable_sort(due.begin(), due.end(),
                   [&](size_t a, size_t b) { return asset->signals[a].time < asset->signals[b].time; });
  Ref<PlayableDirector> self(this);
  for (size_t i : due) {
    // Signals left unfired by a pause stay unmarked, and the FireUpTo in Play fires them on
    // resuming.
    if (!self || playableAsset != asset || state_ != PlayState::Playing) return;
    if (i >= passed_.size() || passed_[i]) continue;
    // Marked before firing, so a reaction that reenters FireUpTo cannot fire the same signal
    // twice.
    passed_[i] = true;
    Fire(asset->signals[i].name);
  }
}

void PlayableDirector::Advance(double dt) {
  if (state_ != PlayState::Playing || !playableAsset || !(dt > 0) || !std::isfinite(dt)) return;
  const double length = duration();
  time_ += dt;
  Ref<PlayableDirector> self(this);
  if (time_ < length) {
    FireUpTo(time_);
    return;
  }
  // The end of the timeline.
  FireUpTo(length);
  if (!self || state_ != PlayState::Playing) return;
  switch (extrapolationMode) {
    case DirectorWrapMode::Hold:
      // The state stays Playing, so later calls overshoot and are pulled back here, with the
      // passed signals still marked.
      time_ = length;
      break;
    case DirectorWrapMode::None:
      Stop();
      break;
    case DirectorWrapMode::Loop: {
      if (length <= 0) {
        time_ = 0;
        break;
      }
      // Every full cycle passed in one frame fires its signals once more (bounded, for huge steps).
      double over = time_ - length;
      // With length 4 and time_ at 13, over is 9: two more full cycles fire, then the playhead
      // lands on 1 and fires the signals up to there.
      int cycles = 0;
      while (over >= length && cycles++ < 64) {
        ResetPassed(0);
        FireUpTo(length);
        if (!self || state_ != PlayState::Playing) return;
        over -= length;
      }
      time_ = std::fmod(over, length);
      ResetPassed(0);
      FireUpTo(time_);
      break;
    }
  }
}

void PlayableDirector::OnEnable() {
  if (playOnAwake && playableAsset) Play();
}

// Because this stops rather than pauses, enabling the object again plays from initialTime.
void PlayableDirector::OnDisable() { Stop(); }

void PlayableDirector::Update() {
  switch (timeUpdateMode) {
    case DirectorUpdateMode::GameTime: Advance(Time::deltaTime()); break;
    case DirectorUpdateMode::UnscaledGameTime: Advance(Time::unscaledDeltaTime()); break;
    case DirectorUpdateMode::Manual: break;
  }
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::DirectorWrapMode) {
  using eng::DirectorWrapMode;
  r.Enum<DirectorWrapMode>("DirectorWrapMode", {IO_ENUM_VALUES(DirectorWrapMode, Hold, Loop, None)});
}

IO_REGISTER(eng::DirectorUpdateMode) {
  using eng::DirectorUpdateMode;
  r.Enum<DirectorUpdateMode>("DirectorUpdateMode", {
      IO_ENUM_VALUES(DirectorUpdateMode, GameTime, UnscaledGameTime, Manual)});
}

IO_REGISTER(eng::TimelineSignal) {
  r.Struct<eng::TimelineSignal>("TimelineSignal") IO_FIELDS(eng::TimelineSignal, name, time);
}

IO_REGISTER(eng::TimelineAsset) {
  r.AssetType<eng::TimelineAsset>("TimelineAsset")
      IO_FIELDS(eng::TimelineAsset, duration, signals);
}

IO_REGISTER(eng::SignalReaction) {
  r.Struct<eng::SignalReaction>("SignalReaction")
      IO_FIELDS(eng::SignalReaction, signal, reaction);
}

IO_REGISTER(eng::PlayableDirector) {
  using eng::PlayableDirector;
  // Play is overloaded, so a lambda picks the version without arguments.
  r.Component<PlayableDirector>("PlayableDirector")
      IO_FIELDS(PlayableDirector, playableAsset, signalReactions, extrapolationMode, timeUpdateMode,
                                  playOnAwake, initialTime)
      .OpFn("Play", io::ArgKind::None, [](PlayableDirector& d, const io::Arg&) { d.Play(); })
      IO_OPS(PlayableDirector, Stop, Pause, Resume);
}
