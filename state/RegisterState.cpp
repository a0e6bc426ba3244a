#include "state/RegisterState.h"

#include "platform/io/Registry.h"
#include "state/QualitySettingsAdjuster.h"
#include "state/SceneLoader.h"
#include "state/Splash.h"

void RegisterStateTypes(io::Registry& r) {
  r.Component<Splash>("Splash") IO_OPS(Splash, StartSplash);
  r.Component<InternetChek>("InternetChek") IO_FIELDS(InternetChek, Panel);
  r.Component<SceneLoader>("SceneLoader")
      IO_FIELDS(SceneLoader, sceneName, isLoaded)
      IO_OPS(SceneLoader, LoadScene, UnLoadScene);
  r.Component<LoadHospitalLtwenty>("LoadHospitalLtwenty")
      IO_FIELDS(LoadHospitalLtwenty, house, hospital);
  r.Enum<SceneType>("SceneType", {IO_ENUM_VALUES(SceneType, Mainmenu, Gameplay)});
  using Q = QualitySettingsAdjuster;
  r.Component<Q>("QualitySettingsAdjuster")
      IO_FIELDS(Q, thisSceneType, currentFrameRate, timerForFPS_Low, updateRate, accum, frames, timeleft,
                   counter, timer, screenWidth, screenHeight, RAM)
      IO_OPS(Q, QualityChange, UseOptimalResolution, UseOriginalResolution);
}
