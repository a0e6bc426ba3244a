/*
 * Drives the small scene components of level/SceneHelpers.h through a running engine and checks
 * what they switch, run or destroy. A test builds its objects in a LevelRig, often inactive so
 * that fields are set before the component wakes, then activates them or moves bodies and steps
 * game time. Several delays are checked from both sides: one run stops just short of the expected
 * moment, the next goes just past it. Event lists report into the shared vector ran, which shows
 * both the order and the number of calls.
 */
#include <gtest/gtest.h>

#include "level/SceneHelpers.h"
#include "platform/engine/Physics.h"
#include "platform/media/Renderer.h"
#include "platform/media/Timeline.h"
#include "tests/level/LevelWorld.h"

namespace {

using leveltest::LevelRig;

class SceneHelpersTest : public ::testing::Test {
 protected:
  testing_support::GameWorld world;
  // Must stay below world: members are built in declaration order, and the rig keeps a reference
  // to the world.
  LevelRig rig{world};
  std::vector<std::string> ran;
  // The label is captured by value, so a temporary may be passed. The fixture is captured by
  // pointer, so the list may only be invoked while the fixture lives.
  void Record(io::EventList& list, std::string what) {
    list.AddListener([this, what] { ran.push_back(what); });
  }
};

TEST_F(SceneHelpersTest, EnableDisableEventTriggererRunsItsListsAfterTheDefaultSecond) {
  eng::GameObject* o = rig.Make("Trigger", false);
  auto* t = o->AddComponent<EnableDisableEventTriggerer>();
  Record(t->startEvent, "start");
  Record(t->enableEvent, "enable");
  Record(t->disableEvent, "disable");
  EXPECT_FLOAT_EQ(t->delayTime, 1.0f);
  o->SetActive(true);
  rig.Run(0.95);
  EXPECT_TRUE(ran.empty());
  rig.Run(0.1);
  // Both lists wait for the same second; the expected order is the enabling list first, then the
  // start list.
  EXPECT_EQ(ran, (std::vector<std::string>{"enable", "start"}));

  // Switching the component off (its object stays on) schedules the disabling list.
  t->SetEnabled(false);
  rig.Run(1.05);
  EXPECT_EQ(ran, (std::vector<std::string>{"enable", "start", "disable"}));
  // Deactivating the object is a disabling too: its reaction still comes after the delay.
  t->SetEnabled(true);
  // Lets the list of this second enabling run first, which gives the fourth entry. "start" does
  // not come again.
  rig.Run(1.05);
  o->SetActive(false);
  rig.Run(0.95);
  EXPECT_EQ(ran, (std::vector<std::string>{"enable", "start", "disable", "enable"}));
  rig.Run(0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"enable", "start", "disable", "enable", "disable"}));
  // Destroyed before the delay is over: nothing runs.
  o->SetActive(true);
  rig.Run(1.05);
  o->SetActive(false);
  eng::Destroy(o);
  rig.Run(2);
  // Five entries so far plus the "enable" of the last activation make six; a disabling list run
  // for the destroyed object would be the seventh.
  EXPECT_EQ(ran.size(), 6u);
}

TEST_F(SceneHelpersTest, CameraOffForTimelineShowsThenHidesThePlayerCamera) {
  eng::GameObject* cut = rig.Make("CutScene", false);
  auto* c = cut->AddComponent<CameraOffForTimneline>();
  cut->SetActive(true);
  // The test hands over no camera, so the component must have found the level controller's
  // playerCam itself by the time SetActive returns.
  EXPECT_EQ(c->cam.get(), rig.level->playerCam.get());
  EXPECT_TRUE(rig.level->playerCam->activeSelf());
  cut->SetActive(false);
  EXPECT_FALSE(rig.level->playerCam->activeSelf());
}

TEST_F(SceneHelpersTest, EventsRunsItsListAndSwitchesToDrivingASecondLater) {
  eng::GameObject* o = rig.Make("ToCar", false);
  auto* e = o->AddComponent<Events>();
  e->MoileUIBasic = rig.Make("MobileUI");
  e->PlayerCamera = rig.Make("PlayerCamera");
  e->CarUi = rig.Make("CarUi", false);
  e->CarCamera = rig.Make("CarCamera", false);
  Record(e->onEnable, "list");
  o->SetActive(true);
  // No frame has run yet: the list is invoked during the activation itself, and only the camera
  // and UI switch waits.
  EXPECT_EQ(ran.size(), 1u);
  rig.Run(0.9);
  EXPECT_FALSE(e->CarCamera->activeSelf());
  rig.Run(0.2);
  EXPECT_TRUE(e->CarCamera->activeSelf());
  EXPECT_TRUE(e->CarUi->activeSelf());
  EXPECT_FALSE(e->PlayerCamera->activeSelf());
  EXPECT_FALSE(e->MoileUIBasic->activeSelf());
}

// A body that walks into trigger volumes by moving its transform.
struct Body {
  // Starts at (50, 0, 50), away from the volume at the origin, so nothing is triggered until the
  // test moves the body.
  Body(LevelRig& rig, const char* tag) {
    o = rig.Make(std::string("Body") + tag);
    o->tag = tag;
    o->AddComponent<eng::Rigidbody>();
    o->AddComponent<eng::BoxCollider>();
    o->transform().localPosition = {50, 0, 50};
  }
  eng::GameObject* o;
};

// Stays where Make puts it; bodies enter by being moved to the origin.
eng::GameObject* Volume(LevelRig& rig, const char* name) {
  eng::GameObject* v = rig.Make(name);
  v->AddComponent<eng::BoxCollider>()->isTrigger = true;
  return v;
}

// Three components share one volume, so one entry shows which of them look at the tag:
// triggerevents must answer both bodies, the other two must ignore the untagged one.
TEST_F(SceneHelpersTest, TriggerHelpersReactToWhatEnters) {
  Body untagged(rig, "Untagged");
  Body player(rig, "Player");

  eng::GameObject* v = Volume(rig, "Volume");
  auto* activator = v->AddComponent<timelieContectActivator>();
  activator->activateThis = rig.Make("Content", false);
  activator->delay = 0.5f;
  auto* closer = v->AddComponent<CloseCarAssasoroes>();
  closer->carAssasories = rig.Make("CarAccessories");
  auto* events = v->AddComponent<triggerevents>();
  Record(events->ontriggerenter, "enter");
  Record(events->ontriggerexit, "exit");
  int stays = 0;
  events->ontriggerstay.AddListener([&] { ++stays; });

  untagged.o->transform().SetPosition({0, 0, 0});
  rig.Run(1.0);
  EXPECT_FALSE(activator->activateThis->activeSelf());
  EXPECT_TRUE(closer->carAssasories->activeSelf());
  EXPECT_EQ(ran, (std::vector<std::string>{"enter"}));
  // One second is 30 frames, so more than 10 calls prove that the stay event repeats without
  // fixing an exact count.
  EXPECT_GT(stays, 10);
  // The bodies swap places before the next step, which adds one exit and a second enter to the
  // list.
  untagged.o->transform().SetPosition({50, 0, 50});
  player.o->transform().SetPosition({0, 0, 0});
  rig.Run(0.1);
  EXPECT_FALSE(closer->carAssasories->activeSelf());
  // Only 0.1 s of the 0.5 s delay has passed; after the next run it is 0.6 s and the content must
  // be on.
  EXPECT_FALSE(activator->activateThis->activeSelf());
  rig.Run(0.5);
  EXPECT_TRUE(activator->activateThis->activeSelf());
  EXPECT_EQ(std::count(ran.begin(), ran.end(), "enter"), 2);
  EXPECT_EQ(std::count(ran.begin(), ran.end(), "exit"), 1);
}

TEST_F(SceneHelpersTest, TestScriptPlaysItsCutSceneOnceAndBringsThePlayerBack) {
  Body player(rig, "Player");
  eng::GameObject* v = Volume(rig, "CutSceneTrigger");
  v->AddComponent<eng::MeshRenderer>();
  auto* director = v->AddComponent<eng::PlayableDirector>();
  director->playableAsset = std::make_shared<eng::TimelineAsset>();
  director->playableAsset->duration = 10;
  auto* t = v->AddComponent<testScript>();
  // The hidden character is not the body that walks in, so hiding it does not take the entering
  // collider away.
  t->player = rig.Make("Character");
  rig.Start();
  player.o->transform().SetPosition({0, 0, 0});
  rig.Run(0.1);
  EXPECT_EQ(director->state(), eng::PlayState::Playing);
  EXPECT_FALSE(t->player->activeSelf());
  // With its collider off the volume cannot be entered again, which is what limits the cut-scene
  // to one showing.
  EXPECT_FALSE(v->GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_FALSE(v->GetComponent<eng::MeshRenderer>()->enabled());
  rig.Run(2.5);
  // About 2.6 s after the entry the 10 s timeline is far from over, so the return of the character
  // does not wait for its end.
  EXPECT_TRUE(t->player->activeSelf());
}

struct CameraSwitchCase {
  bool reverse;  // tpcamraonoff instead of thirdtpcamera
};

class CameraSwitchTest : public SceneHelpersTest, public ::testing::WithParamInterface<CameraSwitchCase> {};

// With reverse false the camera is on while the object is on; with reverse true activating the
// object switches the camera off and deactivating it brings the camera back.
TEST_P(CameraSwitchTest, FollowsOrMirrorsTheObjectsActivity) {
  eng::GameObject* o = rig.Make("Switch", false);
  eng::GameObject* cam = rig.Make("TpCamera");
  if (GetParam().reverse) o->AddComponent<tpcamraonoff>()->tpcamera = cam;
  else o->AddComponent<thirdtpcamera>()->tpcameras = cam;
  o->SetActive(true);
  EXPECT_EQ(cam->activeSelf(), !GetParam().reverse);
  o->SetActive(false);
  EXPECT_EQ(cam->activeSelf(), GetParam().reverse);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraSwitchTest, ::testing::Values(CameraSwitchCase{false}, CameraSwitchCase{true}));

TEST_F(SceneHelpersTest, SmallSwitchesAndTheSelfDestroyingEffect) {
  eng::GameObject* o = rig.Make("Helpers", false);
  o->AddComponent<actionbutton>()->Actionbutton = rig.Make("ActionButton");
  o->AddComponent<disableobjects>()->parcel = rig.Make("Parcel");
  o->AddComponent<openEnv>()->environment = rig.Make("Env", false);
  auto* ui = o->AddComponent<enableEvents>();
  ui->MobileUI = rig.Make("Mobile");
  ui->MobileUI->transform().localScale = eng::Vec3::zero();
  auto* setup = o->AddComponent<EnablerDisabler>();
  setup->PlayerUI = rig.Make("PlayerUI");
  setup->playerCam = rig.Make("Cam", false);
  setup->playercamFlag = true;
  setup->car = rig.Make("CarObject");
  o->SetActive(true);
  EXPECT_FALSE(o->GetComponent<actionbutton>()->Actionbutton->activeSelf());
  EXPECT_TRUE(o->GetComponent<openEnv>()->environment->activeSelf());
  rig.Start();
  // The UI is hidden by a zero scale, not by deactivation, so activeSelf would not show the
  // change.
  EXPECT_EQ(setup->PlayerUI->transform().localScale, eng::Vec3::zero());
  EXPECT_TRUE(setup->playerCam->activeSelf());
  EXPECT_FALSE(setup->car->activeSelf());
  rig.Run(1.1);
  EXPECT_EQ(ui->MobileUI->transform().localScale, eng::Vec3::one());
  o->SetActive(false);
  EXPECT_FALSE(o->GetComponent<disableobjects>()->parcel->activeSelf());

  eng::GameObject* puff = rig.Make("Puff");
  puff->AddComponent<destroyp>();
  // The Ref turns empty once the object is destroyed, so it can be tested afterwards; the raw
  // pointer puff could not.
  eng::Ref<eng::GameObject> ref(puff);
  rig.Run(1.9);
  EXPECT_TRUE(ref);
  rig.Run(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(SceneHelpersTest, ScaleTweenRunsOnEnablingOnlyWhenFlagged) {
  eng::GameObject* o = rig.Make("Badge", false);
  auto* t = o->AddComponent<SCScaleTween>();
  t->scalFlag = true;
  t->vScale = {2, 3};
  t->sDelay = 0.5f;
  t->stime = 1;
  o->SetActive(true);
  rig.Run(0.4);
  EXPECT_EQ(o->transform().localScale, eng::Vec3::one());
  rig.Run(1.3);
  // The 0.5 s delay plus the 1 s tween end at 1.5 s; this check is at 1.7 s. The z scale ends at
  // 0, not at 1.
  EXPECT_EQ(o->transform().localScale, (eng::Vec3{2, 3, 0}));
}

}  // namespace
