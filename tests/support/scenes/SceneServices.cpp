/*
 * Creates the "AdsManager" object with both service components and marks it to survive scene
 * loads; the returned pointers are borrowed from the engine.
 */
#include "tests/support/scenes/SceneServices.h"

#include "ads/AdsManager.h"
#include "services/LabAnalytics.h"

namespace testing_support {

SceneServices AddSceneServices(eng::Engine& engine) {
  SceneServices s;
  s.object = engine.CreateGameObject("AdsManager");
  s.ads = s.object->AddComponent<AdsManager>();
  s.analytics = s.object->AddComponent<LabAnalytics>();
  engine.DontDestroyOnLoad(s.object);
  return s;
}

}  // namespace testing_support
