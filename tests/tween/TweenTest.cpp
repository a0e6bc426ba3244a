/*
 * Checks tweens by stepping a real engine in fixed 0.1 s frames and reading the tweened value back
 * between steps. A DOScale or DOFillAmount call starts the tween, options are chained onto it, and
 * the service advances it during Engine::Step. Time scale, delays, loops, kills and target
 * destruction are each varied while a counter in OnComplete shows whether and how often completion
 * was reported.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {
class TweenTest : public ::testing::Test {
 protected:
  Engine e;
  Engine::Scope scope{e};
  GameObject* go = nullptr;
  Transform* tr = nullptr;
  void SetUp() override {
    e.log().SetEchoLevel(LogLevel::Error);
    go = e.CreateGameObject("Panel");
    tr = &go->transform();
    // Starting from zero, a linear tween to one makes localScale.x equal to its progress: after 5
    // of 10 frames it reads 0.5.
    tr->localScale = Vec3::zero();
  }
  // Whole frames of 0.1 s, so tween times land exactly.
  void Frames(int n) { for (int i = 0; i < n; ++i) e.Step(0.1); }
};
}  // namespace

TEST_F(TweenTest, ScaleFollowsScaledTimeAndCompletesOnce) {
  int done = 0;
  DOScale(*tr, Vec3::one(), 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Frames(5);
  EXPECT_NEAR(tr->localScale.x, 0.5f, 1e-4);
  Time::SetTimeScale(0);
  Frames(20);
  EXPECT_NEAR(tr->localScale.x, 0.5f, 1e-4);  // stands still while paused
  Time::SetTimeScale(1);
  Frames(5);
  EXPECT_EQ(tr->localScale, Vec3::one());
  EXPECT_EQ(done, 1);
  // More frames after the end show that a finished tween has left the service and cannot report
  // completion again.
  Frames(5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(TweenService::For(e).activeCount(), 0u);
}

TEST_F(TweenTest, IndependentUpdateRunsWhilePaused) {
  Time::SetTimeScale(0);
  // SetUpdate(true) takes the tween off scaled time, so 5 frames of 0.1 s fill its 0.5 s although
  // the time scale is 0.
  DOScale(*tr, 2.0f, 0.5f).SetUpdate(true);
  Frames(5);
  EXPECT_EQ(tr->localScale, (Vec3{2, 2, 2}));
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsTakenThen) {
  DOScale(*tr, Vec3::one(), 1.0f).SetDelay(1.0f).SetEase(Ease::Linear);
  Frames(5);
  tr->localScale = {0.5f, 0.5f, 0.5f};  // changed during the delay: the tween starts from here
  Frames(5);
  // Half of the 1 s run leads from 0.5 to 1, giving 0.75; a start value taken at the call would
  // give 0.5.
  Frames(5);
  EXPECT_NEAR(tr->localScale.x, 0.75f, 1e-4);
}

TEST_F(TweenTest, ZeroDurationAppliesOnTheCallAndCompletesAtTheNextUpdate) {
  auto* image = e.CreateGameObject("Bar")->AddComponent<Image>();
  int done = 0;
  DOFillAmount(*image, 0.25f, 0).OnComplete([&] { ++done; });
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
  EXPECT_EQ(done, 0);
  Time::SetTimeScale(0);  // even a paused game finishes an instant tween
  e.Step(0.1);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DelayedZeroDurationWaitsForItsDelay) {
  int done = 0;
  DOScale(*tr, 1.0f, 0).SetDelay(0.5f).OnComplete([&] { ++done; });
  EXPECT_EQ(tr->localScale, Vec3::zero());
  Time::SetTimeScale(0);  // the delay is scaled game time
  Frames(10);
  EXPECT_EQ(tr->localScale, Vec3::zero());
  Time::SetTimeScale(1);
  // The ten paused frames count for nothing, so four more reach only 0.4 s of the 0.5 s delay and
  // the fifth ends it.
  Frames(4);
  EXPECT_EQ(tr->localScale, Vec3::zero());
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(tr->localScale, Vec3::one());
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  struct Case {
    LoopType type;
    int loops;
    int frames;
    float expected;
    bool active;
  };
  // One cycle is 10 frames. 25 frames are 2.5 cycles, so Restart reads 0.5; 205 frames are 20.5
  // cycles, and after an even number of whole cycles Yoyo is moving forwards again, also at 0.5.
  for (const Case& c : std::vector<Case>{
           {LoopType::Restart, 3, 25, 0.5f, true},   // third cycle, halfway
           {LoopType::Restart, 3, 30, 1.0f, false},  // ends at the end value
           {LoopType::Yoyo, 2, 15, 0.5f, true},      // on the way back
           {LoopType::Yoyo, 2, 20, 0.0f, false},     // an even count ends where it began
           {LoopType::Yoyo, -1, 205, 0.5f, true},    // for ever
       }) {
    SCOPED_TRACE(static_cast<int>(c.type) * 100 + c.loops);
    tr->localScale = Vec3::zero();
    int done = 0;
    Tween t = DOScale(*tr, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
    Frames(c.frames);
    EXPECT_NEAR(tr->localScale.x, c.expected, 1e-3);
    EXPECT_EQ(t.IsActive(), c.active);
    // Completion is reported once for the whole tween, not once per loop.
    EXPECT_EQ(done, c.active ? 0 : 1);
    // A tween still running would go on writing the shared transform during the next case.
    t.Kill();
  }
}

TEST_F(TweenTest, DestroyedTargetKillsTheTweenSilently) {
  int done = 0;
  Tween t = DOScale(*tr, 1.0f, 1.0f).OnComplete([&] { ++done; });
  Frames(2);
  e.Destroy(go);
  Frames(20);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(TweenService::For(e).activeCount(), 0u);
}

TEST_F(TweenTest, KillByTargetStopsOrCompletes) {
  int done = 0;
  DOScale(*tr, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Frames(3);
  EXPECT_EQ(KillTweens(*tr), 1);
  float held = tr->localScale.x;
  Frames(10);
  EXPECT_FLOAT_EQ(tr->localScale.x, held);
  EXPECT_EQ(done, 0);

  DOScale(*tr, 2.0f, 1.0f).OnComplete([&] { ++done; });
  // Completing on kill jumps to the end value and runs the callback at once, with no frame
  // between. The plain kill above left done at 0, so this brings it to 1.
  EXPECT_EQ(KillTweens(*tr, /*complete=*/true), 1);
  EXPECT_EQ(tr->localScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  // The loop relies on the eases being numbered without gaps from 0; one declared after
  // InOutBounce would not be reached.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    Ease ease = static_cast<Ease>(i);
    SCOPED_TRACE(i);
    EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-5);
    EXPECT_TRUE(std::isfinite(Evaluate(ease, 0.37f)));
  }
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);     // pulls back first
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);    // overshoots
  EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
  EXPECT_LT(Evaluate(Ease::InBounce, 0.5f), 0.5f);
}
