/*
 * Checks that a static EngineLocal holds a separate value for each engine. Which value is meant
 * depends on the engine whose scope is current, so the tests open a scope before they touch one;
 * scopes nest, and the innermost decides. A new engine starts with fresh values, and an engine's
 * values are destroyed with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"

using namespace eng;

namespace {

// A component that names itself the instance when it wakes, as the game's single instances do.
struct Single : Component {
  static inline EngineLocal<Ref<Single>> Instance;
  static inline EngineLocal<int> wakes;
  int id = 0;
  void Awake() override {
    // The first component to wake in an engine becomes its instance. A later one leaves it in
    // place but is still counted.
    if (!Instance) Instance = this;
    ++wakes;
  }
  int Id() const { return id; }
};

// Records its destruction, so the order of teardown shows.
struct Noted {
  std::vector<std::string>* log = nullptr;
  std::string name;
  ~Noted() {
    if (log) log->push_back(name);
  }
};

Single* Spawn(Engine& e, int id) {
  // AddComponent runs Awake, which uses the engine-local statics, so this engine must be current
  // before the component is added.
  Engine::Scope scope(e);
  GameObject* go = e.CreateGameObject("single" + std::to_string(id));
  auto* s = go->AddComponent<Single>();
  s->id = id;
  return s;
}

}  // namespace

TEST(EngineLocalTest, TwoEnginesSteppedAlternatelyOnOneThreadKeepTheirOwnValues) {
  Engine a, b;
  Single* first = Spawn(a, 1);
  Single* second = Spawn(b, 2);
  for (int frame = 0; frame < 4; ++frame) {
    a.Step(1.0 / 30);
    b.Step(1.0 / 30);
    {
      Engine::Scope scope(a);
      ASSERT_TRUE(Single::Instance);
      EXPECT_EQ(Single::Instance.get(), first);
      EXPECT_EQ(Single::Instance->Id(), 1);
      EXPECT_EQ(Single::wakes, 1);
    }
    {
      Engine::Scope scope(b);
      EXPECT_EQ(Single::Instance.get(), second);
      EXPECT_EQ((*Single::Instance).Id(), 2);
      EXPECT_EQ(Single::wakes, 1);
    }
  }
  // State changed in one engine stays there.
  {
    Engine::Scope scope(a);
    Single::wakes = 7;
    ++Single::wakes;
  }
  // From here the other engine is current. Its count is still 1, although the first engine's has
  // just gone to 8.
  Engine::Scope scope(b);
  EXPECT_EQ(Single::wakes, 1);
  b.Destroy(second->gameObject());
  b.Step(1.0 / 30);
  EXPECT_FALSE(Single::Instance) << "a destroyed instance reads as empty";
  Engine::Scope back(a);
  EXPECT_EQ(Single::wakes, 8);
  EXPECT_EQ(Single::Instance.get(), first);
}

TEST(EngineLocalTest, ANewEngineOnTheSameThreadStartsFresh) {
  {
    Engine e;
    Spawn(e, 1);
    Engine::Scope scope(e);
    EXPECT_EQ(Single::wakes, 1);
    EXPECT_TRUE(Single::Instance);
  }
  Engine next;
  Engine::Scope scope(next);
  EXPECT_FALSE(Single::Instance);
  EXPECT_EQ(Single::wakes, 0);
}

TEST(EngineLocalTest, ValuesAreDestroyedWithTheEngineNewestFirst) {
  static EngineLocal<Noted> older, newer;
  // Declared outside the block because the destructors write to it while the engine is torn down.
  std::vector<std::string> log;
  {
    Engine e;
    Engine::Scope scope(e);
    older->log = &log;
    older->name = "older";
    newer->log = &log;
    newer->name = "newer";
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"newer", "older"}));
}
