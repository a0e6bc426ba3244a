/*
 * Exercises scene loading and trigger physics by running real engines step by step and checking
 * what their objects end up holding or hearing. The scene half writes JSON into a private folder,
 * lists it in a scene library installed on the engine, loads it, steps once and then looks objects
 * up by path. The trigger half builds colliders and bodies in code, and probe components write
 * down the callbacks they get, so the checks can compare content and order. Component types reach
 * the loader through a process-wide registry, which must be filled before a scene can name them. A
 * last test posts work to the engine from another thread.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"

using namespace eng;

namespace {
enum class Mood { Calm, Cross };

// Holds one field for each kind of value the loader is tested on: number, enum, text, object
// reference, component reference, lists and a call list. The scenes below set these fields by
// name.
struct Marker : Component {
  int value = 0;
  Mood mood = Mood::Calm;
  std::string label;
  Ref<GameObject> other;
  Ref<Marker> peer;
  std::vector<int> numbers;
  // std::vector<bool> packs its elements and hands out proxies instead of bool references, so a
  // loader that fills lists element by element meets a different case here than with numbers.
  std::vector<bool> flags;
  io::EventList onPress;
  int pressed = 0;
  // Both this and PressWith are registered as "Press". They leave different traces: a call with
  // arg 5 adds 5 through PressWith, while this one would add 1.
  void Press() { ++pressed; }
  void PressWith(int v) { pressed += v; }
  // Counts across all Markers on this thread and is not reset between tests, so tests save it
  // first and compare the difference.
  static inline thread_local int awakes = 0;
  void Awake() override { ++awakes; }
};

// Turns trigger callbacks into strings that tests compare as a list. Enter and exit carry the tag
// of the other collider's object, not its name.
struct TriggerProbe : Component {
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& c) override { events.push_back("enter:" + c.gameObject()->tag); }
  // A run of stays is stored as one entry, so the list does not depend on how many physics steps a
  // run took: enter, stay, stay, exit is kept as enter, stay, exit.
  void OnTriggerStay(Collider&) override { if (events.empty() || events.back() != "stay") events.push_back("stay"); }
  void OnTriggerExit(Collider& c) override { events.push_back("exit:" + c.gameObject()->tag); }
};

// Runs from every SetUp, but the global registry outlives the single test, so the static flag lets
// the registration happen once per process.
void RegisterTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& r = io::Registry::Global();
  io::RegisterEngineTypes(r);
  r.Enum<Mood>("Mood", {IO_ENUM_VALUES(Mood, Calm, Cross)});
  // The fields listed here are the ones scene files may set; "pressed" is left out and changes
  // only through the operations. "Press" is given twice, without and with an int, and a call's
  // "arg" decides between them.
  r.Component<Marker>("Marker")
      IO_FIELDS(Marker, value, mood, label, other, peer, numbers, flags, onPress)
      IO_OPS(Marker, Press)
      .Op("Press", &Marker::PressWith);
}

class SceneTest : public ::testing::Test {
 protected:
  Engine e;
  // Declared after the engine because members are built in order and destroyed in reverse: the
  // scope needs a finished engine and must end before the engine does.
  Engine::Scope scope{e};
  io::SceneLibrary lib;
  std::string dir;
  void SetUp() override {
    RegisterTestTypes();
    // Many tests provoke errors on purpose. Only the echo is turned off; the log still records,
    // and the tests search it with Contains.
    e.log().SetEchoLevel(LogLevel::Off);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // "Case/3": one folder, not two
    // The process id keeps test processes running side by side out of each other's folders, and
    // the test name separates tests within one process.
    dir = ::testing::TempDir() + "/scenes_" + std::to_string(::getpid()) + "_" + name;
    std::filesystem::create_directories(dir);
    // Roots the asset lookup at this test's folder, so bare names such as "A.json" in scenes and
    // prefab entries resolve to what Write put there.
    lib.SetAssets(std::make_shared<io::AssetDb>(dir));
  }
  void TearDown() override {
    // Passing an error_code picks the overload that reports failure instead of throwing, so a
    // leftover file cannot fail a test that is already done.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // The stream is a temporary, so it is closed and flushed at the end of the statement, and a load
  // on the next line sees the whole file.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
  // Scenes in the first list also get a build number in list order: with {"A", "B"}, LoadScene(0)
  // means A and LoadScene(1) means B. Those in the second list are loaded by name. Each scene's
  // file is its name plus ".json".
  void Install(std::vector<std::string> numbered, std::vector<std::string> named = {}) {
    for (auto& n : numbered) lib.AddScene(n, n + ".json", true);
    for (auto& n : named) lib.AddScene(n, n + ".json", false);
    lib.Install(e);
  }
};

// "Keep" holds a Marker with mood 1, which is Cross. "Child" is inactive and points at its parent,
// at Keep's Marker through the "object path:component type" form, and at the Press operation with
// argument 5.
const char* kSceneA = R"({"objects": [
  {"name": "Keep", "components": [{"type": "Marker", "value": 1, "mood": 1}]},
  {"name": "Root", "children": [
     {"name": "Child", "active": false, "components": [{"type": "Marker", "label": "hi", "other": "Root",
        "peer": "Keep:Marker", "numbers": [1, 2, 3],
        "onPress": [{"target": "Keep", "component": "Marker", "method": "Press", "arg": 5}]}]}]}
]})";
// Names the component's type under the key "component" where scene A uses "type"; the tests that
// load it rely on both spellings being read.
const char* kSceneB = R"({"objects": [{"name": "B", "components": [{"component": "Marker", "value": 2}]}]})";
}  // namespace

TEST_F(SceneTest, LoadsFieldsReferencesAndCallsByName) {
  Write("A.json", kSceneA);
  Install({"A"});
  e.LoadScene("A");
  // The step lets the requested load finish; the lookups below depend on it.
  e.Step(0.1);
  auto* child = e.FindByPath("Root/Child");
  ASSERT_TRUE(child);
  // The object is found by path although it is inactive, and its fields and references are filled
  // in all the same.
  EXPECT_FALSE(child->activeInHierarchy());
  auto* m = child->GetComponent<Marker>();
  EXPECT_EQ(m->label, "hi");
  EXPECT_EQ(m->other.get(), e.FindByPath("Root"));
  EXPECT_EQ(m->peer.get(), e.FindByPath("Keep")->GetComponent<Marker>());
  EXPECT_EQ(m->peer->mood, Mood::Cross);  // an enum by its number
  EXPECT_EQ(m->numbers, (std::vector<int>{1, 2, 3}));
  m->onPress.Invoke();
  // 5 and not 1: the argument in the file led to the overload that takes an int.
  EXPECT_EQ(m->peer->pressed, 5);
  EXPECT_EQ(e.activeScene()->name, "A");

  // A second build of the same document binds to its own objects: what one build read ahead is shared.
  e.LoadScene("A");
  e.Step(0.1);
  auto* again = e.FindByPath("Root/Child")->GetComponent<Marker>();
  ASSERT_NE(again, m);
  Marker* keep = e.FindByPath("Keep")->GetComponent<Marker>();
  EXPECT_EQ(again->other.get(), e.FindByPath("Root"));
  EXPECT_EQ(again->peer.get(), keep);
  // Exactly one call: the second build must not add its call to a list the first one filled.
  ASSERT_EQ(again->onPress.calls.size(), 1u);
  EXPECT_EQ(again->onPress.calls[0].target.get(), keep->gameObject());
  again->onPress.Invoke();
  // The new Keep starts from zero, so 5 shows that the call reached this object. Had it stayed
  // bound to the first build's Keep, this would read 0.
  EXPECT_EQ(keep->pressed, 5);
}

TEST_F(SceneTest, SingleLoadReplacesAllButSurvivorsAndRefsGoEmpty) {
  Write("A.json", kSceneA);
  Write("B.json", kSceneB);
  Install({"A", "B"});
  SceneManager::LoadScene(0);
  e.Step(0.1);
  GameObject* keep = e.FindByPath("Keep");
  // A Ref can be asked after its object is gone, which a raw pointer cannot; the check after the
  // second load depends on that.
  Ref<GameObject> root(e.FindByPath("Root"));
  e.DontDestroyOnLoad(keep);
  SceneManager::LoadScene(1);
  e.Step(0.1);
  EXPECT_FALSE(root);
  EXPECT_TRUE(e.FindByPath("Keep"));
  EXPECT_TRUE(e.FindByPath("B"));
  EXPECT_EQ(SceneManager::GetActiveScene()->name, "B");
  // One Marker on the surviving Keep and one on B. Child's Marker went with the rest of scene A.
  EXPECT_EQ(e.FindObjectsOfType<Marker>().size(), 2u);
}

TEST_F(SceneTest, AdditiveAsyncLoadReportsProgressAndUnloadRemovesItsObjects) {
  Write("A.json", kSceneA);
  Write("House.json", kSceneB);
  // House is listed without a build number, so it is loaded and unloaded by name.
  Install({"A"}, {"House"});
  e.LoadScene("A");
  e.Step(0.1);
  auto op = SceneManager::LoadSceneAsync("House", LoadSceneMode::Additive);
  std::vector<float> progress;
  // Progress is read before each step, so the samples cover the operation from its start to the
  // last frame before it is done. Needing more than two of them shows that the load is spread over
  // several frames.
  while (!op->isDone()) { progress.push_back(op->progress()); e.Step(0.1); }
  EXPECT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(e.FindByPath("B"));
  EXPECT_TRUE(e.FindByPath("Root"));
  // An additive load brings in objects but leaves the active scene as it was.
  EXPECT_EQ(e.activeScene()->name, "A");
  auto un = SceneManager::UnloadSceneAsync("House");
  e.RunUntil([&] { return un->isDone(); }, 5, 0.1);
  // The unload goes by owning scene: B came from House and leaves with it, while Root from scene A
  // stays.
  EXPECT_FALSE(e.FindByPath("B"));
  EXPECT_TRUE(e.FindByPath("Root"));
}

// One row of the table below: the test's name, the content of Bad.json, and the text its error
// must contain.
struct BadCase {
  const char* name;
  std::string text;
  const char* expect;  // fragment of the first error
};

// Adds a parameter to the scene fixture, so each row gets its own engine and its own folder.
class SceneErrors : public SceneTest, public ::testing::WithParamInterface<BadCase> {};

// Loads the same bad file twice, first as a single load and then as an additive async one. Both
// must leave scene A in place, and the log must name the file and the exact spot.
TEST_P(SceneErrors, BadDataNamesFileObjectAndFieldAndLoadsNothing) {
  auto c = GetParam();
  Write("A.json", kSceneA);
  Write("Bad.json", c.text);
  // Written for every row, though only the prefab rows use it, so that their errors come from the
  // entry itself and not from an absent prefab.
  Write("shine.json", R"({"root": {"name": "Shine"}})");
  Install({"A", "Bad"});
  e.LoadScene("A");
  e.Step(0.1);
  // Taken after scene A has woken, so its own Markers do not count against the bad scene.
  int awakesBefore = Marker::awakes;
  e.LoadScene("Bad");
  e.Step(0.1);
  EXPECT_EQ(e.activeScene()->name, "A") << "the previous scene stays";
  EXPECT_TRUE(e.FindByPath("Root/Child"));
  EXPECT_EQ(Marker::awakes, awakesBefore) << "nothing of the bad scene woke up";
  auto async = SceneManager::LoadSceneAsync("Bad", LoadSceneMode::Additive);
  e.RunUntil([&] { return async->isDone(); }, 5, 0.1);
  EXPECT_FALSE(async->error().empty()) << "a failed load says so on its operation";
  EXPECT_TRUE(e.log().Contains(c.expect)) << c.name;
  EXPECT_TRUE(e.log().Contains("Bad.json")) << c.name;
}

// Messages give a place as object path, field and zero-based index, so "two" in [1, "two"] is
// reported as numbers[1]. Parse errors give line and column counted from 1: in the 1e400 row the
// number starts at column 41. 18446744073709551615 is reported as 1.8446744073709552e+19 because
// it no longer fits a signed 64-bit integer and is shown as a double. In the override row the
// empty path means the prefab's root, hence 'Shine' in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadCase{"syntax", "{\"objects\": [", "parse error"},
        BadCase{"unknown type", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})", "unknown component type 'Nope'"},
        BadCase{"unknown field", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "valu": 1}]}]})", "object 'X' field 'valu'"},
        BadCase{"wrong type", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "value": "one"}]}]})", "expected an integer"},
        BadCase{"number past double range", R"({"objects": [{"name": "X", "position": [1e400, 0, 0]}]})", "Bad.json: parse error at line 1, column 41: number overflow"},
        BadCase{"integer past 64 bits", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "value": 18446744073709551615}]}]})", "object 'X' field 'value': 1.8446744073709552e+19 is out of the 64-bit integer range"},
        BadCase{"huge number into an integer", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "value": 1e300}]}]})", "object 'X' field 'value': 1e+300 is out of the 64-bit integer range"},
        BadCase{"nested too deep", "{\"objects\": " + std::string(30000, '[') + std::string(30000, ']') + "}", "nested deeper than 512 levels"},
        BadCase{"enum number outside its values", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "mood": 7}]}]})", "7 is not a value of Mood"},
        BadCase{"dangling", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "other": "Nowhere"}]}]})", "dangling reference 'Nowhere'"},
        BadCase{"dangling with a type", R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Marker", "other": "X/Nowhere:Marker"}]}]}]})", "object 'X/Y' field 'other': dangling reference 'X/Nowhere:Marker'"},
        BadCase{"child not an object", R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Marker", "value": 1}]}, 5]}]})", "Bad.json: object 'X' field 'children': an object entry must be a JSON object"},
        BadCase{"root entry not an object", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "value": 1}]}, 5]})", "Bad.json: an object entry must be a JSON object"},
        BadCase{"list element of the wrong type", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "numbers": [1, "two"]}]}]})", "object 'X' field 'numbers[1]'"},
        BadCase{"flag in a list not a flag", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "flags": [true, 2]}]}]})", "object 'X' field 'flags[1]'"},
        BadCase{"unknown object member", R"({"objects": [{"name": "X", "colour": 1}]})", "field 'colour': unknown object member"},
        BadCase{"call target without the component", R"({"objects": [{"name": "Y"}, {"name": "X", "components": [{"type": "Marker", "onPress": [{"target": "Y", "component": "Marker", "method": "Press"}]}]}]})", "object 'X' field 'onPress[0]': call target 'Y' has no Marker"},
        BadCase{"override of the position", R"({"objects": [{"prefab": "shine.json", "overrides": [{"path": "", "field": "position", "value": "up"}]}]})", "object 'Shine' field 'position': expected [x, y, z]"},
        BadCase{"deferred active instance", R"({"objects": [{"prefab": "shine.json", "deferred": true}]})", "a deferred prefab instance must start inactive"},
        BadCase{"deferred with overrides", R"({"objects": [{"prefab": "shine.json", "deferred": true, "active": false, "overrides": []}]})", "takes no overrides, components or children"},
        BadCase{"deferred not a prefab", R"({"objects": [{"name": "X", "deferred": true}]})", "\"deferred\" applies to prefab instances only"},
        BadCase{"deferred not a bool", R"({"objects": [{"prefab": "shine.json", "deferred": 1}]})", "\"deferred\" must be true or false"},
        BadCase{"bad call", R"({"objects": [{"name": "X", "components": [{"type": "Marker", "onPress": [{"target": "X", "component": "Marker", "method": "Presss"}]}]}]})", "no operation 'Presss'"}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "unknown
      // type" becomes "unknown_type". The results must also differ from row to row.
      for (auto& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(SceneTest, PrefabInstancesWithOverridesAndOwnNameScope) {
  // The reference is written with the prefab's own root name. It must still bind when the instance
  // is called something else, because paths inside a prefab resolve against that prefab.
  Write("coin.json", R"({"root": {"name": "Coin", "components": [{"type": "Marker", "value": 1, "other": "Coin/Shine"}],
                         "children": [{"name": "Shine"}]}})");
  // Renames and places the instance, and overrides one field. The empty path addresses the root,
  // so its Marker goes from 1 to 7.
  Write("A.json", R"({"objects": [{"prefab": "coin.json", "name": "Coin7", "position": [1, 2, 3],
                      "overrides": [{"path": "", "component": "Marker", "field": "value", "value": 7}]}]})");
  Install({"A"});
  e.LoadScene("A");
  e.Step(0.1);
  auto* coin = e.FindByPath("Coin7");
  ASSERT_TRUE(coin);
  auto* m = coin->GetComponent<Marker>();
  EXPECT_EQ(m->value, 7);
  EXPECT_EQ(m->other.get(), e.FindByPath("Coin7/Shine"));
  EXPECT_EQ(coin->transform().position(), (Vec3{1, 2, 3}));
  std::string error;
  auto* runtime = io::InstantiatePrefab(e, "coin.json", nullptr, &error);
  ASSERT_TRUE(runtime) << error;
  // Coin7 in the scene has a Shine as well, so this shows that each instance binds to its own
  // child and not to the first one found.
  EXPECT_EQ(runtime->GetComponent<Marker>()->other.get(), runtime->Find("Shine"));
  // A path that climbs out of the asset folder gives null instead of an object.
  EXPECT_FALSE(io::InstantiatePrefab(e, "../etc/passwd", nullptr, &error));
}

// A level-style prefab: inactive, with a reference out of the prefab and one inside it.
const char* kLevelPrefab = R"({"root": {"name": "Level", "active": false,
  "components": [{"type": "Marker", "value": 3, "other": "Keep", "peer": "Level/Spot:Marker"}],
  "children": [{"name": "Spot", "components": [{"type": "Marker", "value": 4}]}]}})";

// Uses two instances of one prefab to show the two ways a deferred one gets built: L1 by
// activation, L2 by a path lookup that leads through it.
TEST_F(SceneTest, DeferredInstanceIsBuiltWhenFirstActivatedOrLookedUpAndReferencesToItBindAtLoad) {
  Write("level.json", kLevelPrefab);
  Write("A.json", R"({"objects": [
    {"name": "Keep", "components": [{"type": "Marker", "other": "Levels/L1"}]},
    {"name": "Levels", "children": [{"prefab": "level.json", "name": "L1", "deferred": true, "position": [1, 0, 0]},
                                    {"prefab": "level.json", "name": "L2", "deferred": true}]}]})");
  Install({"A"});
  e.LoadScene("A");
  e.Step(0.1);
  GameObject* levels = e.FindByPath("Levels");
  ASSERT_TRUE(levels);
  // Taken from the child list because a path lookup that goes through an unbuilt instance would
  // build it and spoil the checks that follow.
  GameObject* l1 = levels->transform().children()[0]->gameObject();
  GameObject* l2 = levels->transform().children()[1]->gameObject();
  EXPECT_EQ(e.FindByPath("Keep")->GetComponent<Marker>()->other.get(), l1) << "the reference binds, nothing is built";
  EXPECT_TRUE(l1->contentDeferred());
  // Name, position and the inactive state belong to the scene entry, so they are there before the
  // prefab's content is.
  EXPECT_EQ(l1->transform().position(), (Vec3{1, 0, 0}));
  EXPECT_FALSE(l1->activeSelf());
  EXPECT_FALSE(l1->GetComponent<Marker>());
  int awakes = Marker::awakes;

  // The build happens inside this call; the checks below run without a step in between.
  l1->SetActive(true);
  EXPECT_FALSE(l1->contentDeferred());
  auto* m = l1->GetComponent<Marker>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->value, 3);
  // "Keep" lies outside the prefab, so a name the prefab does not contain is resolved in the scene
  // around it.
  EXPECT_EQ(m->other.get(), e.FindByPath("Keep"));
  EXPECT_EQ(m->peer.get(), l1->Find("Spot")->GetComponent<Marker>());
  // Two wakes: the Marker on the root and the one on Spot.
  EXPECT_EQ(Marker::awakes, awakes + 2) << "built and woken once, on activation";

  // A path through an unbuilt instance builds it, still inactive and unwoken.
  GameObject* spot = e.FindByPath("Levels/L2/Spot");
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->GetComponent<Marker>()->value, 4);
  EXPECT_FALSE(l2->activeSelf());
  // Unchanged, because L2 is built but still inactive; only L1's two Markers have woken.
  EXPECT_EQ(Marker::awakes, awakes + 2);
}

// The broken reference sits inside a deferred prefab, so loading the scene succeeds and the error
// appears on activation. Validate has to find it without activating anything.
TEST_F(SceneTest, DeferredInstanceThatFailsToBuildLogsAndStaysEmptyAndValidateFindsItAtOnce) {
  Write("level.json", R"({"root": {"name": "Level", "active": false, "children": [
    {"name": "Spot", "components": [{"type": "Marker", "other": "Nowhere"}]}]}})");
  Write("A.json", R"({"objects": [{"prefab": "level.json", "deferred": true}]})");
  Install({"A"});
  e.LoadScene("A");
  e.Step(0.1);
  GameObject* level = e.FindByPath("Level");
  ASSERT_TRUE(level) << "the load does not look inside";
  level->SetActive(true);
  EXPECT_TRUE(e.log().Contains("dangling reference 'Nowhere'"));
  // The failed build does not undo the activation: the object stays, active and without children.
  EXPECT_TRUE(level->activeSelf());
  EXPECT_TRUE(level->transform().children().empty()) << "what the failed build made is gone again";
  std::vector<std::string> errors = lib.Validate();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("dangling reference 'Nowhere'"), std::string::npos) << errors[0];
}

// Registered only by the test below, after a scene naming it was first loaded.
struct Late : Component {
  int value = 0;
  std::vector<float> weights;
};

// The loader keeps parsed documents and work derived from them between builds. This checks that a
// type registered later and a file rewritten later are both picked up.
TEST_F(SceneTest, WhatABuildWorkedOutFollowsTheRegistryAndTheFile) {
  Write("A.json", R"({"objects": [{"name": "X", "components": [{"type": "Late", "value": 2, "weights": [0.5, 1]}]}]})");
  Install({"A"});
  e.LoadScene("A");
  e.Step(0.1);
  EXPECT_TRUE(e.log().Contains("unknown component type 'Late'"));
  static const bool registered = [] {
    // Comes after the first failed load on purpose, so that the second load meets a document
    // already read while the type was unknown.
    io::Registry::Global().Component<Late>("Late") IO_FIELDS(Late, value, weights);
    return true;
  }();
  ASSERT_TRUE(registered);
  e.LoadScene("A");  // the same parsed document as before
  e.Step(0.1);
  GameObject* x = e.FindByPath("X");
  ASSERT_TRUE(x);
  ASSERT_TRUE(x->GetComponent<Late>());
  EXPECT_EQ(x->GetComponent<Late>()->value, 2);
  // The list mixes 0.5 and a whole 1; a JSON integer is accepted where a float is wanted.
  EXPECT_EQ(x->GetComponent<Late>()->weights, (std::vector<float>{0.5f, 1}));

  // Sessions one after the other, the prefab file changed in between: each builds what the file held then.
  for (int value : {3, 44}) {
    // The value is spliced into the JSON and the closing brackets follow as plain text. 3 and 44
    // differ in length, so the file changes in size as well as in content.
    Write("p.json", R"({"root": {"name": "P", "components": [{"type": "Marker", "value": )" + std::to_string(value) + "}]}}");
    Engine session;
    // Makes the session current in place of the fixture's engine until the end of this pass of the
    // loop; it is declared after the session so that it ends first.
    Engine::Scope current(session);
    session.log().SetEchoLevel(LogLevel::Off);
    // No scene library is installed here, so the session gets its asset lookup directly as a
    // service. A new AssetDb each time means nothing is carried over inside that object.
    session.InstallService<io::AssetDb>(std::make_shared<io::AssetDb>(dir));
    std::string error;
    GameObject* p = io::InstantiatePrefab(session, "p.json", nullptr, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->GetComponent<Marker>()->value, value);
  }
}

// ---- triggers ---------------------------------------------------------------------------------------

class TriggerTest : public ::testing::Test {
 protected:
  Engine e;
  Engine::Scope scope{e};
  // Makes a sphere with a Rigidbody on one object. The tag doubles as the object's name: probes
  // report the tag, while Find and the ordered log use the name.
  GameObject* MakeBody(const std::string& tag, bool kinematic, Vec3 at) {
    auto* go = e.CreateGameObject(tag);
    go->tag = tag;
    go->transform().localPosition = at;
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    go->AddComponent<Rigidbody>()->isKinematic = kinematic;
    return go;
  }
};

// The zone reaches from -1 to 1 on each axis. The player, of radius 0.5, starts at x = 5 outside
// it, moves to 0.5 inside it, then to 9 outside again.
TEST_F(TriggerTest, EnterStayExitWithTagsAndKinematicBodies) {
  auto* zone = e.CreateGameObject("zone");
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {2, 2, 2};
  auto* probe = zone->AddComponent<TriggerProbe>();
  auto* player = MakeBody("Player", true, {5, 0, 0});
  auto* playerProbe = player->AddComponent<TriggerProbe>();
  e.RunFor(0.2, 0.02);
  EXPECT_TRUE(probe->events.empty());
  // Moves the player in through its Rigidbody; the way out below sets the transform directly, so
  // both ways of moving a kinematic body are covered.
  player->GetComponent<Rigidbody>()->MovePosition({0.5f, 0, 0});
  e.RunFor(0.2, 0.02);
  player->transform().SetPosition({9, 0, 0});
  e.RunFor(0.2, 0.02);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"enter:Player", "stay", "exit:Player"}));
  // The player's own probe hears the zone, whose tag was never set and so reads "Untagged". Both
  // sides of a contact are told.
  EXPECT_EQ(playerProbe->events.front(), "enter:Untagged");
}

TEST_F(TriggerTest, TurnedBoxCatchesAlongItsTurnedLength) {
  // A long gate turned a quarter about the vertical axis runs along z, not x.
  auto* gate = e.CreateGameObject("gate");
  gate->transform().localRotation = Quat::Euler({0, 90, 0});
  auto* box = gate->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {10, 1, 1};
  auto* probe = gate->AddComponent<TriggerProbe>();
  // At x = 4 the player would be inside the 10-long box if the rotation were ignored, since that
  // reaches 5. Turned, the box is 1 wide along x and reaches 5 along z, so only z = 4 is a hit.
  auto* player = MakeBody("Player", true, {4, 0, 0});
  player->GetComponent<SphereCollider>()->radius = 0.2f;
  e.RunFor(0.1, 0.02);
  EXPECT_TRUE(probe->events.empty());
  player->transform().SetPosition({0, 0, 4});
  e.RunFor(0.1, 0.02);
  ASSERT_FALSE(probe->events.empty());
  EXPECT_EQ(probe->events.front(), "enter:Player");
}

TEST_F(TriggerTest, NoEventsWithoutABodyOrWithDisabledColliderOrTimeScaleZero) {
  auto* zone = e.CreateGameObject("zone");
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  auto* probe = zone->AddComponent<TriggerProbe>();
  auto* plain = e.CreateGameObject("plain");
  // A collider without a Rigidbody, overlapping the zone from the start.
  plain->AddComponent<SphereCollider>();
  e.RunFor(0.2, 0.02);
  EXPECT_TRUE(probe->events.empty()) << "two static colliders never trigger";

  // The body is placed in the zone while time is stopped, so the overlap exists but no physics
  // step looks at it.
  Time::SetTimeScale(0);
  auto* body = MakeBody("Player", false, {0, 0, 0});
  e.RunFor(0.2, 0.02);
  EXPECT_TRUE(probe->events.empty()) << "no physics steps while time stands still";
  Time::SetTimeScale(1);
  // Disabled before time has moved any step, so the body is still unheard when the collider comes
  // back on below.
  body->GetComponent<SphereCollider>()->SetEnabled(false);
  e.RunFor(0.2, 0.02);
  EXPECT_TRUE(probe->events.empty());
  body->GetComponent<SphereCollider>()->SetEnabled(true);
  e.RunFor(0.1, 0.02);
  EXPECT_EQ(probe->events.front(), "enter:Player");
}

// Enter notifications of a crowded, moving world (turned and scaled parents, boxes and spheres, bodies
// of several parts) in the order a full scan over every (trigger, collider) pair in registration order
// would send them.
struct EnterLog : Component {
  // Shared by all instances so that notifications land in one list in the order sent. It points at
  // a local vector of the test, which sets it first and clears it at the end.
  static inline std::vector<std::pair<Collider*, Collider*>>* log = nullptr;
  // Stores the receiver first and the one that entered second. The lookup by Collider works
  // because each object has one collider.
  void OnTriggerEnter(Collider& other) override { log->emplace_back(gameObject()->GetComponent<Collider>(), &other); }
};

// Builds a random crowd, computes by brute force which contacts each step should report and in
// what order, then compares that with what the engine sent.
TEST_F(TriggerTest, BroadPhaseFindsThePairsOfTheFullScanInItsOrder) {
  std::vector<std::pair<Collider*, Collider*>> got;
  EnterLog::log = &got;
  // A fixed seed gives the same world on each run, so a failing step can be repeated. The draws
  // share one generator, so adding or moving a call changes everything after it.
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<Collider*> all;
  std::vector<Transform*> parents;
  for (int p = 0; p < 6; ++p) {
    auto* parent = e.CreateGameObject("parent");
    parent->transform().localPosition = {uniform(-5, 5), 0, uniform(-5, 5)};
    parent->transform().localRotation = Quat::Euler({0, uniform(0, 360), 0});
    parent->transform().localScale = {uniform(0.5f, 2), 1, uniform(0.5f, 2)};
    if (p % 2) parent->AddComponent<Rigidbody>();  // its children are parts of one body
    parents.push_back(&parent->transform());
  }
  std::vector<Transform*> movers;
  for (int i = 0; i < 300; ++i) {
    auto* go = e.CreateGameObject("c");
    // Two out of three objects hang under a parent: number 8 goes under parents[2], number 7 under
    // parents[1], which carries a Rigidbody. Multiples of three stay at the top level.
    if (i % 3) go->transform().SetParent(parents[static_cast<size_t>(i) % parents.size()]);
    go->transform().localPosition = {uniform(-8, 8), uniform(-1, 1), uniform(-8, 8)};
    Collider* c = nullptr;
    if (i % 4 == 0) {
      auto* sphere = go->AddComponent<SphereCollider>();
      sphere->radius = uniform(0.1f, 1.5f);
      c = sphere;
    } else {
      auto* box = go->AddComponent<BoxCollider>();
      box->size = {uniform(0.1f, 3), uniform(0.1f, 3), uniform(0.1f, 3)};
      c = box;
    }
    // Multiples of five are solid, the rest are triggers, so both trigger-to-trigger and
    // trigger-to-solid pairs occur.
    c->isTrigger = i % 5 != 0;
    // A body of its own takes the object out of its parent's body, since the nearest Rigidbody
    // counts. Number 7 is therefore not part of the body on parents[1].
    if (i % 7 == 0) go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<EnterLog>();
    all.push_back(c);
    // Only the odd ones move on their own, so each step mixes moving and resting colliders.
    if (i % 2) movers.push_back(&go->transform());
  }
  std::vector<std::pair<Collider*, Collider*>> contacts;
  for (int step = 0; step < 20; ++step) {
    for (Transform* t : movers) t->localPosition = t->localPosition + Vec3{uniform(-1, 1), 0, uniform(-1, 1)};
    // What the full scan finds, and the enters it sends: (a, b) then (b, a) for each new pair.
    std::vector<std::pair<Collider*, Collider*>> now, expected;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = 0; j < all.size(); ++j) {
        Collider *a = all[i], *b = all[j];
        // The outer collider must be a trigger. Two triggers are counted once, under the earlier
        // one: 1 and 2 give (1, 2), and the visit with i = 2 and j = 1 is skipped. A solid partner
        // is taken at any index, so trigger 1 with solid 0 gives (1, 0).
        if (!a->isTrigger || i == j || (b->isTrigger && j < i)) continue;
        Rigidbody *ra = a->attachedRigidbody(), *rb = b->attachedRigidbody();
        // A pair needs at least one body, and two parts of the same body do not trigger each
        // other.
        if ((!ra && !rb) || (ra && ra == rb)) continue;
        if (a->Overlaps(*b)) now.emplace_back(a, b);
      }
    for (auto& p : now)
      if (std::find(contacts.begin(), contacts.end(), p) == contacts.end()) {
        expected.emplace_back(p.first, p.second);
        expected.emplace_back(p.second, p.first);
      }
    contacts = now;
    // Emptied just before the step, so the list holds this step's enters alone.
    got.clear();
    // Advancing by exactly one fixed interval gives one physics step, which sees the positions the
    // scan above used.
    e.Step(e.time().fixedDeltaTime);
    ASSERT_EQ(got, expected) << "step " << step;
  }
  EXPECT_GT(contacts.size(), 10u) << "the world is crowded enough to mean something";
  EnterLog::log = nullptr;
}

// Every notification of one step, in the order sent: "enter A P" is A hearing that P entered.
struct OrderProbe : Component {
  // Set right after the component is added and before the first step, because Note writes through
  // it without a check.
  std::vector<std::string>* log = nullptr;
  void Note(const char* kind, Collider& c) { log->push_back(std::string(kind) + " " + gameObject()->name + " " + c.gameObject()->name); }
  void OnTriggerEnter(Collider& c) override { Note("enter", c); }
  void OnTriggerStay(Collider& c) override { Note("stay", c); }
  void OnTriggerExit(Collider& c) override { Note("exit", c); }
};

TEST_F(TriggerTest, PairsComeInRegistrationOrderEntersThenStaysThenExits) {
  std::vector<std::string> log;
  // Creates objects whose colliders register in the order of the calls, so P, A, B, W, Q, S is the
  // order the expected lists follow.
  auto add = [&](const std::string& name, Vec3 at, bool trigger, bool body, bool sphere) {
    auto* go = e.CreateGameObject(name);
    go->transform().localPosition = at;
    // The cast gives both branches of the conditional a common type; SphereCollider* and
    // BoxCollider* do not convert to each other.
    Collider* c = sphere ? static_cast<Collider*>(go->AddComponent<SphereCollider>()) : go->AddComponent<BoxCollider>();
    c->isTrigger = trigger;
    if (body) go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<OrderProbe>()->log = &log;
    return go;
  };
  add("P", {0, 0, 0}, false, true, true);     // the player
  add("A", {0, 0, 0}, true, false, false);    // two static triggers: never a pair with each other
  add("B", {0, 0, 0}, true, false, false);
  add("W", {0, 0, 0}, false, false, false);   // a wall: met only by triggers on a body
  auto* q = add("Q", {0, 0, 0}, true, true, true);  // a trigger on a second body
  add("S", {10, 0, 0}, true, false, false);
  const double step = e.time().fixedDeltaTime;
  e.Step(step);
  // Pairs are grouped by trigger in registration order: A meets P and Q, B meets P and Q, then Q
  // meets P and W. Q with A is not repeated under Q, because two triggers count under the earlier
  // one. P with W has no trigger, and A with W has no body. Six pairs, each told to both sides,
  // make twelve lines.
  EXPECT_EQ(log, (std::vector<std::string>{"enter A P", "enter P A", "enter A Q", "enter Q A", "enter B P",
                                           "enter P B", "enter B Q", "enter Q B", "enter Q P", "enter P Q",
                                           "enter Q W", "enter W Q"}));
  log.clear();
  // Takes Q away from everything at the origin and onto S, so the next step has all three kinds of
  // event at once: one new pair, two lasting and four ended.
  q->GetComponent<Rigidbody>()->MovePosition({10, 0, 0});
  e.Step(step);
  EXPECT_EQ(log, (std::vector<std::string>{"enter Q S", "enter S Q", "stay A P", "stay P A", "stay B P",
                                           "stay P B", "exit A Q", "exit Q A", "exit B Q", "exit Q B",
                                           "exit Q P", "exit P Q", "exit Q W", "exit W Q"}));
}

TEST_F(TriggerTest, NextStepSeesMovedParentsChangedSizesAndNewParents) {
  // A trigger 5 m from a body at the origin (a child 2.5 m out from a parent 2.5 m out); each change
  // alone brings it onto the body.
  struct Case {
    // Printed when a check fails, to tell which change the engine missed.
    const char* what;
    std::function<void(GameObject& parent, GameObject& zone)> change;
  };
  // The sums behind the cases, along x: moved -2.5 + 2.5 = 0; mirrored 2.5 - 2.5 = 0; turned by
  // 180 degrees 2.5 - 2.5 = 0; a box of 12 around 5 reaches from -1 to 11; a centre of -5 puts the
  // box at 0.
  const std::vector<Case> cases = {
      {"parent moved", [](GameObject& parent, GameObject&) { parent.transform().localPosition = {-2.5f, 0, 0}; }},
      {"parent mirrored", [](GameObject& parent, GameObject&) { parent.transform().localScale = {-1, 1, 1}; }},
      {"parent turned", [](GameObject& parent, GameObject&) { parent.transform().SetEulerAngles({0, 180, 0}); }},
      {"box grown", [](GameObject&, GameObject& zone) { zone.GetComponent<BoxCollider>()->size = {12, 1, 1}; }},
      {"centre moved", [](GameObject&, GameObject& zone) { zone.GetComponent<BoxCollider>()->center = {-5, 0, 0}; }},
      {"new parent",
       [this](GameObject& parent, GameObject& zone) {
         auto* other = e.CreateGameObject("other");
         other->transform().localPosition = {-2.5f, 0, 0};
         // With true the new object keeps its place in the world at -2.5. With false on the next
         // line the zone keeps its local 2.5 instead, which puts it at -2.5 + 2.5 = 0.
         other->transform().SetParent(&parent.transform(), true);
         zone.transform().SetParent(&other->transform(), false);
       }},
  };
  const double step = e.time().fixedDeltaTime;
  for (const Case& c : cases) {
    auto* parent = e.CreateGameObject("parent");
    parent->transform().localPosition = {2.5f, 0, 0};
    auto* zone = e.CreateGameObject("zone");
    zone->transform().SetParent(&parent->transform(), false);
    zone->transform().localPosition = {2.5f, 0, 0};
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    auto* probe = zone->AddComponent<TriggerProbe>();
    auto* body = MakeBody("Player", true, {0, 0, 0});
    // This step lets the engine take in the old placement, so the change afterwards has to be
    // noticed as a change.
    e.Step(step);
    EXPECT_TRUE(probe->events.empty()) << c.what;
    c.change(*parent, *zone);
    e.Step(step);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter:Player"})) << c.what;
    // Destroying the parent takes the zone below it along. The step after it clears both objects
    // out before the next case reuses the same spot.
    e.Destroy(parent);
    e.Destroy(body);
    e.Step(step);
  }
}

// A body is the nearest Rigidbody at or above a collider: gained, lost or asked to go on a parent, the
// next step sees it.
TEST_F(TriggerTest, NextStepSeesBodiesAddedToAndRemovedFromParents) {
  auto* zone = e.CreateGameObject("zone");
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {2, 2, 2};
  auto* probe = zone->AddComponent<TriggerProbe>();
  auto* car = e.CreateGameObject("Car");
  // The collider sits on the child and the body will sit on the parent, so the zone's list shows
  // "Wheel", the collider's tag, and not "Car".
  auto* wheel = e.CreateGameObject("Wheel", &car->transform());
  wheel->tag = "Wheel";
  wheel->AddComponent<SphereCollider>()->radius = 0.5f;
  const double step = e.time().fixedDeltaTime;
  e.Step(step);
  EXPECT_TRUE(probe->events.empty()) << "no body yet";
  Rigidbody* body = car->AddComponent<Rigidbody>();
  e.Step(step);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"enter:Wheel"}));
  probe->events.clear();
  e.Destroy(body);  // asked: gone for the triggers at once
  e.Step(step);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"exit:Wheel"}));
  probe->events.clear();
  // An ended contact is reported once; a further step adds nothing.
  e.Step(step);
  EXPECT_TRUE(probe->events.empty());
  car->AddComponent<Rigidbody>();
  e.Step(step);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"enter:Wheel"}));
}

// Nothing moves between these steps: a change that is not a placement must still reach the next step, and
// a destroyed collider's stays end with it (a new collider is not mistaken for it).
TEST_F(TriggerTest, NextStepSeesChangesWhileNothingMoves) {
  struct Case {
    const char* what;
    std::function<void(GameObject& zone, GameObject& body)> change;
    std::vector<std::string> heard;  // by the zone, in the step after the change
  };
  // Switching off the trigger flag ends the contact with an exit. Off and on again between steps
  // counts as a new contact, so an enter comes and neither exit nor stay. A body destroyed at once
  // sends no exit, and its successor in the same place is heard as an enter.
  const std::vector<Case> cases = {
      {"trigger flag off", [](GameObject& zone, GameObject&) { zone.GetComponent<BoxCollider>()->isTrigger = false; },
       {"exit:Player"}},
      {"collider off and on",
       [](GameObject& zone, GameObject&) {
         zone.GetComponent<BoxCollider>()->SetEnabled(false);
         zone.GetComponent<BoxCollider>()->SetEnabled(true);
       },
       {"enter:Player"}},
      {"body replaced at once",
       [this](GameObject&, GameObject& body) {
         e.DestroyImmediate(&body);
         MakeBody("Other", true, {0, 0, 0});
       },
       {"enter:Other"}},
  };
  const double step = e.time().fixedDeltaTime;
  for (const Case& c : cases) {
    auto* zone = e.CreateGameObject("zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    auto* probe = zone->AddComponent<TriggerProbe>();
    auto* body = MakeBody("Player", true, {0, 0, 0});
    e.Step(step);
    // The second step turns the enter into a stay, so each change is made to a contact that is
    // already established.
    e.Step(step);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter:Player", "stay"})) << c.what;
    probe->events.clear();
    c.change(*zone, *body);
    e.Step(step);
    EXPECT_EQ(probe->events, c.heard) << c.what;
    e.DestroyImmediate(zone);
    // Found by name because one case has already destroyed the body the pointer refers to. The
    // loop goes on until none is left.
    for (GameObject* o = e.Find("Player"); o; o = e.Find("Player")) e.DestroyImmediate(o);
    for (GameObject* o = e.Find("Other"); o; o = e.Find("Other")) e.DestroyImmediate(o);
  }
}

// Only classes with a trigger handler are told, and a handler a class inherits counts as its own.
struct InheritsProbe : TriggerProbe {};
// Overrides a callback that has nothing to do with triggers, so it has hooks but not the trigger
// one.
struct Deaf : Component {
  void Update() override {}
};
TEST_F(TriggerTest, HandlersInheritedFromABaseAreTold) {
  // HooksOf works out from the class which callbacks it overrides, as bits. The engine part below
  // checks that dispatch agrees with these bits.
  EXPECT_TRUE(eng::HooksOf<TriggerProbe>() & eng::kHookTrigger);
  EXPECT_TRUE(eng::HooksOf<InheritsProbe>() & eng::kHookTrigger);
  EXPECT_FALSE(eng::HooksOf<Deaf>() & eng::kHookTrigger);
  auto* zone = e.CreateGameObject("zone");
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  zone->AddComponent<Deaf>();
  auto* probe = zone->AddComponent<InheritsProbe>();
  MakeBody("Player", true, {0, 0, 0});
  e.Step(e.time().fixedDeltaTime);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"enter:Player"}));
}

// Stays go out only to classes that handle them, and reach one that handles nothing else.
struct EnterOnly : Component {
  int enters = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
};
// Handles stays and nothing else, to show that a class is reached without an enter handler.
struct StayOnly : Component {
  int stays = 0;
  void OnTriggerStay(Collider&) override { ++stays; }
};
TEST_F(TriggerTest, StaysReachTheClassesThatHandleThem) {
  EXPECT_FALSE(eng::HooksOf<EnterOnly>() & eng::kHookTriggerStay);
  // A stay handler sets both bits: the general one that marks a class as listening to triggers at
  // all, and the one for stays.
  EXPECT_EQ(eng::HooksOf<StayOnly>() & (eng::kHookTrigger | eng::kHookTriggerStay), eng::kHookTrigger | eng::kHookTriggerStay);
  auto* zone = e.CreateGameObject("zone");
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  auto* enter = zone->AddComponent<EnterOnly>();
  auto* stay = zone->AddComponent<StayOnly>();
  MakeBody("Player", true, {0, 0, 0});
  // The first step sends the enter and the two after it send stays, hence 1 and 2 below.
  for (int i = 0; i < 3; ++i) e.Step(e.time().fixedDeltaTime);
  EXPECT_EQ(enter->enters, 1);
  EXPECT_EQ(stay->stays, 2);
}

// A handler that destroys its own object at once: the handlers after it on that object are not told, and
// the partner still is.
struct DestroysSelfOnEnter : Component {
  // Destroys the object while its own callback is still running, so dispatch must not touch the
  // zone's remaining handlers afterwards. Engine::Current is the engine of the active scope.
  void OnTriggerEnter(Collider&) override { Engine::Current().DestroyImmediate(gameObject()); }
};
TEST_F(TriggerTest, AHandlerThatDestroysItsOwnObjectAtOnce) {
  auto* zone = e.CreateGameObject("zone");
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  zone->AddComponent<DestroysSelfOnEnter>();
  // Added after the destroying handler, so its turn would come once the object is gone. Its count
  // cannot be read later, because it goes with the zone.
  zone->AddComponent<EnterOnly>();
  auto* player = MakeBody("Player", true, {0, 0, 0});
  auto* partner = player->AddComponent<EnterOnly>();
  e.Step(e.time().fixedDeltaTime);
  EXPECT_EQ(e.Find("zone"), nullptr);
  EXPECT_EQ(partner->enters, 0) << "its trigger went before the partner was told";
  // With the zone gone there is no pair left to find, so another step brings the partner nothing
  // either.
  e.Step(e.time().fixedDeltaTime);
  EXPECT_EQ(partner->enters, 0);
}

TEST(MainThreadQueueTest, PostsFromOtherThreadsRunAtTheNextFrame) {
  Engine e;
  Engine::Scope scope(e);
  int ran = 0;
  // The queue handle is fetched on the main thread, when the capture is initialised, so the other
  // thread touches only the queue.
  std::thread t([q = e.mainThread(), &ran] { q->Post([&ran] { ++ran; }); });
  // Joining first guarantees the post is in the queue, so the zero below means that posting does
  // not run the work, and not that the thread was late.
  t.join();
  EXPECT_EQ(ran, 0);
  e.Step(0.1);
  EXPECT_EQ(ran, 1);
}
