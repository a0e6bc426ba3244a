#pragma once
// Tiny companions of a level that other level components reach: the switch from walking to driving of
// level 26, the marker that the driving controls were shown, the car's way-arrow, the pet that follows
// the player character, and the switch that shows objects while a mesh is on screen.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace eng {
class Animator;
class NavMeshAgent;
class Renderer;
}  // namespace eng

class level26 : public eng::Component {
 public:
  eng::Ref<eng::GameObject> MobileUI;
  eng::Ref<eng::GameObject> TpCamera;
  eng::Ref<eng::GameObject> DriveUI;
  eng::Ref<eng::GameObject> DriveCamera;
  static inline eng::EngineLocal<eng::Ref<level26>> Instance;

  void Awake() override;
  void Level26call();
};

class carsUI : public eng::Component {
 public:
  // True once the driving controls have been shown in this level run.
  bool Car = false;
  static inline eng::EngineLocal<eng::Ref<carsUI>> Instance;

  void Awake() override;
  void OnEnable() override;
};

class destinationDirection : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;

  void Update() override;
};

class pet : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> Player;
  int selectedPlayer = 0;
  int MaxIdleAniations = 0;
  int idleAnimselection = 0;
  bool idleAnimselectionFlag = true;
  eng::Ref<eng::Animator> anim;
  float dis = 0;
  eng::Ref<eng::NavMeshAgent> agent;
  int selectSpawn = 0;
  static inline eng::EngineLocal<eng::Ref<pet>> Petinstance;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  int reportedPlayer_ = -1;  // the bad character number last logged, so a frame loop logs it once
};

class playerPet : public eng::Component {};

class HideMeshes : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> objectToDisable;
  eng::Ref<eng::Renderer> meshRenderer;

  void Awake() override;
  void UpdateAfter();
};
