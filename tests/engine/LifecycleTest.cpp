/*
 * Checks when the engine calls a component's lifecycle methods, and in what order, as objects are
 * created, switched on and off, batched and destroyed. Tracer components write each call to a
 * trace that the test compares with the expected list. Awake and OnEnable come as soon as an
 * object is active, or when an open batch ends; Start and Update come with the next step. Paths,
 * reparenting and frame hooks are covered as well.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/io/SceneFile.h"

using namespace eng;

namespace {
std::vector<std::string>* gTrace = nullptr;

struct Tracer : Component {
  // The name is read at the time of the call, so an object renamed before its tracer is added
  // appears under the new name.
  void Note(const std::string& what) { if (gTrace) gTrace->push_back(gameObject()->name + "." + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

struct NoUpdate : Component {};

class LifecycleTest : public ::testing::Test {
 protected:
  Engine e;
  Engine::Scope scope{e};
  std::vector<std::string> trace;
  void SetUp() override { gTrace = &trace; e.log().SetEchoLevel(LogLevel::Off); }
  // The trace is declared after the engine and so is destroyed before it. Tracers that go down
  // with the engine may still call Note, so the pointer must be null by then.
  void TearDown() override { gTrace = nullptr; }
  Tracer* Make(const std::string& name, Transform* parent = nullptr) {
    return e.CreateGameObject(name, parent)->AddComponent<Tracer>();
  }
};
}  // namespace

TEST_F(LifecycleTest, AwakeEnableAtCreationStartBeforeFirstUpdate) {
  Make("a");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  e.Step(0.1);
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
  auto* go = e.CreateGameObject("holder");
  // The object is switched off before the tracer is added, which holds Awake back. Switching it
  // off and on again later repeats OnDisable and OnEnable, but not Awake.
  go->SetActive(false);
  go->name = "x";
  go->AddComponent<Tracer>();
  e.Step(0.1);
  EXPECT_TRUE(trace.empty());
  go->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
  go->SetActive(false);
  go->SetActive(true);
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnEnable", "x.Start", "x.Update"}));
}

TEST_F(LifecycleTest, ChildOfInactiveParentWakesWithParent) {
  auto* parent = Make("p");
  Make("c", &parent->transform());
  trace.clear();
  // The child is told after its parent. It becomes inactive in the hierarchy while its own flag
  // stays on.
  parent->gameObject()->SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  EXPECT_FALSE(parent->transform().GetChild(0)->gameObject()->activeInHierarchy());
  EXPECT_TRUE(parent->transform().GetChild(0)->gameObject()->activeSelf());
}

// Awake depends on the object being active; OnEnable, Start and Update also need the component
// enabled. Enabling it later supplies those without a second Awake.
TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoEnableOrUpdate) {
  auto* go = e.CreateGameObject("t");
  go->SetActive(false);
  auto* t = go->AddComponent<Tracer>();
  t->SetEnabled(false);
  go->SetActive(true);
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake"}));
  t->SetEnabled(true);
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update"}));
}

TEST_F(LifecycleTest, BatchCreatesEverythingBeforeAnyAwake) {
  {
    // The waking happens when the batch goes out of scope at the end of the block. Each component
    // then gets Awake and OnEnable together, in order of creation.
    Engine::AwakeBatch batch(e);
    Make("a");
    Make("b");
    EXPECT_TRUE(trace.empty());
  }
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start",
                                             "a.Update", "b.Update"}));
}

// An Awake at the end of a batch that destroys, at once, an object whose components wait in the same batch
// (directly, and from a nested batch of its own making): they are passed over, not woken.
struct DestroysAtAwake : Component {
  GameObject* victim = nullptr;
  bool nested = false;
  void Awake() override {
    if (gTrace) gTrace->push_back(gameObject()->name + ".Awake");
    if (nested) {
      Engine::AwakeBatch inner(Engine::Current());
      Engine::Current().CreateGameObject("made")->AddComponent<Tracer>();
      Engine::Current().DestroyImmediate(victim);
    } else {
      Engine::Current().DestroyImmediate(victim);
    }
  }
};

// The killer was created first and so wakes first, while the victim's components still wait in the
// batch. The victim has two tracers, so more than one waiting entry has to be passed over.
TEST_F(LifecycleTest, AnAwakeThatDestroysAnotherWaitingInItsBatchAtOnce) {
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "from a nested batch" : "directly");
    trace.clear();
    {
      Engine::AwakeBatch batch(e);
      auto* killer = e.CreateGameObject("killer")->AddComponent<DestroysAtAwake>();
      killer->nested = nested;
      Tracer* victim = Make("victim");
      victim->gameObject()->AddComponent<Tracer>();
      killer->victim = victim->gameObject();
      Make("after");
    }
    std::vector<std::string> expected = {"killer.Awake"};
    // The nested batch ends inside the killer's Awake, so "made" wakes before "after", which still
    // waits in the outer batch.
    if (nested) expected.insert(expected.end(), {"made.Awake", "made.OnEnable"});
    expected.insert(expected.end(), {"after.Awake", "after.OnEnable"});  // never awake, so never told OnDestroy
    EXPECT_EQ(trace, expected);
    // Cleared so that the second pass starts with an empty scene. "made" exists only in the nested
    // pass, so the lookup may give null.
    for (GameObject* go : {e.Find("killer"), e.Find("made"), e.Find("after")})
      if (go) e.DestroyImmediate(go);
  }
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRefsEmpty) {
  auto* t = Make("a");
  auto* child = Make("child", &t->transform());
  Ref<Tracer> ref(t), childRef(child);
  Ref<GameObject> goRef(t->gameObject());
  e.Step(0.1);
  trace.clear();
  e.Destroy(t->gameObject());
  EXPECT_TRUE(ref);  // still there until the frame ends
  e.Step(0.1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(ref.get(), nullptr);
  // Both objects still get their Update in the frame that removes them. OnDisable then goes from
  // parent to child, and OnDestroy from child to parent.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "child.Update", "a.OnDisable", "child.OnDisable",
                                             "child.OnDestroy", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeStartsNextFrame) {
  struct Adder : Component {
    bool added = false;
    void Update() override {
      // Awake and OnEnable run inside AddComponent, in the middle of the frame's updates. Start
      // and the first Update wait for the next step.
      if (!added) { added = true; gameObject()->name = "late"; gameObject()->AddComponent<Tracer>(); }
    }
  };
  e.CreateGameObject("g")->AddComponent<Adder>();
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

TEST_F(LifecycleTest, HierarchyPathsSiblingsAndReparenting) {
  auto* root = e.CreateGameObject("Root");
  auto* a = e.CreateGameObject("A", &root->transform());
  auto* b = e.CreateGameObject("B", &root->transform());
  EXPECT_EQ(e.FindByPath("Root/B"), b);
  // An index past the last child gives null.
  EXPECT_EQ(root->transform().GetChild(5), nullptr);
  b->transform().SetSiblingIndex(0);
  EXPECT_EQ(root->transform().GetChild(0), &b->transform());
  // The root moves after A was attached, so A's world x is 10 while its local x is 0. Detaching
  // must turn that into its own position.
  root->transform().localPosition = {10, 0, 0};
  a->transform().SetParent(nullptr);
  EXPECT_EQ(a->transform().position(), (Vec3{10, 0, 0}));  // world position kept
  EXPECT_EQ(a->path(), "A");
  EXPECT_EQ(b->path(), "Root/B");
}

TEST_F(LifecycleTest, UpdateListSkipsComponentsWithoutUpdate) {
  auto* go = e.CreateGameObject("g");
  go->AddComponent<NoUpdate>();
  // Only methods called per frame count here: Tracer overrides Awake, Start and others as well,
  // yet reports just the update hook.
  EXPECT_EQ(HooksOf<NoUpdate>(), 0);
  EXPECT_EQ(HooksOf<Tracer>(), kHookUpdate);
}

// A hook may remove itself or another, or add one, while the hooks of its phase run.
TEST_F(LifecycleTest, FrameHooksAddAndRemoveHooksWhileTheyRun) {
  auto alive = std::make_shared<int>(0);
  // Declared ahead of the hooks, which capture them by reference and read the ids only when they
  // run, after both have been assigned.
  int selfId = 0, laterId = 0;
  bool selfRan = false;
  selfId = e.AddFrameHook(FramePhase::BeforeUpdate, [&, alive] {
    trace.push_back("self");
    e.RemoveFrameHook(selfId);
    e.RemoveFrameHook(laterId);
    selfRan = *alive == 0;  // its captures live until it returns
    // A hook added while its phase runs is called in that same phase. "added" therefore appears in
    // both steps, "self" once, and "later" never, as it was removed before its turn.
    e.AddFrameHook(FramePhase::BeforeUpdate, [&] { trace.push_back("added"); });
  });
  laterId = e.AddFrameHook(FramePhase::BeforeUpdate, [&] { trace.push_back("later"); });
  std::weak_ptr<int> watch = alive;
  // After this the hook's own copy is the only owner, so the weak pointer shows when the hook is
  // released.
  alive.reset();
  e.Step(0.1);
  EXPECT_TRUE(selfRan);
  EXPECT_TRUE(watch.expired());  // released once it returned
  e.Step(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"self", "added", "added"}));
}
