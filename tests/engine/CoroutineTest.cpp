/*
 * Checks how coroutines advance with the engine's frames: a routine runs at once up to its first
 * wait, and later steps resume it when that wait is over. The fixture gives each test its own
 * engine, made current by a scope, and one runner component that owns the routines. Tests move the
 * clock by hand with Step and RunFor and then look at counters, logs or recorded times. Only the
 * pacer test depends on real time.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Pacer.h"

using namespace eng;

namespace {
struct Runner : Component {};

class CoroutineTest : public ::testing::Test {
 protected:
  // The engine is declared before the scope, so the scope is closed first, while its engine still
  // exists.
  Engine e;
  Engine::Scope scope{e};
  Runner* runner = nullptr;
  void SetUp() override {
    e.log().SetEchoLevel(LogLevel::Off);
    runner = e.CreateGameObject("runner")->AddComponent<Runner>();
  }
};

// Records the clock that belongs to each wait: scaled time after a scaled wait, unscaled time
// after a real one. A wait of zero is skipped and records nothing. The vector is held by reference
// and must outlive the routine.
Routine Mark(std::vector<double>& at, double scaledWait, double realWait) {
  if (scaledWait > 0) { co_await WaitSeconds(scaledWait); at.push_back(Time::time()); }
  if (realWait > 0) { co_await WaitRealtime(realWait); at.push_back(Time::unscaledTime()); }
}
}  // namespace

TEST_F(CoroutineTest, RunsAtOnceUntilFirstWait) {
  int step = 0;
  // The counter comes in as a parameter because a coroutine keeps its parameters, but not the
  // captures of the lambda that made it.
  auto body = [](int& s) -> Routine { s = 1; co_await NextFrame(); s = 2; };
  runner->StartCoroutine(body(step));
  EXPECT_EQ(step, 1);
  e.Step(0.1);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(e.runningRoutines(), 0u);
}

// One row of the wait table. A wait of 0 is skipped, so its done flag is true.
struct WaitCase {
  float timeScale;
  double scaledWait, realWait;
  bool scaledDone, realDone;  // after 3 s of frames
};

class WaitTable : public CoroutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTable, ScaledWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
  auto c = GetParam();
  std::vector<double> at;
  Time::SetTimeScale(c.timeScale);
  bool done = false;
  // This body uses captures, so the lambda object has to live as long as the routine; it does,
  // being a local of the test.
  auto body = [&](double s, double r) -> Routine {
    if (s > 0) co_await WaitSeconds(s);
    if (r > 0) co_await WaitRealtime(r);
    done = true;
  };
  runner->StartCoroutine(body(c.scaledWait, c.realWait));
  e.RunFor(3.0, 0.05);
  EXPECT_EQ(done, c.scaledDone && c.realDone);
}

// At half speed 3 s of frames make only 1.5 s of scaled time, so a scaled wait of 2 s is still
// open. At scale 0 it never ends, while a real wait of 2 s does.
INSTANTIATE_TEST_SUITE_P(Waits, WaitTable,
                         ::testing::Values(WaitCase{1, 2, 0, true, true}, WaitCase{0, 2, 0, false, true},
                                           WaitCase{0, 0, 2, true, true}, WaitCase{1, 0, 2, true, true},
                                           WaitCase{0.5f, 2, 0, false, true}, WaitCase{1, 1, 1, true, true}));

TEST_F(CoroutineTest, ScaledWaitEndsOnTheFirstFrameAtOrPastItsTime) {
  std::vector<double> at;
  runner->StartCoroutine(Mark(at, 8, 0));
  e.RunFor(10, 1.0 / 30);
  ASSERT_EQ(at.size(), 1u);
  // The wait may end up to one frame late but not early; the 1e-6 allows for rounding in the
  // summed steps.
  EXPECT_NEAR(at[0], 8.0, 1.0 / 30 + 1e-6);
  EXPECT_GE(at[0] + 1e-6, 8.0);
}

// A disabled runner still ticks. Deactivating its object drops the routine for good instead of
// pausing it, so the count stays at 1 after the object is active again.
TEST_F(CoroutineTest, DeactivatingStopsDisablingDoesNot) {
  int ticks = 0;
  auto body = [](int& t) -> Routine { for (;;) { co_await NextFrame(); ++t; } };
  runner->StartCoroutine(body(ticks));
  runner->SetEnabled(false);
  e.Step(0.1);
  EXPECT_EQ(ticks, 1);
  runner->gameObject()->SetActive(false);
  e.Step(0.1);
  runner->gameObject()->SetActive(true);
  e.Step(0.1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(e.runningRoutines(), 0u);
}

TEST_F(CoroutineTest, DestroyingOwnerStopsAndStartOnInactiveFails) {
  int ticks = 0;
  auto body = [](int& t) -> Routine { for (;;) { co_await NextFrame(); ++t; } };
  runner->StartCoroutine(body(ticks));
  e.Destroy(runner->gameObject());
  e.Step(0.1);  // the frame in which the destroy happens still ticks once
  e.Step(0.1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(e.runningRoutines(), 0u);

  auto* off = e.CreateGameObject("off");
  off->SetActive(false);
  auto* r = off->AddComponent<Runner>();
  EXPECT_FALSE(r->StartCoroutine(body(ticks)));
  EXPECT_TRUE(e.log().Contains("Coroutine couldn't be started"));
}

TEST_F(CoroutineTest, StopByHandleAndSelfStopWhileRunning) {
  int a = 0, b = 0;
  auto loop = [](int& t) -> Routine { for (;;) { co_await NextFrame(); ++t; } };
  Coroutine ha = runner->StartCoroutine(loop(a));
  runner->StartCoroutine(loop(b));
  e.Step(0.1);
  runner->StopCoroutine(ha);
  e.Step(0.1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // The routine stops itself, runs on to its next wait and is never resumed, so the failure after
  // it is not reached. The same call also ends the loop that counts b.
  auto self = [](Runner* r) -> Routine { co_await NextFrame(); r->StopAllCoroutines(); co_await NextFrame(); ADD_FAILURE(); };
  runner->StartCoroutine(self(runner));
  e.Step(0.1);
  e.Step(0.1);
  EXPECT_EQ(e.runningRoutines(), 0u);
}

TEST_F(CoroutineTest, NestedRoutinesWaitUntilAndAsync) {
  std::vector<std::string> log;
  bool flag = false;
  auto op = std::make_shared<AsyncOperation>();
  auto inner = [](std::vector<std::string>& l) -> Routine { l.push_back("inner"); co_await WaitSeconds(0.5); l.push_back("inner-done"); };
  auto outer = [&](std::vector<std::string>& l) -> Routine {
    // The inner routine starts at once, and the outer one goes on only after it has finished,
    // which fixes the order of the log.
    co_await inner(l);
    l.push_back("outer");
    co_await WaitUntil([&] { return flag; });
    l.push_back("flag");
    co_await Await(op);
    l.push_back("op");
    co_await EndOfFrame();
    l.push_back("eof");
  };
  runner->StartCoroutine(outer(log));
  e.RunFor(1, 0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner-done", "outer"}));
  flag = true;
  e.Step(0.1);
  // One step is enough for the rest: the routine wakes from the operation and its wait for the end
  // of the frame ends in that same frame.
  op->Complete();
  e.Step(0.1);
  EXPECT_EQ(log.back(), "eof");
}

// A wait for the end of the frame ends in the frame it was taken in, whether the routine took it when
// started (outside any frame, then in the next one), when resumed in a frame, or when woken from one.
TEST_F(CoroutineTest, EndOfFrameWaitsEndInTheirFrame) {
  std::vector<int64_t> woke;
  auto loop = [](std::vector<int64_t>& w) -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await EndOfFrame();
      w.push_back(Time::frameCount());
    }
    co_await NextFrame();
    co_await EndOfFrame();
    w.push_back(Time::frameCount());
  };
  runner->StartCoroutine(loop(woke));
  for (int i = 0; i < 6; ++i) e.Step(0.1);
  // The loop wakes once in each of frames 1, 2 and 3. NextFrame then resumes in frame 4, and the
  // last wait ends there too, not in frame 5.
  EXPECT_EQ(woke, (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(e.runningRoutines(), 0u);
}

// Only lower bounds are checked, since the number and length of real frames depend on how busy the
// machine is.
TEST(PacerTest, StepsWithRealElapsedTime) {
  Engine e;
  RealTimePacer pacer(e, 100);
  pacer.Run(0.05);
  EXPECT_GE(e.time().frameCount, 2);
  EXPECT_GE(e.time().unscaledTime, 0.04);
}
