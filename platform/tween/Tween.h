#pragma once
// Tweens: scale, position and fill-amount animations updated once per frame by the engine's tween service.
//
//   DOScale(panel->transform(), Vec3::one(), 0.3f).SetDelay(1).SetEase(Ease::OutBack).OnComplete([] {...});
//
// A tween starts at its first update after its delay, taking the target's value at that moment as its
// start. It runs on scaled game time (stands still at time scale 0) unless SetUpdate(true) picks real
// time. A zero duration sets the end value on the call (or, with a delay chained, once the delay has
// passed); its completion runs at the next tween update after that, so a chained OnComplete still runs.
// The default ease is OutQuad. Tweens whose target is destroyed die silently (no completion).
#include <functional>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace io { class Registry; }

namespace eng {

class Engine;
class Transform;
class Image;

enum class Ease {
  Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce
};
// Eased progress for t in 0..1 (0 at 0 and 1 at 1 for every ease).
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

struct TweenData;

// Handle to a tween; stays valid (and does nothing) after the tween ended or was killed.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenData> d) : data_(std::move(d)) {}

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // Total number of cycles (1 plays once); -1 repeats for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Runs once, after the last cycle.
  Tween& OnComplete(std::function<void()> fn);
  // True: real (unscaled) time.
  Tween& SetUpdate(bool independentUpdate);
  // Stops the tween where it is; with `complete` it first jumps to the end value and runs OnComplete.
  void Kill(bool complete = false);
  bool IsActive() const;
  // Whole cycles finished so far.
  int CompletedLoops() const;

 private:
  std::shared_ptr<TweenData> data_;
};

Tween DOScale(Transform& target, Vec3 to, float duration);
Tween DOScale(Transform& target, float to, float duration);
Tween DOLocalMove(Transform& target, Vec3 to, float duration);
Tween DOFillAmount(Image& target, float to, float duration);
// A tween of any float value on an object; killed with it.
Tween DOTo(Object& target, std::function<float()> getter, std::function<void(float)> setter, float to,
           float duration);

// Kills every tween of `target`; returns how many. With `complete` they jump to their end first.
int KillTweens(const Object& target, bool complete = false);

// The tweens of one engine, advanced after Update every frame. Reach it through For(engine), which
// installs it and its frame hook on first use.
class TweenService {
 public:
  static TweenService& For(Engine& engine);
  TweenService();
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  Tween Add(std::shared_ptr<TweenData> t);
  int Kill(const Object& target, bool complete);
  void KillAll();
  size_t activeCount() const;
  // One update of every tween (the frame hook calls it).
  void Update(float scaledDt, float unscaledDt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine* engine_ = nullptr;  // with the frame hook that updates this service (set by For)
  int hook_ = 0;
};

// The Ease and LoopType enums, so scene data can name them.
void RegisterTweenTypes(io::Registry& r);

}  // namespace eng
