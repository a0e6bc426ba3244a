/*
 * Fits graphics load to the device in two ways. Start picks a quality level and frame rate once
 * from the memory size, while Update keeps measuring the frame rate and, in gameplay, calls
 * ResolutionStep after enough slow time. Awake must come first, because it sets the base size that
 * the steps scale and the counter they continue from. Sizes and step live in Keys, which is how
 * the menu and gameplay scenes share them.
 */
#include "state/QualitySettingsAdjuster.h"

#include <cmath>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/io/Registry.h"
#include "state/Keys.h"

namespace {

struct Tier {
  int maxRam;  // MB, inclusive
  int level;
  const char* log;
  int frameRate;
};
// Kept in ascending order of maxRam, because Start takes the first row that fits.
constexpr Tier kTiers[] = {
    {2048, 1, "Graphic Quality is Low", 30},
    {4096, 2, "Graphic Quality is Medium", 30},
    {6144, 3, "Graphic Quality is High", 40},
};
// Used when no row fits, so its maxRam is not consulted.
constexpr Tier kTopTier = {0, 4, "Graphic Quality is VeryHigh", 60};

// Scales of the four steps, in tenths.
constexpr int kStepTenths[] = {9, 8, 7, 6};
constexpr int kSteps = 4;

// floor(pixels * tenths / 10), exact for whole pixel counts (a float 0.9 would give 971 for 1080).
int Scaled(float pixels, int tenths) {
  return static_cast<int>(std::floor(static_cast<double>(pixels) * tenths / 10.0));
}

void ApplyFirstRunResolution() {
  eng::Screen::SetResolution(Keys::OriginalResolutionWidth.Get(), Keys::OriginalResolutionHeight.Get(), false);
}

}  // namespace

void QualitySettingsAdjuster::Awake() {
  eng::Screen::SetFullScreen(true);
  // The screen is asked only while no record exists. Later runs use the stored size, so the
  // percentages do not compound on a resolution that was already reduced.
  if (Keys::GotOriginals.Has()) {
    screenWidth = static_cast<float>(Keys::OriginalResolutionWidth.Get());
    screenHeight = static_cast<float>(Keys::OriginalResolutionHeight.Get());
  } else {
    eng::Resolution r = eng::Screen::currentResolution();
    screenWidth = static_cast<float>(r.width);
    screenHeight = static_cast<float>(r.height);
    Keys::OriginalResolutionWidth.Set(r.width);
    Keys::OriginalResolutionHeight.Set(r.height);
    Keys::GotOriginals.Set(1);
  }
  if (thisSceneType == SceneType::Gameplay) {
    if (Keys::ScreenResolutionWidth.Has())
      eng::Screen::SetResolution(Keys::ScreenResolutionWidth.Get(), Keys::ScreenResolutionHeight.Get(), false);
    counter = Keys::ScreenResolutionCounter.Has() ? Keys::ScreenResolutionCounter.Get() : 0;
  } else if (thisSceneType == SceneType::Mainmenu) {
    // The menu returns to the first-run size but leaves the reduced entries stored, so the next
    // gameplay scene can apply them again.
    if (Keys::GotOriginals.Has()) ApplyFirstRunResolution();
  }
}

void QualitySettingsAdjuster::Start() {
  eng::QualitySettings::SetVSyncCount(0);
  eng::Time::SetFixedDeltaTime(0.0334f);
  RAM = eng::SystemInfo::systemMemorySize();
  Tier tier = kTopTier;
  // The limits are inclusive: 4096 MB gets level 2 at 30 frames per second, 4097 MB gets level 3
  // at 40, and anything above 6144 MB keeps the top tier.
  for (const Tier& t : kTiers)
    if (RAM <= t.maxRam) {
      tier = t;
      break;
    }
  eng::QualitySettings::SetQualityLevel(tier.level, true);
  eng::Debug::Log(tier.log);
  if (eng::Application::targetFrameRate() != tier.frameRate) eng::Application::SetTargetFrameRate(tier.frameRate);
}

void QualitySettingsAdjuster::Update() {
  float dt = eng::Time::deltaTime();
  timeleft -= dt;
  // A frame of no game time (paused) has no rate to measure: time scale / 0 would poison the average.
  if (dt > 0) {
    // Dividing the time scale by the scaled frame time gives the real rate: at half speed a frame
    // of 0.05 s has dt 0.025, and 0.5 / 0.025 is 20.
    accum += eng::Time::timeScale() / dt;
    ++frames;
  }
  if (timeleft <= 0) {
    // This is the mean of the per-frame rates, not frames over time: frames of 0.0625 s and
    // 0.03125 s give (16 + 32) / 2 = 24.
    currentFrameRate = frames > 0 ? accum / static_cast<float>(frames) : 0;
    timeleft = 1.0f / updateRate;
    accum = 0;
    frames = 0;
  }
  // A recovered rate stops the timer without clearing it, so separate slow spells add up.
  if (thisSceneType != SceneType::Gameplay || currentFrameRate >= kLowFrameRate) return;
  timer += dt;
  if (timer >= timerForFPS_Low) {
    timer = 0;
    if (counter <= 3) ResolutionStep();
  }
}

void QualitySettingsAdjuster::ResolutionStep() {
  int k = counter;
  if (k < 0 || k >= kSteps) return;  // the counter comes from the store
  // Each step scales the first-run size, not the current one: a width of 1080 goes to 972, 864,
  // 756 and then 648.
  int width = Scaled(screenWidth, kStepTenths[k]);
  int height = Scaled(screenHeight, kStepTenths[k]);
  eng::Screen::SetResolution(width, height, false);
  Keys::ScreenResolutionWidth.Set(width);
  Keys::ScreenResolutionHeight.Set(height);
  // The first step raises the counter before writing it; later ones write the step number first. So a
  // later gameplay start resumes at 1, 1, 2 or 3 after one to four steps.
  if (k == 0) {
    ++counter;
    Keys::ScreenResolutionCounter.Set(counter);
  } else {
    Keys::ScreenResolutionCounter.Set(k);
    ++counter;
  }
}

void QualitySettingsAdjuster::QualityChange() {
  if (Keys::GotOriginals.Has()) {
    ApplyFirstRunResolution();
    // The height entry stays behind but goes unread, because the readers here test for the width
    // entry first.
    Keys::ScreenResolutionWidth.Delete();
    Keys::ScreenResolutionCounter.Delete();
  }
  // Runs even without a stored first-run size, so stepping starts again from 90 %.
  counter = 0;
  timer = 0;
}

void QualitySettingsAdjuster::UseOptimalResolution() {
  if (Keys::ScreenResolutionWidth.Has())
    eng::Screen::SetResolution(Keys::ScreenResolutionWidth.Get(), Keys::ScreenResolutionHeight.Get(), false);
}

void QualitySettingsAdjuster::UseOriginalResolution() {
  if (Keys::GotOriginals.Has()) ApplyFirstRunResolution();
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(SceneType) { r.Enum<SceneType>("SceneType", {IO_ENUM_VALUES(SceneType, Mainmenu, Gameplay)}); }

IO_REGISTER(QualitySettingsAdjuster) {
  using Q = QualitySettingsAdjuster;
  r.Component<Q>("QualitySettingsAdjuster")
      IO_FIELDS(Q, thisSceneType, currentFrameRate, timerForFPS_Low, updateRate, accum, frames, timeleft,
                   counter, timer, screenWidth, screenHeight, RAM)
      IO_OPS(Q, QualityChange, UseOptimalResolution, UseOriginalResolution);
}
