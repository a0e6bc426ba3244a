/*
 * Plays a controller's states on a game object and calls operations on its components when timed
 * events are passed. The controller holds shared data: parameters, states and transitions; the
 * animator copies the parameter defaults into its own values, which the setters write and the
 * transition conditions read. Each update advances normalised time, fires the events passed, then
 * takes at most one transition. Event handlers run in the middle of this and may change state,
 * swap the controller or destroy the animator, so the code after each call relies on copies or
 * checks again. The registrations at the end let data files name these types, fields and
 * operations.
 */
#include "platform/media/Animator.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/media/FieldHelpers.h"

namespace eng {

namespace {
const char* TypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    case AnimatorControllerParameterType::Trigger: return "Trigger";
  }
  return "?";
}
// An empty source counts as "Any", so a transition that leaves out "from" applies in every state.
bool IsAny(const std::string& from) { return from.empty() || from == "Any"; }
// A state that runs its events once per cycle may still not loop through more than this many per frame.
constexpr int kMaxCyclesPerFrame = 64;
}  // namespace

// ---- controller ------------------------------------------------------------------------------------

const AnimatorState* AnimatorController::FindState(std::string_view n) const {
  // Names are matched in list order and the first hit wins. The pointer refers into the vector, so
  // it lasts only as long as the controller and its unchanged list.
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

const AnimatorControllerParameter* AnimatorController::FindParameter(std::string_view n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

const AnimatorState* AnimatorController::entryState() const {
  // An unknown default name falls through to the first state; null comes back only when there are
  // no states.
  if (!defaultState.empty())
    if (auto* s = FindState(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

// Reports each problem and carries on, so one load lists them all.
void AnimatorController::OnLoaded(io::LoadContext& ctx) {
  if (!defaultState.empty() && !FindState(defaultState))
    ctx.Error("default state '" + defaultState + "' is not a state of the controller");
  for (auto& s : states) {
    // Update divides by the length, so zero would give an infinite or NaN advance.
    if (s.length <= 0) ctx.Error("state '" + s.name + "' needs a positive length");
    for (auto& e : s.events)
      if (e.time < 0 || e.time > 1) ctx.Error("event '" + e.functionName + "' of state '" + s.name +
                                              "' must lie at a normalised time from 0 to 1");
  }
  for (auto& t : transitions) {
    // Only the source may be a wildcard; the target must name a real state because Enter needs one
    // to go to.
    if (!IsAny(t.from) && !FindState(t.from)) ctx.Error("transition from unknown state '" + t.from + "'");
    if (!FindState(t.to)) ctx.Error("transition to unknown state '" + t.to + "'");
    for (auto& c : t.conditions)
      if (!FindParameter(c.parameter))
        ctx.Error("transition condition names unknown parameter '" + c.parameter + "'");
  }
}

// ---- animator --------------------------------------------------------------------------------------

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  // Replacing the controller drops all values and the current state; null leaves the animator
  // empty. The values must be filled before Enter, which can fire events whose handlers use the
  // parameters.
  controller_ = std::move(controller);
  values_.clear();
  state_.clear();
  normalizedTime_ = 0;
  if (!controller_) return;
  for (auto& p : controller_->parameters) {
    Value v{p.type};
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    // A trigger starts unset even if the data gives it a true default.
    v.b = p.type == AnimatorControllerParameterType::Trigger ? false : p.defaultBool;
    values_.emplace_back(p.name, v);
  }
  if (auto* s = controller_->entryState()) Enter(s->name, 0);
}

void Animator::WarnNoController() {
  if (warnedNoController_) return;
  warnedNoController_ = true;
  Debug::LogWarning("Animator on '" + (gameObject() ? gameObject()->path() : std::string("?")) +
                    "' is not playing an AnimatorController");
}

void Animator::Play(const std::string& stateName) { Play(stateName, -1, 0); }

// Restarts the state even when it is already current. The layer is ignored.
void Animator::Play(const std::string& stateName, int /*layer*/, float normalizedTime) {
  if (!controller_) {
    WarnNoController();
    return;
  }
  const AnimatorState* s = controller_->FindState(stateName);
  if (!s) {
    Debug::LogWarning("Animator.Play: state '" + stateName + "' could not be found");
    return;
  }
  // Negative, NaN and infinite start times become 0. A start of 1.5 is kept: a looping state then
  // begins halfway through its second cycle. Any start above 0 skips the events at time 0.
  Enter(s->name, std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0);
}

bool Animator::HasState(std::string_view stateName) const {
  return controller_ && controller_->FindState(stateName);
}

// The time includes completed cycles, so 2.25 means a quarter of the way through the third.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  AnimatorStateInfo info;
  info.name = state_;
  info.normalizedTime = normalizedTime_;
  if (controller_)
    if (auto* s = controller_->FindState(state_)) info.length = s->length;
  return info;
}

// The range passed for events runs from -1 to 0 because FireEvents excludes its lower bound;
// starting from 0 would be an empty range and events at time 0 would be missed.
void Animator::Enter(const std::string& state, float normalizedTime) {
  state_ = state;
  normalizedTime_ = normalizedTime;
  // Events at the very start of the state belong to entering it.
  if (controller_ && normalizedTime == 0)
    if (auto* s = controller_->FindState(state)) FireEvents(*s, -1, 0);
}

// The first parameter with the name decides: if its type differs the result is null, so a setter
// of the wrong type changes nothing.
Animator::Value* Animator::FindValue(const std::string& name, AnimatorControllerParameterType type, bool warn) {
  if (!controller_) {
    if (warn) WarnNoController();
    return nullptr;
  }
  for (auto& [n, v] : values_) {
    if (n != name) continue;
    if (v.type == type) return &v;
    if (warn)
      Debug::LogWarning("Animator parameter '" + name + "' is a " + TypeName(v.type) + ", not a " + TypeName(type));
    return nullptr;
  }
  if (warn) Debug::LogWarning("Animator parameter '" + name + "' does not exist");
  return nullptr;
}

// Silent counterpart for the getters, which turn a missing or mistyped parameter into false or 0.
const Animator::Value* Animator::FindValue(const std::string& name, AnimatorControllerParameterType type) const {
  for (auto& [n, v] : values_)
    if (n == name && v.type == type) return &v;
  return nullptr;
}

void Animator::SetBool(const std::string& n, bool value) {
  if (auto* v = FindValue(n, AnimatorControllerParameterType::Bool, true)) v->b = value;
}
void Animator::SetInteger(const std::string& n, int value) {
  if (auto* v = FindValue(n, AnimatorControllerParameterType::Int, true)) v->i = value;
}
void Animator::SetFloat(const std::string& n, float value) {
  if (auto* v = FindValue(n, AnimatorControllerParameterType::Float, true)) v->f = value;
}
// The trigger stays set until ResetTrigger clears it or Update takes a transition that names it.
void Animator::SetTrigger(const std::string& n) {
  if (auto* v = FindValue(n, AnimatorControllerParameterType::Trigger, true)) v->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
  if (auto* v = FindValue(n, AnimatorControllerParameterType::Trigger, true)) v->b = false;
}
bool Animator::GetBool(const std::string& n) const {
  auto* v = FindValue(n, AnimatorControllerParameterType::Bool);
  return v && v->b;
}
int Animator::GetInteger(const std::string& n) const {
  auto* v = FindValue(n, AnimatorControllerParameterType::Int);
  return v ? v->i : 0;
}
float Animator::GetFloat(const std::string& n) const {
  auto* v = FindValue(n, AnimatorControllerParameterType::Float);
  return v ? v->f : 0;
}
bool Animator::GetTrigger(const std::string& n) const {
  auto* v = FindValue(n, AnimatorControllerParameterType::Trigger);
  return v && v->b;
}

bool Animator::ConditionsHold(const AnimatorTransition& t, float normalizedTime) const {
  // Time keeps counting past 1, so an exit time of 0.9 also holds at 1.2, early in the next cycle.
  if (t.hasExitTime && normalizedTime < t.exitTime) return false;
  for (auto& c : t.conditions) {
    const Value* v = nullptr;
    for (auto& [n, val] : values_)
      if (n == c.parameter) v = &val;
    if (!v) return false;
    // Integers are compared as floats, which are exact only up to 16777216 in magnitude.
    float number = v->type == AnimatorControllerParameterType::Int ? static_cast<float>(v->i) : v->f;
    bool flag = v->b;
    switch (c.mode) {
      case AnimatorConditionMode::If: if (!flag) return false; break;
      case AnimatorConditionMode::IfNot: if (flag) return false; break;
      case AnimatorConditionMode::Greater: if (!(number > c.threshold)) return false; break;
      case AnimatorConditionMode::Less: if (!(number < c.threshold)) return false; break;
      case AnimatorConditionMode::Equals: if (number != c.threshold) return false; break;
      case AnimatorConditionMode::NotEqual: if (number == c.threshold) return false; break;
    }
  }
  return true;
}

// Events whose time lies in (from, to] of the state's timeline, cycle by cycle for looping states.
void Animator::FireEvents(const AnimatorState& s, float from, float to) {
  if (s.events.empty() || !(to > from)) return;
  GameObject* go = gameObject();
  if (!go) return;
  // The name and the due events are copied because a handler may replace the controller and free
  // the state they came from.
  std::string stateName = s.name;
  std::vector<AnimationEvent> due;
  if (!s.loop) {
    for (auto& e : s.events)
      if (e.time > from && e.time <= to) due.push_back(e);
  } else {
    int first = static_cast<int>(std::floor(from < 0 ? 0 : from));
    int last = static_cast<int>(std::floor(to));
    // After a huge jump only the latest cycles are scanned: from 0 to 100, scanning starts at
    // cycle 36 and earlier events are dropped.
    if (last - first > kMaxCyclesPerFrame) first = last - kMaxCyclesPerFrame;
    for (int cycle = first; cycle <= last; ++cycle)
      for (auto& e : s.events) {
        // Going from 0.9 to 1.2, an event at 0.1 is tried at 0.1 and at 1.1; only the second lies
        // in the range. Within a cycle, events fire in list order, not by time.
        float at = static_cast<float>(cycle) + e.time;
        if (at > from && at <= to) due.push_back(e);
      }
  }
  Ref<Animator> self(this);
  for (auto& e : due) {
    if (!self || state_ != stateName) return;  // an event may change the state or destroy us
    bool received = false;
    // Works on a snapshot of the list, since a handler may add components while it is being
    // walked.
    std::vector<Component*> targets;
    for (auto& c : go->components()) targets.push_back(c.get());
    for (Component* c : targets) {
      if (c->destroyRequested()) continue;
      const io::TypeInfo* t = c->typeInfo() ? c->typeInfo() : io::Registry::Global().Find(typeid(*c));
      // The operation must match both the name and the kind of the argument; other components are
      // passed over.
      if (!t || !t->FindOp(e.functionName, io::KindOf(e.arg))) continue;
      // Invoke stands first so that every matching component is called; with the operands swapped,
      // the first success would skip the rest.
      received = io::Registry::Global().Invoke(*c, e.functionName, e.arg) || received;
    }
    if (!received)
      Debug::LogWarning("AnimationEvent '" + e.functionName + "' on state '" + stateName + "' of '" + go->path() +
                        "' has no receiver");
  }
}

void Animator::Update() {
  if (!controller_) return;
  const AnimatorState* s = controller_->FindState(state_);
  if (!s) return;
  float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Advance is a fraction of the state's length: 0.02 s at animator speed 1 and state speed 2 over
  // a 0.5 s state gives 0.08.
  float advance = dt * speed * s->speed / s->length;
  float before = normalizedTime_;
  // With a zero or negative advance the time stands still, but transitions are still tested below.
  if (std::isfinite(advance) && advance > 0) {
    normalizedTime_ += advance;
    if (!s->events.empty()) {
      // An event may swap the controller (the state read above lives in this one) or destroy us.
      std::shared_ptr<AnimatorController> controller = controller_;
      Ref<Animator> self(this);
      FireEvents(*s, before, normalizedTime_);
      // The animator reference is tested first because the other two checks read its members. The
      // local controller pointer keeps the state readable here.
      if (!self || controller_ != controller || state_ != s->name) return;
    }
  }
  // At most one transition per frame, first match in the controller's order.
  for (auto& t : controller_->transitions) {
    if (!IsAny(t.from) && t.from != state_) continue;
    // Without this, a wildcard transition whose condition stays true would restart its target
    // every frame. A transition naming the same state as source and target may still restart it.
    if (IsAny(t.from) && t.to == state_) continue;
    if (!ConditionsHold(t, normalizedTime_)) continue;
    // Only triggers named by the transition taken are used up. This comes before Enter, so a
    // trigger set by an event at the new state's start survives.
    for (auto& c : t.conditions)
      for (auto& [n, v] : values_)
        if (n == c.parameter && v.type == AnimatorControllerParameterType::Trigger) v.b = false;
    Enter(t.to, 0);
    // Leaving at once also matters for lifetime: Enter may have run a handler that released the
    // controller whose list is being walked.
    break;
  }
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::AnimatorControllerParameterType) {
  using eng::AnimatorControllerParameterType;
  r.Enum<AnimatorControllerParameterType>("AnimatorControllerParameterType", {
      IO_ENUM_VALUES(AnimatorControllerParameterType, Float, Int, Bool, Trigger)});
}

IO_REGISTER(eng::AnimatorConditionMode) {
  using eng::AnimatorConditionMode;
  r.Enum<AnimatorConditionMode>("AnimatorConditionMode", {
      IO_ENUM_VALUES(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)});
}

IO_REGISTER(eng::AnimatorUpdateMode) {
  using eng::AnimatorUpdateMode;
  r.Enum<AnimatorUpdateMode>("AnimatorUpdateMode", {IO_ENUM_VALUES(AnimatorUpdateMode, Normal, UnscaledTime)});
}

IO_REGISTER(eng::AnimatorControllerParameter) {
  using eng::AnimatorControllerParameter;
  r.Struct<AnimatorControllerParameter>("AnimatorControllerParameter")
      IO_FIELDS(AnimatorControllerParameter, name, type, defaultFloat, defaultInt, defaultBool);
}

IO_REGISTER(eng::AnimationEvent) {
  r.Struct<eng::AnimationEvent>("AnimationEvent")
      IO_FIELDS(eng::AnimationEvent, time, functionName, arg);
}

IO_REGISTER(eng::AnimatorState) {
  r.Struct<eng::AnimatorState>("AnimatorState")
      IO_FIELDS(eng::AnimatorState, name, length, speed, loop, events);
}

IO_REGISTER(eng::AnimatorCondition) {
  r.Struct<eng::AnimatorCondition>("AnimatorCondition")
      IO_FIELDS(eng::AnimatorCondition, mode, parameter, threshold);
}

IO_REGISTER(eng::AnimatorTransition) {
  r.Struct<eng::AnimatorTransition>("AnimatorTransition")
      IO_FIELDS(eng::AnimatorTransition, from, to, conditions, hasExitTime, exitTime);
}

IO_REGISTER(eng::AnimatorController) {
  r.AssetType<eng::AnimatorController>("AnimatorController")
      IO_FIELDS(eng::AnimatorController, parameters, states, transitions, defaultState);
}

IO_REGISTER(eng::Animator) {
  using eng::Animator;
  auto b = r.Component<Animator>("Animator");
  b IO_FIELDS(Animator, speed, updateMode);
  // Goes through the setter rather than a plain field, so assigning a controller also rebuilds the
  // values and enters the entry state.
  eng::detail::Property<std::shared_ptr<eng::AnimatorController>>(b, "runtimeAnimatorController",
      [](Animator& a, std::shared_ptr<eng::AnimatorController> c) {
        a.SetRuntimeAnimatorController(std::move(c));
      });
  // Play is overloaded, so a lambda picks the one-argument form; the declared kind matches the
  // string taken from the argument.
  b.OpFn("Play", io::ArgKind::String, [](Animator& a, const io::Arg& arg) { a.Play(std::get<std::string>(arg)); });
  b IO_OPS(Animator, SetTrigger, ResetTrigger);
}
