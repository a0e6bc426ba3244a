#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace {

struct Ticker : eng::Component {
  int updates = 0;
  float lastDelta = 0;
  void Update() override {
    ++updates;
    lastDelta = eng::Time::deltaTime();
  }
};

// In the background the game is suspended: no frames, real time passes, the system's hooks run, and the
// first frame back spans the absence with its scaled step capped.
TEST(BackgroundTest, NoFramesRunAwayAndTheFirstStepBackIsCapped) {
  eng::Engine e;
  eng::Engine::Scope scope(e);
  auto* ticker = e.CreateGameObject("Ticker")->AddComponent<Ticker>();
  int systemSide = 0;
  e.AddFrameHook(eng::FramePhase::Suspended, [&] { ++systemSide; });
  e.Step(0.1);
  ASSERT_EQ(ticker->updates, 1);
  int64_t frames = e.time().frameCount;
  double scaledTime = e.time().time;

  e.SetFocus(false);
  for (int i = 0; i < 100; ++i) e.Step(0.5);
  EXPECT_EQ(ticker->updates, 1);
  EXPECT_EQ(e.time().frameCount, frames);
  EXPECT_EQ(e.time().time, scaledTime);
  EXPECT_NEAR(e.time().unscaledTime, 50.1, 1e-9);
  EXPECT_EQ(systemSide, 100);

  e.SetFocus(true);
  e.Step(0.1);
  EXPECT_EQ(ticker->updates, 2);
  EXPECT_NEAR(e.time().unscaledDeltaTime, 50.1, 1e-3);
  EXPECT_FLOAT_EQ(ticker->lastDelta, e.time().maximumDeltaTime);
  EXPECT_EQ(systemSide, 100);
  e.Step(0.1);
  EXPECT_FLOAT_EQ(ticker->lastDelta, 0.1f);
}

}  // namespace
