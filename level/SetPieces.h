/*
 * Declares scene components that hold references to the objects they act on and offer public
 * methods beside engine callbacks such as Start, OnTriggerEnter and OnDrag. Where a set piece has
 * to pause between steps, the public method is a plain void one and the steps belong in private
 * methods returning eng::Routine, which can wait without blocking the frame. Scene objects are
 * held as eng::Ref and animator controllers by shared_ptr. trumptplay and onPickTrampoline also
 * declare a static slot for one instance of their type.
 */
#pragma once
// Scripted moments of particular levels: the trumpet, the daughter waking, the expecting-mother look and
// walk, the dress change, fixed placements between tasks, coin pickups and the wardrobe preview turn.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Ui.h"

namespace eng {
// Forward declarations are enough because this header names these types only in references,
// eng::Ref and shared_ptr. Code that calls their members has to include the full engine headers.
class Animator;
class AnimatorController;
class AudioSource;
class SkinnedMeshRenderer;
class Collider;
}  // namespace eng

class trumptplay : public eng::Component {
 public:
  // One slot for the whole type, not one per object. Being static inline, it is defined here and
  // needs no second definition in a .cpp file.
  static inline eng::EngineLocal<eng::Ref<trumptplay>> instanceTrump;
  eng::Ref<eng::AudioSource> clip;
  eng::Ref<eng::GameObject> Player;
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::GameObject> Trumpet;
  eng::Ref<eng::GameObject> Trumpet1;
  eng::Ref<eng::GameObject> cts;
  eng::Ref<eng::GameObject> cts1;
  eng::Ref<eng::GameObject> CurrentLevelGO;
  eng::Ref<eng::GameObject> tasktrigger;
  eng::Ref<eng::GameObject> tasktrigger1;
  eng::Ref<eng::GameObject> Dest;
  eng::Ref<eng::GameObject> Particles;
  eng::Ref<eng::GameObject> Playbutton;
  eng::Ref<eng::GameObject> Playbutton1;
  float timelineDelay = 0;
  float timelineDelay1 = 0;
  eng::Ref<eng::GameObject> mobileui;
  eng::Ref<eng::GameObject> screenui;

  void Start() override;
  void pick();
  void play();
  void play2();
  void CtsActive();
  void CtsinActive();

 private:
  void PlayTrumpet();
  void StartNextTask(float delay);
  eng::Routine PickSequence();
  eng::Routine PlaySequence();
  eng::Routine SecondSequence();
  eng::Routine CutSceneEnded();
};

class onPickTrampoline : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<onPickTrampoline>> instancePickTrampoline;
  eng::Ref<eng::GameObject> Camera;
  eng::Ref<eng::GameObject> DriveCamera;
  eng::Ref<eng::GameObject> Sound;
  eng::Ref<eng::GameObject> ScreenUI;
  eng::Ref<eng::GameObject> GamePlayUI;
  eng::Ref<eng::GameObject> CameraforDaughter;
  eng::Ref<eng::Transform> PickupPos;
  eng::Ref<eng::Transform> Player;
  eng::Ref<eng::GameObject> _player;

  void Start() override;
  void pickTrampoline();
  void AwakeDaughter();

 private:
  eng::Routine PickSequence();
  eng::Routine DaughterSequence();
};

class pregnantshape : public eng::Component {
 public:
  eng::Ref<eng::SkinnedMeshRenderer> mesh;

  void Start() override;
  void SetBlendShape(const std::string& blendShapeName, float value);
  // Scene form of SetBlendShape: "<blend shape name>=<weight>".
  void SetBlendShapeSetting(const std::string& setting);
};

class pregnantwalk : public eng::Component {
 public:
  eng::Ref<eng::Animator> animator;
  // 0 expecting-mother walk, 1 carrying a parcel, 2 normal walk.
  std::vector<std::shared_ptr<eng::AnimatorController>> controllers;

  void Start() override;
  void PregnantWalk();
  void Level19Parcel();
  void NormalWalk();

 private:
  void Use(int entry);
  eng::Routine NormalWalkLater();
};

class Level10animator : public eng::Component {
 public:
  float delay = 0;
  eng::Ref<eng::GameObject> player;
  std::shared_ptr<eng::AnimatorController> controllerWithdress;
  // These fields match the arguments of level::HandOverDress, in which a true spawnOnly leaves the
  // player's animator controller alone and just places the dress.
  bool spawnOnly = false;
  eng::Ref<eng::GameObject> dressSpawnpoint;
  eng::Ref<eng::GameObject> dress;

  void ChangeController();

 private:
  eng::Routine DressChange();
};

class playerpositionandrotation : public eng::Component {
 public:
  eng::Ref<eng::Transform> Level1;
  eng::Ref<eng::Transform> Level1_1;
  eng::Ref<eng::Transform> Level3;
  eng::Ref<eng::Transform> Level3_1;
  eng::Ref<eng::Transform> Level3_2;
  eng::Ref<eng::Transform> Level4_1;
  eng::Ref<eng::Transform> Level4_2;
  eng::Ref<eng::Transform> _Camera;
  eng::Ref<eng::Transform> _Player;

  void setPosRot1();
  void setplayerposinCts();
  void level3task2Pos();
  void level3task3Pos();
  void level3task4Pos();
  void level4task1Pos();
  void level4task2Pos();

 private:
  eng::Routine CameraLater();
};

class coin : public eng::Component {
 public:
  int score = 0;
  // Prefabs copied at the coin's place when it is collected.
  std::string explode;
  std::string scoreText;

  void OnTriggerEnter(eng::Collider& other) override;

 private:
  // Not static: each coin has its own flag, so collecting one leaves its neighbours untouched.
  bool collected_ = false;
};

// Drags arrive as events through IDragHandler, and the class declares no state for a drag in
// progress, just the speed.
class RotateChar : public eng::Component, public eng::IDragHandler {
 public:
  float speed = 1;

  void OnDrag(eng::PointerEventData& data) override;
};
