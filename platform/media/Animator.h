#pragma once
// Animation controllers (states, parameters, optional transitions, events at normalised times) and the
// Animator that plays them. Poses are not computed; the state machine and its events are.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/io/Registry.h"

namespace eng {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// Calls the operation `functionName` (with `arg`) on every component of the animator's object that has it.
struct AnimationEvent {
  float time = 0;  // normalised 0..1 within the state
  std::string functionName;
  io::Arg arg;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds of one cycle at speed 1
  float speed = 1;
  bool loop = true;
  std::vector<AnimationEvent> events;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

// From `from` (empty or "Any" for any state) to `to` when every condition holds (and, with an exit time,
// once the state's normalised time has reached it). Triggers used by a taken transition are consumed.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
};

class AnimatorController : public io::Asset {
 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state

  const AnimatorState* FindState(std::string_view name) const;
  const AnimatorControllerParameter* FindParameter(std::string_view name) const;
  const AnimatorState* entryState() const;
  // Checks that transitions and the default state name existing states.
  void OnLoaded(io::LoadContext& ctx) override;
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // grows past 1 as loops go by
  float length = 0;
  bool IsName(std::string_view n) const { return name == n; }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
 public:
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Swapping the controller resets the parameters to its defaults and enters its default state.
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

  // Unknown states log a warning and keep the current one.
  void Play(const std::string& stateName);
  void Play(const std::string& stateName, int layer, float normalizedTime);
  bool HasState(std::string_view stateName) const;
  const std::string& currentStateName() const { return state_; }
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

  // Unknown parameters (or a parameter of another type) log a warning and change nothing.
  void SetBool(const std::string& name, bool value);
  void SetInteger(const std::string& name, int value);
  void SetFloat(const std::string& name, float value);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetBool(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  float GetFloat(const std::string& name) const;
  bool GetTrigger(const std::string& name) const;  // set and not yet consumed

  void Update() override;

 private:
  struct Value {
    AnimatorControllerParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  Value* FindValue(const std::string& name, AnimatorControllerParameterType type, bool warn);
  const Value* FindValue(const std::string& name, AnimatorControllerParameterType type) const;
  void Enter(const std::string& state, float normalizedTime);
  void FireEvents(const AnimatorState& s, float from, float to);
  bool ConditionsHold(const AnimatorTransition& t, float normalizedTime) const;
  void WarnNoController();

  std::shared_ptr<AnimatorController> controller_;
  std::vector<std::pair<std::string, Value>> values_;
  std::string state_;
  float normalizedTime_ = 0;
  bool warnedNoController_ = false;
};

}  // namespace eng
