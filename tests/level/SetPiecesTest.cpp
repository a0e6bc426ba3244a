/*
 * Plays the one-off scenes of the levels: coin pickup, the expecting character's look, the trumpet
 * and trampoline sequences, the daughter level's opening, fixed placements and the preview that
 * turns under a drag. Components are wired by hand to plain objects, called directly or through
 * physics, and then watched while the rig steps game time. Results are read from the stored score,
 * active flags, transforms, scales and the log. UI roots are usually hidden by scaling them to
 * zero, so those checks compare localScale and not activeSelf.
 */
#include <gtest/gtest.h>

#include "level/Companions.h"
#include "level/SetPieces.h"
#include "level/TaskHandeler.h"
#include "platform/engine/Physics.h"
#include "platform/media/Animator.h"
#include "platform/media/Audio.h"
#include "platform/media/Renderer.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"
#include "tests/level/LevelWorld.h"

namespace {

using leveltest::LevelRig;

class SetPiecesTest : public ::testing::Test {
 protected:
  testing_support::GameWorld world;
  LevelRig rig{world};
};

// A null parent gives a coin without a group. The collider has to be a trigger for bodies to
// collect the coin by entering it.
eng::GameObject* Coin(LevelRig& rig, eng::GameObject* parent, int value) {
  eng::GameObject* c = rig.Make("Coin", true, parent);
  c->AddComponent<eng::SphereCollider>()->isTrigger = true;
  c->AddComponent<coin>()->score = value;
  return c;
}

// Waits at (40, 0, 40), clear of the coins, until a test moves it onto one.
eng::GameObject* Walker(LevelRig& rig, const std::string& name) {
  eng::GameObject* w = rig.Make(name);
  w->AddComponent<eng::Rigidbody>();
  w->AddComponent<eng::BoxCollider>();
  w->transform().localPosition = {40, 0, 40};
  return w;
}

TEST_F(SetPiecesTest, ACoinIsCollectedExactlyOnce) {
  Keys::Score.Set(100);
  rig.Start();
  eng::GameObject* group = rig.Make("CoinGroup");
  group->AddComponent<eng::MeshRenderer>();
  group->AddComponent<HideMeshes>();
  eng::GameObject* inGroup = Coin(rig, group, 25);
  eng::GameObject* alone = Coin(rig, nullptr, 10);
  alone->transform().localPosition = {0, 0, 10};
  // These references turn empty on destruction, so the test can ask about the objects after they
  // are gone.
  eng::Ref<eng::GameObject> groupRef(group), aloneRef(alone), inGroupRef(inGroup);
  auto* collider = alone->GetComponent<eng::SphereCollider>();

  // Two bodies enter in the same step.
  eng::GameObject* a = Walker(rig, "A");
  eng::GameObject* b = Walker(rig, "B");
  a->transform().SetPosition({0, 0, 10});
  b->transform().SetPosition({0, 0, 10});
  rig.Run(0.05);
  // 100 plus one coin of 10 gives 110; if the second body were paid as well it would be 120.
  EXPECT_EQ(Keys::Score.Get(), 110);
  EXPECT_EQ(rig.scoreText->text, "110");
  EXPECT_FALSE(aloneRef);
  (void)collider;

  // The grouped coin lies at the origin, 10 units from the single one, so it is still there to
  // collect: 110 + 25 = 135.
  a->transform().SetPosition({0, 0, 0});
  rig.Run(0.05);
  EXPECT_EQ(Keys::Score.Get(), 135);
  EXPECT_FALSE(groupRef);  // the HideMeshes ancestor goes with the coin
  EXPECT_FALSE(inGroupRef);
}

TEST_F(SetPiecesTest, ACollectedCoinSwitchesItsColliderOffAtOnce) {
  rig.Start();
  eng::GameObject* c = Coin(rig, nullptr, 5);
  auto* pickup = c->GetComponent<coin>();
  eng::GameObject* w = Walker(rig, "W");
  // The handler is called by hand, with no frame before the second call. Destruction has only been
  // requested by then, so the coin object still exists and has to refuse the second pickup itself.
  pickup->OnTriggerEnter(*w->GetComponent<eng::BoxCollider>());
  EXPECT_FALSE(c->GetComponent<eng::SphereCollider>()->enabled());
  EXPECT_TRUE(c->destroyRequested());
  pickup->OnTriggerEnter(*w->GetComponent<eng::BoxCollider>());
  EXPECT_EQ(Keys::Score.Get(), 5);
}

// One level number with the look expected there: belly is the weight of blend shape 0,
// expectingWalk whether the animator runs the first controller of the list.
struct LookCase {
  int level;
  float belly;
  bool expectingWalk;
};

class ExpectingLookTest : public SetPiecesTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ExpectingLookTest, FromLevelTenTheCharacterIsAnExpectingMother) {
  Keys::CurrentLevel.Set(GetParam().level);
  // Kept inactive until mesh, shape names and controllers are in place, so the components wake
  // with complete data.
  eng::GameObject* body = rig.Make("Body", false);
  auto* mesh = body->AddComponent<eng::SkinnedMeshRenderer>();
  mesh->sharedMesh = std::make_shared<eng::Mesh>();
  mesh->sharedMesh->blendShapeNames = {"Belly", "Smile"};
  body->AddComponent<pregnantshape>();
  body->AddComponent<eng::Animator>();
  auto* walk = body->AddComponent<pregnantwalk>();
  // The position in the list carries the meaning: 0 is the expecting walk, 1 is set by
  // Level19Parcel, 2 by NormalWalk.
  for (int i = 0; i < 3; ++i) walk->controllers.push_back(std::make_shared<eng::AnimatorController>());
  body->SetActive(true);
  rig.Start();
  EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), GetParam().belly);
  auto* animator = body->GetComponent<eng::Animator>();
  // Compares two truth values: at level 9 the test passes only if the animator does not run
  // controller 0.
  EXPECT_EQ(animator->runtimeAnimatorController() == walk->controllers[0], GetParam().expectingWalk);

  walk->Level19Parcel();
  EXPECT_EQ(animator->runtimeAnimatorController(), walk->controllers[1]);
  // Does not switch at once: controller 1 must still run after 0.9 s and controller 2 must have
  // replaced it by 1.1 s.
  walk->NormalWalk();
  rig.Run(0.9);
  EXPECT_EQ(animator->runtimeAnimatorController(), walk->controllers[1]);
  rig.Run(0.2);
  EXPECT_EQ(animator->runtimeAnimatorController(), walk->controllers[2]);

  auto* shape = body->GetComponent<pregnantshape>();
  // Shapes are addressed by name; "Smile" is the second name of the mesh and so has index 1.
  shape->SetBlendShape("Smile", 40);
  EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(1), 40);
  shape->SetBlendShape("Frown", 40);
  EXPECT_TRUE(world.log().Contains("Blend shape not found: Frown"));
  // Takes name and weight in one string, split at the equals sign: "Belly" becomes index 0, "12.5"
  // its weight.
  shape->SetBlendShapeSetting("Belly=12.5");
  EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 12.5f);
}

// Levels 9 and 10 stand on either side of the limit; 14 shows that the look stays beyond it.
INSTANTIATE_TEST_SUITE_P(Cases, ExpectingLookTest,
                         ::testing::Values(LookCase{9, 0, false}, LookCase{10, 100, true}, LookCase{14, 100, true}));

// The trumpet set-piece of a level root with three tasks.
class TrumpetTest : public SetPiecesTest {
 protected:
  TrumpetTest() {
    // Set before the rig's first frame so that the controller starts with the same level root that
    // gets the task list below.
    Keys::CurrentLevel.Set(2);
    eng::GameObject* root = rig.roots[2];
    tasks = root->AddComponent<TaskHandeler>();
    // Entry 0 stays empty because tasks are numbered from 1, which lets a task number serve
    // directly as the index.
    tasks->TaskAssets.emplace_back();
    for (int i = 1; i <= 3; ++i) {
      eng::GameObject* t = rig.Make("Task" + std::to_string(i), false, root);
      rig.Make("Path", false, t);
      tasks->TaskAssets.push_back(t);
    }
    eng::GameObject* character = rig.Make("Character");
    auto* animator = character->AddComponent<eng::Animator>();
    auto controller = std::make_shared<eng::AnimatorController>();
    // These names are what the tests later read back through currentStateName.
    for (const char* s : {"Idle", "PickTrumpet", "Trumpetplay"}) controller->states.emplace_back().name = s;
    animator->SetRuntimeAnimatorController(controller);
    eng::GameObject* o = rig.Make("TrumpetPlay", true, root);
    trumpet = o->AddComponent<trumptplay>();
    trumpet->Player = character;
    trumpet->clip = rig.Make("TrumpetSound")->AddComponent<eng::AudioSource>();
    trumpet->clip->clip = std::make_shared<eng::AudioClip>();
    // Without this the source could start by itself and playCount would no longer count only the
    // calls of play.
    trumpet->clip->playOnAwake = false;
    trumpet->Trumpet = rig.Make("TrumpetOnTable");
    trumpet->Trumpet1 = rig.Make("TrumpetInHand", false);
    trumpet->cts = rig.Make("CutScene", false);
    trumpet->CurrentLevelGO = root;
    trumpet->tasktrigger = rig.Make("PlayZone");
    trumpet->Playbutton = rig.Make("PlayButton");
    trumpet->timelineDelay = 4;
    trumpet->mobileui = rig.level->GamePlayUI;
    trumpet->screenui = rig.level->ScreenUI;
    rig.Start();
    rig.Run(0.1);
  }
  TaskHandeler* tasks = nullptr;
  trumptplay* trumpet = nullptr;
};

TEST_F(TrumpetTest, PickPutsTheTrumpetInTheHandAfterTheAnimation) {
  EXPECT_EQ(trumptplay::instanceTrump.get(), trumpet);
  trumpet->pick();
  EXPECT_EQ(trumpet->animator->currentStateName(), "PickTrumpet");
  rig.Run(1.2);
  // 1.2 s after the pick the trumpet still lies on the table; by 1.4 s it must have changed to the
  // one in the hand.
  EXPECT_TRUE(trumpet->Trumpet->activeSelf());
  rig.Run(0.2);
  EXPECT_FALSE(trumpet->Trumpet->activeSelf());
  EXPECT_TRUE(trumpet->Trumpet1->activeSelf());
}

TEST_F(TrumpetTest, PlayStartsTheCutSceneAndTheNextTaskAfterThreeSeconds) {
  trumpet->play();
  EXPECT_EQ(trumpet->animator->currentStateName(), "Trumpetplay");
  EXPECT_EQ(trumpet->clip->playCount(), 1);
  EXPECT_EQ(trumpet->Playbutton->transform().localScale, eng::Vec3::zero());
  EXPECT_FALSE(trumpet->tasktrigger->activeSelf());
  // The effects above are immediate; cut-scene and task step are due between 2.9 s and 3.1 s after
  // the call.
  rig.Run(2.9);
  EXPECT_FALSE(trumpet->cts->activeSelf());
  EXPECT_EQ(tasks->taskNo, 1);
  rig.Run(0.2);
  EXPECT_TRUE(trumpet->cts->activeSelf());
  EXPECT_EQ(tasks->taskNo, 2);
  EXPECT_FALSE(trumpet->Playbutton->activeSelf());
  rig.Run(18.6);
  // Now 21.7 s after play. The button is inactive but its scale is still animated; the tolerance
  // of 0.2 allows for growth that has just begun. At 22.8 s the scale must be back at 1.
  EXPECT_NEAR(trumpet->Playbutton->transform().localScale.x, 0, 0.2);
  rig.Run(1.1);
  EXPECT_FLOAT_EQ(trumpet->Playbutton->transform().localScale.x, 1);
}

TEST_F(TrumpetTest, CutSceneSignalsHideAndRestoreTheControls) {
  trumpet->CtsActive();
  EXPECT_EQ(rig.level->GamePlayUI->transform().localScale, eng::Vec3::zero());
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::zero());
  trumpet->CtsinActive();
  // Hiding was immediate, showing is not: still zero after 0.15 s, full size by 0.25 s.
  rig.Run(0.15);
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::zero());
  rig.Run(0.1);
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::one());
}

TEST_F(TrumpetTest, SecondTuneWakesTheDaughter) {
  eng::GameObject* wake = rig.Make("Wake");
  auto* daughter = wake->AddComponent<onPickTrampoline>();
  daughter->DriveCamera = rig.Make("DriveCamera");
  daughter->CameraforDaughter = rig.Make("DaughterCam", false);
  daughter->_player = rig.Make("SleepingDaughter");
  // Gives the new component frames to start. The trumpet has no field pointing at it here, yet
  // play2 must reach it; instancePickTrampoline is the shared access the trampoline test checks
  // after an equally short run.
  rig.Run(0.05);
  trumpet->tasktrigger1 = rig.Make("PlayZone2");
  trumpet->Playbutton1 = rig.Make("PlayButton2");
  trumpet->Dest = rig.Make("Destination");
  trumpet->Particles = rig.Make("Notes", false);
  trumpet->cts1 = rig.Make("CutScene2", false);
  trumpet->timelineDelay1 = 1;
  // Taken before play2 because the destination is destroyed on the way, about half a second in.
  eng::Ref<eng::GameObject> dest(trumpet->Dest);
  trumpet->play2();
  EXPECT_TRUE(daughter->CameraforDaughter->activeSelf());
  EXPECT_FALSE(daughter->DriveCamera->activeSelf());
  rig.Run(0.55);
  EXPECT_FALSE(dest);
  EXPECT_TRUE(trumpet->Particles->activeSelf());
  // Now 3.05 s after the call: the notes are over, the second cut-scene is on and the task number
  // has moved from 1 to 2. One second later the daughter's camera and the sleeping figure must be
  // gone.
  rig.Run(2.5);
  EXPECT_FALSE(trumpet->Particles->activeSelf());
  EXPECT_TRUE(trumpet->cts1->activeSelf());
  EXPECT_EQ(tasks->taskNo, 2);
  rig.Run(1.0);
  EXPECT_FALSE(daughter->CameraforDaughter->activeSelf());
  EXPECT_FALSE(daughter->_player->activeSelf());
}

TEST_F(SetPiecesTest, PickingTheTrampolinePlacesThePlayerAndShowsItsCameraForTwoSeconds) {
  rig.Start();
  auto* pick = rig.Make("Trampoline")->AddComponent<onPickTrampoline>();
  eng::GameObject* spot = rig.Make("PickupSpot");
  spot->transform().localPosition = {4, 0, 9};
  spot->transform().SetEulerAngles({0, 90, 0});
  eng::GameObject* character = rig.Make("Character");
  pick->PickupPos = &spot->transform();
  pick->Player = &character->transform();
  pick->Camera = rig.Make("PickCamera", false);
  pick->DriveCamera = rig.Make("DriveCamera");
  pick->Sound = rig.Make("PickSound", false);
  pick->ScreenUI = rig.level->ScreenUI;
  pick->GamePlayUI = rig.level->GamePlayUI;
  rig.Run(0.05);
  EXPECT_EQ(onPickTrampoline::instancePickTrampoline.get(), pick);

  pick->pickTrampoline();
  rig.Run(0.05);
  // Nothing has moved at 0.05 s; placement, camera, sound and hidden UI are all expected at 0.15
  // s.
  EXPECT_FALSE(pick->Camera->activeSelf());
  EXPECT_NE(character->transform().position(), spot->transform().position());
  rig.Run(0.1);
  EXPECT_EQ(character->transform().position(), spot->transform().position());
  EXPECT_NEAR(eng::Quat::Angle(character->transform().rotation(), spot->transform().rotation()), 0, 0.1);
  EXPECT_TRUE(pick->Camera->activeSelf() && pick->Sound->activeSelf());
  EXPECT_FALSE(pick->DriveCamera->activeSelf());
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::zero());
  EXPECT_EQ(rig.level->GamePlayUI->transform().localScale, eng::Vec3::zero());
  rig.Run(2.0);
  // At 2.15 s the pick camera is still on, and by 2.45 s everything is switched back, which
  // brackets the two seconds that follow the short initial delay.
  EXPECT_TRUE(pick->Camera->activeSelf());
  rig.Run(0.3);
  EXPECT_FALSE(pick->Camera->activeSelf() || pick->Sound->activeSelf());
  EXPECT_TRUE(pick->DriveCamera->activeSelf());
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::one());
  EXPECT_EQ(rig.level->GamePlayUI->transform().localScale, eng::Vec3::one());
}

TEST_F(SetPiecesTest, DaughterLevelStartRunsItsUiStepTwiceOnFirstActivation) {
  rig.Start();
  eng::GameObject* o = rig.Make("DaughterStart", false);
  auto* d = o->AddComponent<daughterTask>();
  d->Player1 = rig.Make("Mother");
  d->Player2 = rig.Make("Daughter", false);
  d->LevelDesc = rig.Make("Desc", false);
  d->LevelDecPanel = rig.Make("DescPanel", false);
  d->LevelDec = rig.Make("DescText", false);
  d->ScreenUI = rig.level->ScreenUI;
  d->GameControllerActive = rig.level->GamePlayUI;
  // Shrunk on purpose, so that full size later can only come from the component's UI step.
  rig.level->ScreenUI->transform().localScale = eng::Vec3::zero();
  o->SetActive(true);
  EXPECT_FALSE(d->Player1->activeSelf());
  EXPECT_TRUE(d->Player2->activeSelf());
  EXPECT_TRUE(d->LevelDesc->activeSelf());
  rig.Run(0.2);
  EXPECT_TRUE(d->LevelDecPanel->activeSelf());
  EXPECT_EQ(rig.level->ScreenUI->transform().localScale, eng::Vec3::one());
  // One activation is expected to log the line twice. The count fixes this behaviour, so a change
  // that runs the step once fails here.
  EXPECT_EQ(world.log().Count("Daughter level"), 2u);
  rig.Run(5.0);
  EXPECT_FALSE(d->LevelDecPanel->activeSelf());
  EXPECT_FALSE(d->LevelDec->activeSelf());
}

TEST_F(SetPiecesTest, FixedPlacementsAndTheDressChange) {
  auto* place = rig.Make("Placements")->AddComponent<playerpositionandrotation>();
  eng::GameObject* target = rig.Make("Spot");
  target->transform().localPosition = {5, 0, 7};
  target->transform().SetEulerAngles({0, 180, 0});
  eng::GameObject* mover = rig.Make("Mover");
  eng::GameObject* cam = rig.Make("Cam");
  place->Level3_1 = &target->transform();
  place->Level1 = &target->transform();
  place->_Player = &mover->transform();
  place->_Camera = &cam->transform();
  place->level3task3Pos();
  // No frame has run: this placement is immediate, whereas the camera of setPosRot1 below follows
  // between 0.1 s and 0.3 s after the call.
  EXPECT_EQ(mover->transform().position(), target->transform().position());
  place->setPosRot1();
  rig.Run(0.1);
  EXPECT_NE(cam->transform().position(), target->transform().position());
  rig.Run(0.2);
  EXPECT_EQ(cam->transform().position(), target->transform().position());
  place->level4task2Pos();  // no target set: nothing moves

  auto* dress = rig.Make("DressChange")->AddComponent<Level10animator>();
  dress->delay = 1;
  // The test gives her no Animator, yet reads one from her afterwards, so ChangeController has to
  // supply it.
  dress->player = rig.Make("Mum");
  dress->dressSpawnpoint = rig.Make("Wardrobe");
  dress->dress = rig.Make("Dress");
  dress->controllerWithdress = std::make_shared<eng::AnimatorController>();
  dress->ChangeController();
  rig.Run(1.1);
  EXPECT_EQ(dress->player->GetComponent<eng::Animator>()->runtimeAnimatorController(), dress->controllerWithdress);
  // The dress is hung below the wardrobe object and both are switched off, once the delay of 1 s
  // is over.
  EXPECT_EQ(dress->dress->transform().parent(), &dress->dressSpawnpoint->transform());
  EXPECT_FALSE(dress->dress->activeSelf());
  EXPECT_FALSE(dress->dressSpawnpoint->activeSelf());
}

TEST_F(SetPiecesTest, DraggingThePreviewTurnsItAboutTheVerticalAxis) {
  eng::GameObject* model = rig.Make("Preview");
  model->transform().localPosition = {1, 2, 3};
  model->AddComponent<RotateChar>()->speed = 2;
  // ASSERT rather than EXPECT, because the checks below mean nothing if the drag did not reach the
  // object.
  ASSERT_TRUE(eng::DragObject(world.engine, "Preview", {15, 40}));
  EXPECT_EQ(model->transform().position(), (eng::Vec3{1, 2, 3}));
  // A drag of 15 to the side at speed 2 turns the model by -30 degrees; the 40 along the other
  // axis must have no effect.
  EXPECT_NEAR(eng::Quat::Angle(model->transform().rotation(), eng::Quat::Euler({0, -30, 0})), 0, 0.1);
}

}  // namespace
