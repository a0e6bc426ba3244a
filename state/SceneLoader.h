#pragma once
// Sub-scenes streamed in and out of the gameplay scene as the player walks through trigger volumes.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace eng { class Collider; }

// Loads `sceneName` additively while the player is inside this object's trigger volume.
class SceneLoader : public eng::Component {
 public:
  std::string sceneName;
  // Set when a load starts (not when it ends), so a second entry during a load starts nothing.
  bool isLoaded = false;

  void LoadScene();
  void UnLoadScene();

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};

// Streams in the house and then the hospital when it starts.
class LoadHospitalLtwenty : public eng::Component {
 public:
  eng::Ref<eng::GameObject> house;
  eng::Ref<eng::GameObject> hospital;

  void Start() override;
};
