/*
 * Checks how QualitySettingsAdjuster picks a quality tier from the device memory and lowers the
 * resolution when gameplay runs slowly. Each test builds a World, applies a device profile, wakes
 * an adjuster and then runs frames of a chosen length, where 0.1 s frames count as slow. Results
 * are read from the current device and from the stored keys, which carry the first-run size and
 * the last step from one adjuster to the next. The last test reads the real scene files instead of
 * running the engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/Time.h"
#include "platform/io/Data.h"
#include "state/Keys.h"
#include "state/QualitySettingsAdjuster.h"
#include "World.h"

namespace {

// Call this before AddAdjuster(): memory decides the tier, and the screen size is what the first
// waking adjuster records as the original.
void UseDevice(int ramMb, int width = 1080, int height = 2400) {
  eng::DeviceProfile p;
  p.systemMemorySize = ramMb;
  p.screenWidth = width;
  p.screenHeight = height;
  eng::Device::Current().ApplyProfile(p);
}

// Activation wakes the component inside this call, so tests can check the recorded size and the
// applied resolution straight away, without stepping a frame.
QualitySettingsAdjuster* AddAdjuster(World& w, SceneType type, float lowSeconds = 1.95f) {
  auto* go = w.e.CreateGameObject("Quality");
  go->SetActive(false);  // fields are set before the component wakes, as a scene load does
  auto* q = go->AddComponent<QualitySettingsAdjuster>();
  q->thisSceneType = type;
  q->timerForFPS_Low = lowSeconds;
  go->SetActive(true);
  return q;
}

eng::Resolution Current() { return eng::Device::Current().currentResolution(); }

// The `thisSceneType` of every QualitySettingsAdjuster in a scene file under assets/.
std::vector<std::string> AdjusterSceneTypes(const std::string& sceneFile) {
  namespace fs = std::filesystem;
  // Searches upwards from the working directory, so the tests can run from a build directory below
  // the repository root. If nothing is found the path stays empty and the parse expectation
  // reports it.
  fs::path file;
  for (fs::path p = fs::current_path(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "assets" / sceneFile)) {
      file = p / "assets" / sceneFile;
      break;
    }
    // The parent of the root path is the root itself, so without this break the loop would never
    // end.
    if (p == p.root_path()) break;
  }
  io::Data doc;
  std::string error;
  // EXPECT is used because an ASSERT contains a plain `return;`, which does not compile in a
  // function that returns a value.
  EXPECT_TRUE(io::Data::ParseFile(file.string(), doc, error)) << sceneFile << ": " << error;
  std::vector<std::string> types;
  // Held in a std::function so that the lambda can call itself; an adjuster may sit at any depth
  // of `children`.
  std::function<void(const io::Data&)> walk = [&](const io::Data& objects) {
    for (const io::Data& o : objects.items()) {
      if (const io::Data* comps = o.Get("components"))
        for (const io::Data& c : comps->items()) {
          // A component's name may stand under "component" or, failing that, under "type".
          const io::Data* t = c.Get("component") ? c.Get("component") : c.Get("type");
          if (!t || t->asString() != "QualitySettingsAdjuster") continue;
          const io::Data* scene = c.Get("thisSceneType");
          // A scene that leaves the field out is counted as "Mainmenu".
          types.push_back(scene ? scene->asString() : "Mainmenu");
        }
      if (const io::Data* children = o.Get("children")) walk(*children);
    }
  };
  if (const io::Data* objects = doc.Get("objects")) walk(*objects);
  return types;
}

}  // namespace

// The cases come in pairs around each limit, which belongs to the lower tier: 2048 MB is still Low
// and 2049 is Medium, and likewise at 4096 and 6144.
TEST(QualityTierTest, MemoryBoundariesPickLevelLogAndFrameRate) {
  struct Case {
    int ram;
    int level;
    const char* log;
    int fps;
  } cases[] = {
      {1024, 1, "Graphic Quality is Low", 30},      {2048, 1, "Graphic Quality is Low", 30},
      {2049, 2, "Graphic Quality is Medium", 30},   {4096, 2, "Graphic Quality is Medium", 30},
      {4097, 3, "Graphic Quality is High", 40},     {6144, 3, "Graphic Quality is High", 40},
      {6145, 4, "Graphic Quality is VeryHigh", 60}, {12288, 4, "Graphic Quality is VeryHigh", 60},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the log count at 1 although several cases expect the same
    // line.
    World w;
    UseDevice(c.ram);
    auto* q = AddAdjuster(w, SceneType::Mainmenu);
    w.e.Step(0.02);
    auto& d = eng::Device::Current();
    EXPECT_EQ(q->RAM, c.ram);
    EXPECT_EQ(d.GetQualityLevel(), c.level) << c.ram;
    EXPECT_TRUE(d.lastQualityChangeExpensive());
    EXPECT_EQ(d.targetFrameRate(), c.fps) << c.ram;
    EXPECT_EQ(w.e.log().Count(c.log), 1u) << c.ram;
    EXPECT_EQ(d.vSyncCount(), 0);
    EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime(), 0.0334f);
  }
}

TEST(QualityTierTest, TargetFrameRateIsWrittenOnlyWhenItDiffers) {
  World w;
  UseDevice(2048);
  // 30 is already the rate for 2048 MB. The number of changes is compared because a needless write
  // of 30 would leave the value itself looking right.
  eng::Application::SetTargetFrameRate(30);
  int before = eng::Device::Current().targetFrameRateChanges();
  AddAdjuster(w, SceneType::Mainmenu);
  w.e.Step(0.02);
  EXPECT_EQ(eng::Device::Current().targetFrameRateChanges(), before);
}

TEST(ResolutionFallbackTest, FirstRunRecordsTheScreenOnce) {
  World w;
  UseDevice(4096, 1080, 2400);
  auto* q = AddAdjuster(w, SceneType::Mainmenu);
  EXPECT_EQ(Keys::GotOriginals.Get(), 1);
  EXPECT_EQ(Keys::OriginalResolutionWidth.Get(), 1080);
  EXPECT_EQ(Keys::OriginalResolutionHeight.Get(), 2400);
  EXPECT_FLOAT_EQ(q->screenWidth, 1080);
  // A later run on a changed screen keeps the recorded first-run size.
  eng::Device::Current().SetResolution(720, 1600, true);
  // Waking as a menu adjuster also puts the display back from 720 to the recorded width of 1080.
  auto* again = AddAdjuster(w, SceneType::Mainmenu);
  EXPECT_FLOAT_EQ(again->screenWidth, 1080);
  EXPECT_FLOAT_EQ(again->screenHeight, 2400);
  EXPECT_EQ(Current().width, 1080);
}

TEST(ResolutionFallbackTest, FourStepsFrom1080x2400WithTheCounterQuirk) {
  World w;
  UseDevice(4096, 1080, 2400);
  auto* q = AddAdjuster(w, SceneType::Gameplay);
  // The sizes are 90, 80, 70 and 60 % of the first-run size, for example 1080 * 0.9 = 972 and 2400
  // * 0.9 = 2160. The first step stores 1 and leaves the counter at 1; each later step stores the
  // counter as it was before being raised, so the stored value then trails by one.
  struct Step {
    int width, height, storedCounter, counterAfter;
  } steps[] = {{972, 2160, 1, 1}, {864, 1920, 1, 2}, {756, 1680, 2, 3}, {648, 1440, 3, 4}};
  // 10 frames per second: below the threshold from the first frame on.
  w.e.RunFor(1.85, 0.1);
  EXPECT_FALSE(Keys::ScreenResolutionWidth.Has()) << "no step before timerForFPS_Low";
  // With 0.1 s frames a wait of 1.95 s takes about 2.0 s, so after the 1.85 s above each round of
  // 2.0 s contains exactly one step.
  for (const Step& s : steps) {
    w.e.RunFor(2.0, 0.1);
    EXPECT_EQ(Current().width, s.width);
    EXPECT_EQ(Current().height, s.height);
    EXPECT_EQ(Keys::ScreenResolutionWidth.Get(), s.width);
    EXPECT_EQ(Keys::ScreenResolutionHeight.Get(), s.height);
    EXPECT_EQ(Keys::ScreenResolutionCounter.Get(), s.storedCounter);
    EXPECT_EQ(q->counter, s.counterAfter);
  }
  // The counter is now 4, past the last step, so ten more slow seconds must leave the resolution
  // alone.
  int changes = eng::Device::Current().resolutionChanges();
  w.e.RunFor(10, 0.1);
  EXPECT_EQ(eng::Device::Current().resolutionChanges(), changes) << "no fifth step";

}

TEST(ResolutionFallbackTest, GameplayResumesTheStoredStepAndTheMenuAlwaysStartsAtFirstRunSize) {
  World w;
  UseDevice(4096, 1080, 2400);
  // Sets the keys as an earlier run would have left them after its third step: 756x1680 is 70 % of
  // the original, stored together with counter 2.
  Keys::GotOriginals.Set(1);
  Keys::OriginalResolutionWidth.Set(1080);
  Keys::OriginalResolutionHeight.Set(2400);
  Keys::ScreenResolutionWidth.Set(756);
  Keys::ScreenResolutionHeight.Set(1680);
  Keys::ScreenResolutionCounter.Set(2);

  auto* game = AddAdjuster(w, SceneType::Gameplay);
  // The stored size is applied on waking, before any frame has run.
  EXPECT_EQ(Current().width, 756);
  EXPECT_EQ(Current().height, 1680);
  EXPECT_EQ(game->counter, 2);
  w.e.RunFor(2.05, 0.1);
  // Step 2 again: 70 % of the first-run size, and 2 is written.
  EXPECT_EQ(Current().width, 756);
  EXPECT_EQ(Keys::ScreenResolutionCounter.Get(), 2);
  EXPECT_EQ(game->counter, 3);

  // The gameplay adjuster is removed first, so that it cannot take steps during the menu's slow
  // frames below.
  w.e.Destroy(game->gameObject());
  w.e.Step(0.1);
  auto* menu = AddAdjuster(w, SceneType::Mainmenu);
  EXPECT_EQ(Current().width, 1080);
  EXPECT_EQ(Current().height, 2400);
  // The menu starts from 0 even though 2 is still stored.
  EXPECT_EQ(menu->counter, 0);
  w.e.RunFor(5, 0.1);
  EXPECT_EQ(Current().width, 1080) << "the menu takes no steps";
}

TEST(ResolutionFallbackTest, FastFramesAndPausedFramesTakeNoStep) {
  World w;
  UseDevice(4096, 1080, 2400);
  // With a threshold of one second, five seconds would be ample for a step if frames of 1/30 s
  // counted as slow.
  auto* q = AddAdjuster(w, SceneType::Gameplay, 1);
  w.e.RunFor(5, 1.0 / 30.0);
  EXPECT_FALSE(Keys::ScreenResolutionWidth.Has());
  EXPECT_NEAR(q->currentFrameRate, 30, 0.5);
  // While the game is paused no game time passes: nothing is measured and nothing steps.
  eng::Time::SetTimeScale(0);
  w.e.RunFor(5, 0.1);
  EXPECT_FALSE(Keys::ScreenResolutionWidth.Has());
  // NaN is the only value that does not equal itself. With no game time passing, a rate worked out
  // from elapsed time could become 0/0.
  EXPECT_TRUE(q->currentFrameRate == q->currentFrameRate) << "never NaN";
}

TEST(ResolutionFallbackTest, StoredCounterOutsideTheStepsTakesNoStep) {
  // The four steps start from counters 0 to 3, so -3 lies below them, 4 is the first value past
  // the end and 99 is far outside.
  for (int stored : {-3, 4, 99}) {
    World w;
    UseDevice(4096, 1080, 2400);
    Keys::ScreenResolutionCounter.Set(stored);
    AddAdjuster(w, SceneType::Gameplay, 1);
    w.e.RunFor(3, 0.1);
    EXPECT_FALSE(Keys::ScreenResolutionWidth.Has()) << stored;
  }
}

TEST(ResolutionFallbackTest, SettingsOperations) {
  World w;
  UseDevice(4096, 1080, 2400);
  auto* q = AddAdjuster(w, SceneType::Gameplay, 1);
  w.e.RunFor(2.5, 0.1);  // two steps
  ASSERT_EQ(Current().width, 864);

  // This changes the display only; the stored size survives, which is why UseOptimalResolution()
  // can return to 864.
  q->UseOriginalResolution();
  EXPECT_EQ(Current().width, 1080);
  q->UseOptimalResolution();
  EXPECT_EQ(Current().width, 864);

  // Goes back to the first-run size and forgets the width and the counter, while the height entry
  // remains. With the width gone, UseOptimalResolution() below changes nothing.
  q->QualityChange();
  EXPECT_EQ(Current().width, 1080);
  EXPECT_FALSE(Keys::ScreenResolutionWidth.Has());
  EXPECT_FALSE(Keys::ScreenResolutionCounter.Has());
  EXPECT_TRUE(Keys::ScreenResolutionHeight.Has());
  EXPECT_EQ(q->counter, 0);
  EXPECT_EQ(q->timer, 0);
  int changes = eng::Device::Current().resolutionChanges();
  q->UseOptimalResolution();  // nothing stored any more
  EXPECT_EQ(eng::Device::Current().resolutionChanges(), changes);
}

// Comparing the whole list also catches a second adjuster in the same scene, not just a missing
// one.
TEST(ResolutionFallbackTest, TheMenuAndGameplayScenesEachCarryAnAdjusterOfTheirKind) {
  // Without the menu's own adjuster a level's reduced resolution would stay on in the menu.
  EXPECT_EQ(AdjusterSceneTypes("scenes/mainmenu.json"), std::vector<std::string>{"Mainmenu"});
  EXPECT_EQ(AdjusterSceneTypes("scenes/gameplay.json"), std::vector<std::string>{"Gameplay"});
}
