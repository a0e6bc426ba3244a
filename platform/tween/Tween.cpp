/*
 * Animates values through one shared record per tween, held both by the service's list and by the
 * handle the caller chains settings on, so a setting made after the call still reaches the next
 * update. The makers wrap a field of their target in a getter and a setter and hand them to Make.
 * Update then counts the delay, reads the start value, moves through the cycles and writes the
 * eased value. Completion and Kill go through Finish, whose flag ends a tween; the list drops
 * ended records after the walk.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/ui/Ui.h"

namespace eng {

// One tween: a value of up to three floats moved from its start to `to`.
struct TweenData {
  Ref<Object> target;
  std::function<Vec3()> get;
  std::function<void(Vec3)> set;
  Vec3 from, to;
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: for ever
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  std::function<void()> onComplete;

  bool started = false;
  bool finished = false;  // completed or killed
  // A zero-duration tween sets its end value on the call; a delay chained afterwards puts this back.
  bool appliedOnCall = false;
  Vec3 beforeCall;
  float delayElapsed = 0;
  float elapsed = 0;  // within the current cycle
  int completedLoops = 0;

  // An odd Yoyo cycle feeds 1 - t to the ease, so the way back retraces the way out: with OutQuad,
  // cycle 1 at t 0.25 evaluates 0.75 and gives p = 0.9375.
  Vec3 ValueAt(int cycle, float t) const {
    bool backward = loopType == LoopType::Yoyo && (cycle % 2) == 1;
    float p = Evaluate(ease, backward ? 1 - t : t);
    return from + (to - from) * p;
  }
  // Where the last cycle leaves the value.
  Vec3 EndValue() const {
    // A Yoyo of 2 cycles goes out and back and ends at `from`; one of 3 ends at `to`. An endless
    // tween has no last cycle, so completing it through Kill lands on `to`.
    if (loops < 0 || loopType != LoopType::Yoyo) return to;
    return (loops % 2) == 0 ? from : to;
  }
};

// ---- eases ----------------------------------------------------------------------------------------

namespace {
constexpr float kPi = 3.14159265358979f;
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float InElastic(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float OutElastic(float t) { return 1 - InElastic(1 - t); }
}  // namespace

// Progress is clamped but the result is not: OutBack at 0.5 gives about 1.088, so a setter must
// cope with values beyond the end.
float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return t < 0.5f ? InElastic(2 * t) / 2 : (1 + OutElastic(2 * t - 1)) / 2;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

// ---- handle ---------------------------------------------------------------------------------------

Tween& Tween::SetDelay(float seconds) {
  if (!data_ || data_->started) return *this;
  data_->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  // An instant change that is delayed happens when the delay has passed, not on the call.
  if (data_->delay > 0 && data_->appliedOnCall && !data_->finished && data_->target) {
    // Clearing the flag keeps a second SetDelay from putting the old value back over something
    // written since.
    data_->appliedOnCall = false;
    data_->set(data_->beforeCall);
  }
  return *this;
}
Tween& Tween::SetEase(Ease ease) {
  if (data_) data_->ease = ease;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (data_) {
    data_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    data_->loopType = type;
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (data_) data_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::SetUpdate(bool independentUpdate) {
  if (data_) data_->unscaled = independentUpdate;
  return *this;
}

namespace {
void Finish(TweenData& t, bool runCompletion) {
  if (t.finished) return;
  // Marked before any callback runs, so a setter or completion that kills this same tween finds it
  // finished and returns.
  t.finished = true;
  if (runCompletion && t.target && t.set) {
    // A tween completed before its first started update has no start value yet, and an even Yoyo
    // needs it as its end.
    if (!t.started) t.from = t.get();
    t.set(t.EndValue());
  }
  if (runCompletion && t.onComplete) {
    // Moved out first, so a callback that calls OnComplete on its own handle does not replace the
    // function being run.
    auto fn = std::move(t.onComplete);
    fn();
  }
}
}  // namespace

void Tween::Kill(bool complete) {
  if (data_) Finish(*data_, complete);
}
bool Tween::IsActive() const { return data_ && !data_->finished && data_->target; }
int Tween::CompletedLoops() const { return data_ ? data_->completedLoops : 0; }

// ---- service --------------------------------------------------------------------------------------

struct TweenService::Impl {
  std::vector<std::shared_ptr<TweenData>> tweens;
  std::vector<std::shared_ptr<TweenData>> spare;  // the update's copy, kept so frames allocate nothing
};

TweenService::TweenService() : impl_(std::make_unique<Impl>()) {}

TweenService::~TweenService() {
  // The hook calls into this service by reference, so it must go before the service does.
  // `engine_` is null for a service that For did not set up.
  if (engine_) engine_->RemoveFrameHook(hook_);
}

TweenService& TweenService::For(Engine& engine) {
  if (auto* s = engine.TryService<TweenService>()) return *s;
  TweenService& s = engine.InstallService<TweenService>(std::make_shared<TweenService>());
  // The hook lives as long as the service (the engine's, gone before it).
  s.engine_ = &engine;
  s.hook_ = engine.AddFrameHook(FramePhase::AfterUpdate, [&s, &engine] {
    s.Update(engine.time().deltaTime, engine.time().unscaledDeltaTime);
  });
  return s;
}

Tween TweenService::Add(std::shared_ptr<TweenData> t) {
  impl_->tweens.push_back(t);
  return Tween(std::move(t));
}

// Tweens started by a completion are not in the copy and play on; one that an earlier completion
// already ended is skipped and not counted.
int TweenService::Kill(const Object& target, bool complete) {
  int n = 0;
  auto copy = impl_->tweens;  // a completion may start new tweens
  for (auto& t : copy)
    if (!t->finished && t->target.get() == &target) {
      Finish(*t, complete);
      ++n;
    }
  return n;
}

void TweenService::KillAll() {
  // Marked as well as dropped, because handles and a walk in progress may still hold the records.
  // No end value is written and no completion runs.
  for (auto& t : impl_->tweens) t->finished = true;
  impl_->tweens.clear();
}

size_t TweenService::activeCount() const {
  size_t n = 0;
  for (auto& t : impl_->tweens)
    if (!t->finished && t->target) ++n;
  return n;
}

void TweenService::Update(float scaledDt, float unscaledDt) {
  if (impl_->tweens.empty()) return;
  // Completions may add tweens (those start next frame) or kill them: the update walks a copy.
  auto copy = std::move(impl_->spare);
  // The copied shared pointers keep each record alive through the walk, even if a completion calls
  // KillAll and empties the list.
  copy.assign(impl_->tweens.begin(), impl_->tweens.end());
  for (auto& tp : copy) {
    TweenData& t = *tp;
    if (t.finished) continue;
    if (!t.target) {  // its object is gone: no completion
      t.finished = true;
      continue;
    }
    float d = t.unscaled ? unscaledDt : scaledDt;
    if (!std::isfinite(d) || d < 0) d = 0;
    if (!t.started) {
      if (t.delay > 0) {
        t.delayElapsed += d;
        if (t.delayElapsed < t.delay) continue;
        // Time beyond the delay goes to the first cycle: a delay of 0.5 reached at 0.53 starts the
        // tween 0.03 in.
        d = t.delayElapsed - t.delay;
      }
      t.started = true;
      t.from = t.get();
      // Must leave before the cycle loop, where a zero duration would take nothing off `elapsed`
      // per pass, and before the division by it. This ends the tween even when `loops` is -1.
      if (t.duration <= 0) {
        Finish(t, true);
        continue;
      }
    }
    t.elapsed += d;
    bool done = false;
    // One long step can finish several cycles: with a duration of 0.3, an elapsed time of 0.7
    // counts two and leaves 0.1.
    while (t.elapsed >= t.duration) {
      t.elapsed -= t.duration;
      ++t.completedLoops;
      if (t.loops >= 0 && t.completedLoops >= t.loops) {
        done = true;
        break;
      }
      // A huge step over an endless tween: keep only the phase.
      if (t.elapsed > t.duration * 64) {
        int skip = static_cast<int>(t.elapsed / t.duration);
        // Yoyo reads its direction from whether the cycle count is odd, so an even number is
        // skipped: 101 becomes 100, and the loop counts the one left over.
        if (t.loopType == LoopType::Yoyo) skip -= skip % 2;
        t.completedLoops += skip;
        t.elapsed -= static_cast<float>(skip) * t.duration;
      }
    }
    if (done) {
      Finish(t, true);
      continue;
    }
    t.set(t.ValueAt(t.completedLoops, t.elapsed / t.duration));
  }
  // Drops the references but keeps the storage, so the spare does not hold ended tweens until the
  // next frame.
  copy.clear();
  impl_->spare = std::move(copy);
  std::erase_if(impl_->tweens, [](auto& t) { return t->finished || !t->target; });
}

// ---- tween makers ---------------------------------------------------------------------------------

namespace {
Tween Make(Object& target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
  auto t = std::make_shared<TweenData>();
  t->target = Ref<Object>(&target);
  t->get = std::move(get);
  t->set = std::move(set);
  t->to = to;
  t->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  // Immediate: the end value is there on the call; completion follows at the next update.
  if (t->duration == 0) {
    t->beforeCall = t->get();
    t->set(to);
    t->appliedOnCall = true;
  }
  return TweenService::For(Engine::Current()).Add(std::move(t));
}
}  // namespace

Tween DOScale(Transform& target, Vec3 to, float duration) {
  // The closures hold a Ref and test it on each call: once the transform is gone, a read gives
  // zero and a write does nothing.
  Ref<Transform> tr(&target);
  return Make(target, [tr] { return tr ? tr->localScale : Vec3{}; },
              [tr](Vec3 v) { if (tr) tr->localScale = v; }, to, duration);
}

Tween DOScale(Transform& target, float to, float duration) { return DOScale(target, Vec3{to, to, to}, duration); }

Tween DOLocalMove(Transform& target, Vec3 to, float duration) {
  Ref<Transform> tr(&target);
  return Make(target, [tr] { return tr ? tr->localPosition : Vec3{}; },
              [tr](Vec3 v) { if (tr) tr->localPosition = v; }, to, duration);
}

Tween DOFillAmount(Image& target, float to, float duration) {
  Ref<Image> img(&target);
  // The end is clamped here, yet an overshooting ease such as OutBack can still hand SetFillAmount
  // more than 1 on the way.
  return Make(target, [img] { return Vec3{img ? img->fillAmount() : 0, 0, 0}; },
              [img](Vec3 v) { if (img) img->SetFillAmount(v.x); }, Vec3{Clamp01(to), 0, 0}, duration);
}

Tween DOTo(Object& target, std::function<float()> getter, std::function<void(float)> setter, float to,
           float duration) {
  return Make(target, [g = std::move(getter)] { return Vec3{g ? g() : 0, 0, 0}; },
              [s = std::move(setter)](Vec3 v) { if (s) s(v.x); }, Vec3{to, 0, 0}, duration);
}

int KillTweens(const Object& target, bool complete) {
  // TryService, unlike For, does not install the service just to find nothing to kill.
  auto* s = Engine::Current().TryService<TweenService>();
  return s ? s->Kill(target, complete) : 0;
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::Ease) {
  using eng::Ease;
  // The names are listed by hand: a new Ease needs an entry here and a case in Evaluate, which
  // otherwise plays it as linear.
  r.Enum<Ease>("Ease", {IO_ENUM_VALUES(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic,
                                             OutCubic, InOutCubic, InBack, OutBack, InOutBack, InElastic, OutElastic,
                                             InOutElastic, InBounce, OutBounce, InOutBounce)});
}

IO_REGISTER(eng::LoopType) {
  using eng::LoopType;
  r.Enum<LoopType>("LoopType", {IO_ENUM_VALUES(LoopType, Restart, Yoyo)});
}

IO_REGISTER_TYPES(eng::RegisterTweenTypes, eng::Ease, eng::LoopType)
