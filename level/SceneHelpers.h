/*
 * Holds the references, flags and delays that scenes fill in, next to the engine callbacks that
 * act on them. A callback acts straight away or starts a routine on its own component, whose
 * object then has to stay active until the wait ends; EnableDisableEventTriggerer alone also
 * covers a wait after deactivation. The public members are repeated by name in the registration
 * blocks of SceneHelpers.cpp, so a rename has to be made in both.
 */
#pragma once
// Generic helpers that level scenes wire together: react to an object being enabled, disabled or
// entered, and switch objects, cameras and action lists in response. All delays are scaled game time.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/io/Registry.h"

namespace eng {
class Collider;
class Material;
class NavMeshAgent;
class PlayableDirector;
}  // namespace eng

// Sets the opening state of a scene once, in Start, by pairing each target with a flag. Changing a
// flag afterwards has no effect on its target.
class EnablerDisabler : public eng::Component {
 public:
  eng::Ref<eng::GameObject> mobileUIBasic;
  bool show = false;
  // Scaled seconds, read by ActivateGC alone; Start applies its flags without waiting.
  float delay = 0;
  bool PlayerFlag = false;
  eng::Ref<eng::GameObject> Player;
  bool playercamFlag = false;
  eng::Ref<eng::GameObject> playerCam;
  bool playerUIFlag = false;
  eng::Ref<eng::GameObject> PlayerUI;
  bool carFlag = false;
  eng::Ref<eng::GameObject> car;
  bool carcamFlag = false;
  eng::Ref<eng::GameObject> carCam;
  bool carUIFlag = false;
  eng::Ref<eng::GameObject> carUI;

  void Start() override;
  // Waits `delay`, then shows or hides `mobileUIBasic` by scale. Nothing starts it.
  eng::Routine ActivateGC();
};

// Hands the view from the player to the car each time it is enabled: onEnable runs first, the
// cameras and UI change a second later.
class Events : public eng::Component {
 public:
  eng::Ref<eng::GameObject> MoileUIBasic;
  eng::Ref<eng::GameObject> PlayerCamera;
  eng::Ref<eng::GameObject> CarUi;
  eng::Ref<eng::GameObject> CarCamera;
  io::EventList onEnable;

  void OnEnable() override;

 private:
  eng::Routine SwitchToDriving();
};

class EventsTrigger : public eng::Component {
 public:
  io::EventList Onenable;
  io::EventList Ondisable;
  io::EventList Ontrigger;

  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(eng::Collider& other) override;
};

// Runs its lists a set time after the matching callback. The disable list runs even when the whole
// object was deactivated, but not if the component is destroyed during the wait.
class EnableDisableEventTriggerer : public eng::Component {
 public:
  // Scaled seconds, shared by all three lists and read when the callback arrives.
  float delayTime = 1;
  io::EventList startEvent;
  io::EventList enableEvent;
  io::EventList disableEvent;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Keeps a reference to `list` across the wait, so pass only members of this component, never a
  // local.
  eng::Routine RunLater(io::EventList& list);
};

class onEnableDisable : public eng::Component {
 public:
  io::EventList onEnableoBject;
  io::EventList onDisableoBject;

  void OnEnable() override;
  void OnDisable() override;
};

class triggerevents : public eng::Component {
 public:
  io::EventList ontriggerenter;
  io::EventList ontriggerstay;
  io::EventList ontriggerexit;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};

class enableEvents : public eng::Component {
 public:
  io::EventList onenable;
  io::EventList ondisable;
  eng::Ref<eng::GameObject> MobileUI;
  eng::Ref<eng::GameObject> ScreenUI;

  void OnEnable() override;
};

class timelieContectActivator : public eng::Component {
 public:
  eng::Ref<eng::GameObject> activateThis;
  float delay = 0;

  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine ActivateLater();
};

// Keeps the player camera on while this component is enabled and turns it off when it is disabled.
class CameraOffForTimneline : public eng::Component {
 public:
  // Replaced in Awake by the level's playerCam if a LevelHandeler is registered.
  eng::Ref<eng::GameObject> cam;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

class thirdtpcamera : public eng::Component {
 public:
  eng::Ref<eng::GameObject> tpcameras;

  void OnEnable() override;
  void OnDisable() override;
};

class tpcamraonoff : public eng::Component {
 public:
  eng::Ref<eng::GameObject> tpcamera;

  void OnEnable() override;
  void OnDisable() override;
};

class openEnv : public eng::Component {
 public:
  eng::Ref<eng::GameObject> environment;

  void Awake() override;
};

class actionbutton : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Actionbutton;

  void OnEnable() override;
};

class disableobjects : public eng::Component {
 public:
  eng::Ref<eng::GameObject> parcel;

  void OnDisable() override;
};

class CloseCarAssasoroes : public eng::Component {
 public:
  eng::Ref<eng::GameObject> carAssasories;

  void OnTriggerEnter(eng::Collider& other) override;
};

class destroyp : public eng::Component {
 public:
  // Seconds from Start to the destruction of the object.
  float time = 2;

  void Start() override;

 private:
  eng::Routine DestroyLater();
};

class SCScaleTween : public eng::Component {
 public:
  // Gates the scale tween: when false, OnEnable does nothing.
  bool scalFlag = false;
  bool sloopFlag = false;
  // Target scale in x and y; z always goes to 0.
  eng::Vec2 vScale;
  float sDelay = 0;
  float stime = 0;
  bool moveX = false;
  float vMoveX = 0;
  float mXDelay = 0;
  float mXtime = 0;
  bool moveY = false;
  float vMoveY = 0;
  float mYDelay = 0;
  float mYtime = 0;
  bool rotateZ = false;
  float vRotateZ = 0;
  float rDelay = 0;
  float rtime = 0;

  void OnEnable() override;
};

class temp : public eng::Component {
 public:
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<eng::GameObject> paleyr;

  void Update() override;
};

// Plays a timeline when the player enters, hides the player for a fixed time and then brings it
// back. It disarms itself on the first entry.
class testScript : public eng::Component {
 public:
  // Filled in Start from the director on the same object, whatever was wired before.
  eng::Ref<eng::PlayableDirector> dir;
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> thirdcamera;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine ShowPlayerLater();
};

class MeshCombinerScript : public eng::Component {
 public:
  std::shared_ptr<eng::Material> objectMaterial;
};

class cameradrive : public eng::Component {
 public:
  eng::Ref<eng::GameObject> CameraDrive;
};

class onawake : public eng::Component {};
class onenables : public eng::Component {};

// A plain data holder of ten rows.
struct test2dArray {
  struct rowData {
    std::vector<int> column;
  };
  // Starts as ten rows with empty columns, so check a column's size before indexing into it. The
  // vector itself does not hold the count at ten.
  std::vector<rowData> row = std::vector<rowData>(10);
};
