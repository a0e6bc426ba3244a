/*
 * Runs the animator's state machine on two small controllers written as JSON and loaded as assets.
 * The fixture puts the walker controller on an object that also holds a Receiver, which records
 * the calls made by animation events. Tests change parameters or the current state and then step
 * the engine by hand, because transitions and events are worked out in a step, while Play and a
 * controller swap take effect at once.
 */
#include "tests/media/Support.h"

using namespace eng;
using media_test::MediaTest;
using media_test::Receiver;

namespace {
// Event times are fractions of the state's length, so Step comes 0.25 s into each 0.5 s run cycle,
// and the jump's events at 0 and 1 mark its start and end.
const char* kWalker = R"({"type": "AnimatorController", "defaultState": "Idle",
  "parameters": [{"name": "run", "type": "Bool"}, {"name": "idle", "type": "Int", "defaultInt": 1},
                 {"name": "speed", "type": "Float", "defaultFloat": 0.5}, {"name": "jump", "type": "Trigger"}],
  "states": [{"name": "Idle", "length": 1},
             {"name": "Run", "length": 0.5, "events": [{"time": 0.5, "functionName": "Step"}]},
             {"name": "Jump", "length": 1, "loop": false,
              "events": [{"time": 0, "functionName": "Say", "arg": "up"}, {"time": 1, "functionName": "Say", "arg": "down"}]}],
  "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"mode": "If", "parameter": "run"}]},
                  {"from": "Run", "to": "Idle", "conditions": [{"mode": "IfNot", "parameter": "run"}]},
                  {"from": "Any", "to": "Jump", "conditions": [{"mode": "If", "parameter": "jump"}]},
                  {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1}]})";
// Names no default state and sets its parameter to true, so a swap shows both where the animator
// starts and that defaults are applied.
const char* kDancer = R"({"type": "AnimatorController",
  "parameters": [{"name": "dance", "type": "Bool", "defaultBool": true}],
  "states": [{"name": "Dance", "length": 2}]})";

class AnimatorTest : public MediaTest {
 protected:
  Animator* anim = nullptr;
  Receiver* receiver = nullptr;
  std::shared_ptr<AnimatorController> walker, dancer;
  void SetUp() override {
    MediaTest::SetUp();
    Write("anim/walker.json", kWalker);
    Write("anim/dancer.json", kDancer);
    std::string error;
    walker = Load<AnimatorController>("anim/walker.json", &error);
    // A fatal failure in SetUp keeps the test body from running on a null controller.
    ASSERT_TRUE(walker) << error;
    dancer = Load<AnimatorController>("anim/dancer.json", &error);
    ASSERT_TRUE(dancer) << error;
    GameObject* go = e.CreateGameObject("Pet");
    receiver = go->AddComponent<Receiver>();
    anim = go->AddComponent<Animator>();
    anim->SetRuntimeAnimatorController(walker);
  }
};
}  // namespace

TEST_F(AnimatorTest, ParametersKeepTheirTypesAndUnknownOnesWarn) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(anim->GetInteger("idle"), 1);
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 0.5f);
  anim->SetInteger("idle", 3);
  anim->SetFloat("speed", 2);
  EXPECT_EQ(anim->GetInteger("idle"), 3);
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 2);

  anim->SetBool("idle", true);  // wrong type: nothing changes
  EXPECT_EQ(anim->GetInteger("idle"), 3);
  EXPECT_TRUE(e.log().Contains("Animator parameter 'idle' is a Int, not a Bool"));
  anim->SetBool("fly", true);
  EXPECT_TRUE(e.log().Contains("Animator parameter 'fly' does not exist"));
  anim->Play("Swim");
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_TRUE(e.log().Contains("state 'Swim' could not be found"));
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndConsumeTriggers) {
  anim->SetBool("run", true);
  e.Step(0.1);
  EXPECT_EQ(anim->currentStateName(), "Run");
  anim->SetTrigger("jump");
  e.Step(0.1);
  EXPECT_EQ(anim->currentStateName(), "Jump");
  EXPECT_FALSE(anim->GetTrigger("jump"));  // consumed
  // The event at time 0 fires in the same step that enters the jump.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Say:up"}));
  // Must be cleared before the jump ends, or Idle would lead straight on to Run.
  anim->SetBool("run", false);
  e.RunFor(1.05, 0.1);  // the jump plays out, then its exit time leads back to Idle
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Say:up", "Say:down"}));
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerCycleOnScaledTime) {
  anim->SetBool("run", true);  // or the controller leads straight back to Idle
  anim->Play("Run");  // 0.5 s per cycle, event halfway
  // One second is two cycles, with events at 0.25 s and 0.75 s.
  e.RunFor(1.0, 0.05);
  EXPECT_EQ(receiver->calls.size(), 2u);
  Time::SetTimeScale(0);
  e.RunFor(1.0, 0.05);
  EXPECT_EQ(receiver->calls.size(), 2u);
  Time::SetTimeScale(1);
  // Doubled speed makes half a second count as a whole one: two more cycles, four events in total.
  anim->speed = 2;
  e.RunFor(0.5, 0.05);
  EXPECT_EQ(receiver->calls.size(), 4u);
}

TEST_F(AnimatorTest, SwappingTheControllerResetsStateAndParameters) {
  anim->SetInteger("idle", 7);
  anim->Play("Run");
  anim->SetRuntimeAnimatorController(dancer);
  EXPECT_EQ(anim->currentStateName(), "Dance");  // the first state when none is named
  EXPECT_TRUE(anim->GetBool("dance"));
  // The dancer has no such parameter, so the 7 is gone and the read gives 0.
  EXPECT_EQ(anim->GetInteger("idle"), 0);
  EXPECT_FALSE(anim->HasState("Run"));
  // Coming back starts over: Idle instead of Run, and the file's default 1 instead of 7.
  anim->SetRuntimeAnimatorController(walker);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(anim->GetInteger("idle"), 1);
}

TEST_F(AnimatorTest, SceneCallsAndControllerErrors) {
  std::string error;
  ASSERT_TRUE(io::Registry::Global().Invoke(*anim, "Play", io::Arg(std::string("Run")), &error)) << error;
  EXPECT_EQ(anim->currentStateName(), "Run");
  ASSERT_TRUE(io::Registry::Global().Invoke(*anim, "SetTrigger", io::Arg(std::string("jump")), &error)) << error;
  // No step has run since, so no transition has consumed the trigger yet.
  EXPECT_TRUE(anim->GetTrigger("jump"));

  // State B and the parameter are both undefined; loading gives null, and the error has to name
  // the state.
  Write("anim/broken.json", R"({"type": "AnimatorController", "states": [{"name": "A"}],
    "transitions": [{"from": "A", "to": "B", "conditions": [{"mode": "If", "parameter": "nope"}]}]})");
  EXPECT_FALSE(Load<AnimatorController>("anim/broken.json", &error));
  EXPECT_NE(error.find("unknown state 'B'"), std::string::npos) << error;

  // Without a controller the animator warns once and otherwise does nothing.
  auto* bare = e.CreateGameObject("Bare")->AddComponent<Animator>();
  bare->SetBool("run", true);
  bare->SetBool("run", true);
  bare->Play("Run");
  EXPECT_EQ(e.log().Count("is not playing an AnimatorController"), 1u);
}

namespace {
// Swaps its animator's controller from an animation event, as a dress change does.
struct ControllerSwapper : Component {
  std::shared_ptr<AnimatorController> next;
  void Swap() { GetComponent<Animator>()->SetRuntimeAnimatorController(next); }
};
}  // namespace

TEST_F(AnimatorTest, AnEventMaySwapAwayTheOnlyReferenceToTheController) {
  // The registry is shared by the whole process, so the static keeps this to one registration even
  // when the test is repeated.
  static bool registered = [] {
    io::Registry::Global().Component<ControllerSwapper>("ControllerSwapper") IO_OPS(ControllerSwapper, Swap);
    return true;
  }();
  (void)registered;
  // Made in code, so the animator holds the only reference to it.
  auto once = std::make_shared<AnimatorController>();
  AnimatorState wave;
  wave.name = "Wave";
  wave.events.push_back({0.5f, "Swap", {}});
  once->states.push_back(wave);

  auto* swapper = anim->gameObject()->AddComponent<ControllerSwapper>();
  swapper->next = dancer;
  anim->SetRuntimeAnimatorController(std::move(once));
  // Swap runs inside the step that fires the event and releases the controller the event belongs
  // to, so the animator has to finish that step without relying on its owner reference.
  e.RunFor(1.0, 0.1);
  EXPECT_EQ(anim->runtimeAnimatorController(), dancer);
  EXPECT_EQ(anim->currentStateName(), "Dance");
}
