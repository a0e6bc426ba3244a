#pragma once
// The long-lived service object of scene 0 as the later scenes reach it: the advertising manager and the
// analytics on one object, named as in the shipped scene and kept across scene loads.
#include "platform/engine/Engine.h"

class AdsManager;
class LabAnalytics;

namespace testing_support {

struct SceneServices {
  eng::GameObject* object = nullptr;
  AdsManager* ads = nullptr;
  LabAnalytics* analytics = nullptr;
};

// Creates the object in the active scene; inside an AwakeBatch it wakes with the rest of the batch.
SceneServices AddSceneServices(eng::Engine& engine);

}  // namespace testing_support
