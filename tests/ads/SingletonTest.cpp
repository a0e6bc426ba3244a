/*
 * Checks how AppstoreHandler::Instance finds its object, creates one, or refuses to. The tests
 * work in whichever engine is current, which the fixture sets through a scope, and judge a lookup
 * by the pointer it returns, the objects then present and the exact log text.
 */
#include "ads/AppstoreHandler.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace {

class SingletonTest : public ::testing::Test {
 protected:
  SingletonTest() { e.log().SetEchoLevel(eng::LogLevel::Off); }
  size_t Logged(const std::string& text) { return e.log().Count(text); }
  eng::Engine e;
  // Declared after the engine it refers to, so it is built later and ends before the engine is
  // destroyed.
  eng::Engine::Scope scope{e};
};

constexpr const char* kCreated =
    "[Singleton] An instance of AppstoreHandler is needed in the scene, so '~AppstoreHandler (GameObject)' was "
    "created with DontDestroyOnLoad.";
constexpr const char* kQuitting =
    "[Singleton] Instance 'AppstoreHandler' already destroyed on application quit. Won't create again - returning "
    "null.";

TEST_F(SingletonTest, WithNoneInTheScenesOnePersistentCarrierIsCreatedOnce) {
  AppstoreHandler* first = AppstoreHandler::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name, "~AppstoreHandler");
  EXPECT_EQ(AppstoreHandler::Instance(), first);
  EXPECT_EQ(e.FindObjectsOfType<AppstoreHandler>().size(), 1u);
  EXPECT_EQ(Logged(kCreated), 1u);
  EXPECT_EQ(e.log().Count("[Singleton] "), 1u);  // later lookups are silent
}

TEST_F(SingletonTest, OneInTheSceneIsUsedAndTwoAreAnErrorThatCreatesNothing) {
  auto* placed = e.CreateGameObject("Store")->AddComponent<AppstoreHandler>();
  EXPECT_EQ(AppstoreHandler::Instance(), placed);
  EXPECT_EQ(Logged("[Singleton] Using instance already created: Store"), 1u);

  eng::Engine other;
  // Nested over the fixture's scope: from here to the end of the test, lookups go to the second
  // engine.
  eng::Engine::Scope otherScope(other);
  other.log().SetEchoLevel(eng::LogLevel::Off);
  auto* a = other.CreateGameObject("A")->AddComponent<AppstoreHandler>();
  other.CreateGameObject("B")->AddComponent<AppstoreHandler>();
  EXPECT_EQ(AppstoreHandler::Instance(), a);  // each engine has its own instance
  EXPECT_EQ(other.log().Count("[Singleton] Something went really wrong  - there should never be more than 1 "
                              "singleton! Reopenning the scene might fix it."),
            1u);
  EXPECT_EQ(other.FindObjectsOfType<AppstoreHandler>().size(), 2u);
}

TEST_F(SingletonTest, AfterTheInstanceIsDestroyedEveryLookupWarnsAndReturnsNull) {
  AppstoreHandler* first = AppstoreHandler::Instance();
  e.Destroy(first->gameObject());
  // Gives the engine a frame to carry out the destruction before the next lookup.
  e.Step(0.02);
  EXPECT_EQ(AppstoreHandler::Instance(), nullptr);
  // Not even a new object of the type brings it back.
  e.CreateGameObject("Again")->AddComponent<AppstoreHandler>();
  EXPECT_EQ(AppstoreHandler::Instance(), nullptr);
  // One warning for each of the two refused lookups, so the message is not limited to the first.
  EXPECT_EQ(Logged(kQuitting), 2u);
}

}  // namespace
