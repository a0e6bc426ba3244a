#pragma once
// Picks a graphics quality tier from the device's memory, and in gameplay lowers the screen resolution
// step by step (to 90, 80, 70 and 60 % of the first-run resolution) while the frame rate stays low. The
// step reached survives restarts through the settings store.
#include "platform/engine/Component.h"

enum class SceneType { Mainmenu = 0, Gameplay = 1 };

class QualitySettingsAdjuster : public eng::Component {
 public:
  SceneType thisSceneType = SceneType::Mainmenu;
  float currentFrameRate = 0;
  float timerForFPS_Low = 0;  // seconds the rate must stay low before the next step
  float updateRate = 1.0f;    // measurements per second
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  int counter = 0;            // resolution step, 0 to 4
  float timer = 0;
  float screenWidth = 0;      // first-run resolution
  float screenHeight = 0;
  int RAM = 0;                // MB

  // Back to the first-run resolution; forgets the reduced one.
  void QualityChange();
  void UseOptimalResolution();
  void UseOriginalResolution();

  void Awake() override;
  void Start() override;
  void Update() override;

  // Below this measured rate a gameplay scene counts time towards the next step.
  static constexpr float kLowFrameRate = 20.0f;

 private:
  void ResolutionStep();
};
