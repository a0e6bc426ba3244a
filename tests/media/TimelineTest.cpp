/*
 * Drives a PlayableDirector over a three second timeline and records which signals fire, in which
 * order, and how often it reports a stop. The fixture builds the director in code, and the tests
 * move its time by running engine frames or by one direct Advance. The last test instead loads a
 * timeline and a scene from JSON and expects a signal to call a component's method by its
 * registered name.
 */
#include "tests/media/Support.h"

using namespace eng;
using media_test::MediaTest;

namespace {
class TimelineTest : public MediaTest {
 protected:
  PlayableDirector* dir = nullptr;
  std::vector<std::string> fired;
  int stops = 0;
  void SetUp() override {
    MediaTest::SetUp();
    auto tl = std::make_shared<TimelineAsset>();
    tl->duration = 3;
    // Listed out of time order, so the order the tests expect cannot come from the list itself.
    tl->signals = {{"late", 2.0}, {"start", 0.0}, {"early", 1.0}};
    GameObject* go = e.CreateGameObject("Cutscene");
    dir = go->AddComponent<PlayableDirector>();
    // Each test starts playback itself, after the listeners below are in place to hear the signal
    // at time 0.
    dir->playOnAwake = false;
    dir->playableAsset = tl;
    for (const char* s : {"start", "early", "late"})
      dir->AddSignalListener(s, [this, s] { fired.push_back(s); });
    dir->stopped.AddListener([this](PlayableDirector&) { ++stops; });
  }
  // The director reports "stopped" when it goes away; let that happen while this fixture still exists.
  void TearDown() override {
    e.DestroyImmediate(dir->gameObject());
    MediaTest::TearDown();  // removes the test's folder
  }
};
}  // namespace

TEST_F(TimelineTest, SignalsFireOnceWhenThePlayheadPassesThem) {
  dir->Play();
  // The signal at 0 fires inside Play, before a frame has run.
  EXPECT_EQ(fired, (std::vector<std::string>{"start"}));
  e.RunFor(0.9, 0.1);
  EXPECT_EQ(fired.size(), 1u);
  // Takes the playhead from about 0.9 to 1.1, across "early" at 1.0.
  e.RunFor(0.2, 0.1);
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "early"}));
  dir->Play();  // already playing: no restart, no repeat
  // With time scaled to 0, five seconds of frames must leave the playhead at about 1.1, short of
  // "late" at 2.0.
  Time::SetTimeScale(0);
  e.RunFor(5, 0.1);
  EXPECT_EQ(fired.size(), 2u);
  Time::SetTimeScale(1);
  e.RunFor(3, 0.1);
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "early", "late"}));
  EXPECT_EQ(dir->state(), PlayState::Paused);  // wrap mode None: stopped at the end
  EXPECT_EQ(stops, 1);
  // Stopping at the end also rewinds the playhead.
  EXPECT_DOUBLE_EQ(dir->time(), 0);
}

TEST_F(TimelineTest, OneLargeStepFiresEverySignalInTimeOrder) {
  dir->Play();
  dir->Advance(10);
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "early", "late"}));
}

TEST_F(TimelineTest, WrapModesHoldAndLoop) {
  dir->extrapolationMode = DirectorWrapMode::Hold;
  dir->Play();
  e.RunFor(4, 0.1);
  EXPECT_EQ(dir->state(), PlayState::Playing);
  // Hold pins the playhead to the duration and keeps playing, which is why no stop is counted.
  EXPECT_DOUBLE_EQ(dir->time(), 3);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(stops, 0);

  dir->Stop();
  // Cleared after Stop, so the list below holds the looped run alone.
  fired.clear();
  dir->extrapolationMode = DirectorWrapMode::Loop;
  dir->Play();
  // 4.5 is 3 + 1.5: the second pass gets beyond 0 and 1.0 but not to "late" at 2.0.
  e.RunFor(4.5, 0.1);  // one full pass and half of the next
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "early", "late", "start", "early"}));
}

TEST_F(TimelineTest, PauseHoldsAndDisablingStops) {
  dir->Play();
  e.RunFor(0.5, 0.1);
  dir->Pause();
  e.RunFor(2, 0.1);
  EXPECT_EQ(fired.size(), 1u);
  dir->Play();  // resumes where it paused
  // 0.5 before the pause and 0.6 now make about 1.1, just past "early".
  e.RunFor(0.6, 0.1);
  EXPECT_EQ(fired.size(), 2u);
  // Deactivating the object counts as a stop: it is reported once and rewinds the playhead.
  dir->gameObject()->SetActive(false);
  EXPECT_EQ(stops, 1);
  EXPECT_DOUBLE_EQ(dir->time(), 0);
}

TEST_F(TimelineTest, SceneReactionsCallOperationsByName) {
  Write("timelines/intro.json", R"({"type": "TimelineAsset", "duration": 2,
    "signals": [{"name": "greet", "time": 0.5}]})");
  const char* scene = R"({"objects": [
    {"name": "Actor", "components": [{"type": "Receiver"}]},
    {"name": "Director", "components": [{"type": "PlayableDirector", "playableAsset": "timelines/intro.json",
      "signalReactions": [{"signal": "greet", "reaction": [
        {"target": "Actor", "component": "Receiver", "method": "Say", "arg": "hello"}]}]}]}]})";
  io::Data doc;
  std::string error;
  ASSERT_TRUE(io::Data::Parse(scene, doc, error)) << error;
  io::LoadContext ctx;
  ctx.file = "intro.json";
  ctx.assets = assets.get();
  // The message is evaluated only on failure, so front() is not called on an empty list when the
  // scene loads.
  ASSERT_TRUE(io::InstantiateScene(e, doc, e.CreateScene("intro"), ctx)) << ctx.errors.front();
  e.RunFor(1, 0.1);  // plays on awake
  auto* actor = e.FindByPath("Actor")->GetComponent<media_test::Receiver>();
  EXPECT_EQ(actor->calls, (std::vector<std::string>{"Say:hello"}));
}
