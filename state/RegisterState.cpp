#include "state/RegisterState.h"

#include "platform/io/Registry.h"
#include "state/QualitySettingsAdjuster.h"
#include "state/SceneLoader.h"
#include "state/Splash.h"

void RegisterStateTypes(io::Registry& r) {
  r.Component<Splash>("Splash").Op("StartSplash", &Splash::StartSplash);
  r.Component<InternetChek>("InternetChek").Field("Panel", &InternetChek::Panel);
  r.Component<SceneLoader>("SceneLoader")
      .Field("sceneName", &SceneLoader::sceneName)
      .Field("isLoaded", &SceneLoader::isLoaded)
      .Op("LoadScene", &SceneLoader::LoadScene)
      .Op("UnLoadScene", &SceneLoader::UnLoadScene);
  r.Component<LoadHospitalLtwenty>("LoadHospitalLtwenty")
      .Field("house", &LoadHospitalLtwenty::house)
      .Field("hospital", &LoadHospitalLtwenty::hospital);
  r.Enum<SceneType>("SceneType", {{"Mainmenu", 0}, {"Gameplay", 1}});
  using Q = QualitySettingsAdjuster;
  r.Component<Q>("QualitySettingsAdjuster")
      .Field("thisSceneType", &Q::thisSceneType)
      .Field("currentFrameRate", &Q::currentFrameRate)
      .Field("timerForFPS_Low", &Q::timerForFPS_Low)
      .Field("updateRate", &Q::updateRate)
      .Field("accum", &Q::accum)
      .Field("frames", &Q::frames)
      .Field("timeleft", &Q::timeleft)
      .Field("counter", &Q::counter)
      .Field("timer", &Q::timer)
      .Field("screenWidth", &Q::screenWidth)
      .Field("screenHeight", &Q::screenHeight)
      .Field("RAM", &Q::RAM)
      .Op("QualityChange", &Q::QualityChange)
      .Op("UseOptimalResolution", &Q::UseOptimalResolution)
      .Op("UseOriginalResolution", &Q::UseOriginalResolution);
}
