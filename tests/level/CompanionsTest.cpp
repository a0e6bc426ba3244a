/*
 * Runs the companion components in a small simulated world: the pet that follows a character, the
 * driving controls marker, the level 26 switch, the direction arrow and the mesh-driven hiding.
 * Tests build their objects by hand, then advance the engine in fixed steps or call a component
 * directly, and read the resulting state. Objects whose components need fields filled in first are
 * created inactive and activated last. The pet tests share a rig that supplies the character, its
 * follow points and the animator parameters.
 */
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "level/Companions.h"
#include "platform/media/Animator.h"
#include "platform/media/NavMesh.h"
#include "platform/media/Renderer.h"
#include "tests/level/LevelWorld.h"

namespace {

// A free function, so that `PetRig` can use it as well as the fixture. Given a parent, the new
// object becomes its child.
eng::GameObject* MakeIn(testing_support::GameWorld& world, const std::string& name, bool active = true,
                        eng::GameObject* parent = nullptr) {
  eng::GameObject* o = world.Create(name, parent ? &parent->transform() : nullptr);
  if (!active) o->SetActive(false);
  return o;
}

class CompanionsTest : public ::testing::Test {
 protected:
  // `world` is a member, so it already exists when the types are registered here.
  CompanionsTest() { app::RegisterAllTypes(); }
  eng::GameObject* Make(const std::string& name, bool active = true) { return MakeIn(world, name, active); }
  testing_support::GameWorld world;
};

// A character with its four follow points (children 0..3, one metre around it) and a pet with a
// navigation agent and an animator that knows "run" and "idle".
struct PetRig {
  PetRig(testing_support::GameWorld& world, int maxIdle) {
    character = MakeIn(world, "Character");
    const eng::Vec3 spots[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    // Creation order matters: `selectSpawn` is compared with child indices later, so child i has
    // to be follow point i.
    for (int i = 0; i < 4; ++i) MakeIn(world, "Follow" + std::to_string(i), true, character)->transform().localPosition = spots[i];
    eng::GameObject* p = MakeIn(world, "Pet", false);
    p->transform().localPosition = {1, 0, 0};  // already at follow point 0
    agent = p->AddComponent<eng::NavMeshAgent>();
    animator = p->AddComponent<eng::Animator>();
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->parameters.push_back({"run", eng::AnimatorControllerParameterType::Bool});
    controller->parameters.push_back({"idle", eng::AnimatorControllerParameterType::Int});
    controller->states.emplace_back().name = "Idle";
    animator->SetRuntimeAnimatorController(controller);
    follower = p->AddComponent<pet>();
    follower->Player = {character};
    follower->MaxIdleAniations = maxIdle;
    follower->agent = agent;
    // Activation comes last, once the agent, the animator, the character list and the idle limit
    // are in place, so the pet never runs half configured.
    p->SetActive(true);
  }
  eng::GameObject* character;
  eng::NavMeshAgent* agent;
  eng::Animator* animator;
  pet* follower;
};

TEST_F(CompanionsTest, PetAlreadyAtItsSpotPicksOneIdleAnimationAtOnce) {
  PetRig rig(world, 4);
  world.engine.Step(1.0 / 30);
  EXPECT_EQ(pet::Petinstance.get(), rig.follower);
  EXPECT_FALSE(rig.follower->idleAnimselectionFlag);
  EXPECT_FALSE(rig.animator->GetBool("run"));
  int idle = rig.animator->GetInteger("idle");
  // The limit itself is excluded: with `MaxIdleAniations` at 4 the values run from 1 to 3.
  EXPECT_TRUE(idle >= 1 && idle <= 3) << idle;
  // Standing still picks nothing more.
  rig.animator->SetInteger("idle", 0);
  world.engine.RunFor(1.0);
  EXPECT_EQ(rig.animator->GetInteger("idle"), 0);
}

// With a limit of 2 the range from 1 to 1 leaves a single choice. Twenty rounds with fresh rigs
// make a stray value likely to be noticed.
TEST_F(CompanionsTest, WithTwoIdleAnimationsTheIdleValueIsAlwaysOne) {
  for (int run = 0; run < 20; ++run) {
    PetRig rig(world, 2);
    world.engine.Step(1.0 / 30);
    EXPECT_EQ(rig.animator->GetInteger("idle"), 1);
    eng::Destroy(rig.character);
    eng::Destroy(rig.follower->gameObject());
    // A step of zero seconds lets the engine run between the removals and the next rig without
    // moving the clock on.
    world.engine.Step(0);
  }
}

TEST_F(CompanionsTest, PetRunsToANewSpotWhenTheCharacterMovesAndIdlesOnArrival) {
  PetRig rig(world, 5);
  world.engine.Step(1.0 / 30);
  ASSERT_FALSE(rig.follower->idleAnimselectionFlag);
  // The follow points are children of the character and move with it, so the pet at x = 1 is
  // suddenly about 20 metres from all of them.
  rig.character->transform().localPosition = {20, 0, 0};
  world.engine.Step(1.0 / 30);
  EXPECT_TRUE(rig.animator->GetBool("run"));
  EXPECT_TRUE(rig.follower->idleAnimselectionFlag);
  int spot = rig.follower->selectSpawn;
  EXPECT_TRUE(spot >= 0 && spot <= 3) << spot;
  world.engine.Step(1.0 / 30);
  // The goal is read after the move: for spot 0 it is (21, 0, 0).
  eng::Vec3 goal = rig.character->transform().GetChild(spot)->position();
  EXPECT_EQ(rig.agent->destination(), goal);
  // The tolerance of half a metre leaves room for the pet's own movement within the step.
  EXPECT_NEAR(rig.follower->dis, eng::Vec3::Distance(rig.follower->transform().position(), goal), 0.5f);

  // The flag turns false once an idle animation has been picked, which marks the arrival. The
  // limit is 30 simulated seconds.
  EXPECT_TRUE(world.engine.RunUntil([&] { return !rig.follower->idleAnimselectionFlag; }, 30));
  EXPECT_FALSE(rig.animator->GetBool("run"));
  EXPECT_EQ(rig.follower->selectSpawn, spot);
  EXPECT_LE(rig.follower->dis, 0.2f);
}

TEST_F(CompanionsTest, PetWithoutItsCharacterStaysAndLogsOnce) {
  PetRig rig(world, 4);
  // The rig's list holds one character, at index 0, so index 3 has no entry. One second covers
  // many frames, yet the message may appear once only, and the flag stays true because no idle
  // animation is picked.
  rig.follower->selectedPlayer = 3;
  world.engine.RunFor(1.0);
  EXPECT_EQ(world.log().Count("pet: character 3 has no entry"), 1u);
  EXPECT_TRUE(rig.follower->idleAnimselectionFlag);
}

TEST_F(CompanionsTest, CarsUiIsSetByTheFirstEnablingAndStaysSet) {
  eng::GameObject* first = Make("DriveControls", false);
  auto* marker = first->AddComponent<carsUI>();
  eng::GameObject* second = Make("OtherControls", false);
  second->AddComponent<carsUI>();
  // `Car` is still false because the object has never been active. Enabling sets it, and disabling
  // does not clear it. The second marker does not take over `Instance`.
  EXPECT_FALSE(marker->Car);
  first->SetActive(true);
  second->SetActive(true);
  EXPECT_EQ(carsUI::Instance.get(), marker);
  EXPECT_TRUE(marker->Car);
  first->SetActive(false);
  EXPECT_TRUE(marker->Car);
  first->SetActive(true);
  EXPECT_TRUE(marker->Car);
}

TEST_F(CompanionsTest, Level26SwitchesFromWalkingToDriving) {
  auto* switcher = Make("Switch")->AddComponent<level26>();
  // A second switch must not replace the first as `Instance`.
  Make("Another")->AddComponent<level26>();
  EXPECT_EQ(level26::Instance.get(), switcher);
  switcher->MobileUI = Make("MobileUI");
  switcher->TpCamera = Make("TpCamera");
  switcher->DriveUI = Make("DriveUI", false);
  switcher->DriveCamera = Make("DriveCamera", false);
  // All four objects start in the state opposite to the one expected below, so each check proves a
  // real change.
  switcher->Level26call();
  EXPECT_FALSE(switcher->MobileUI->activeSelf());
  EXPECT_FALSE(switcher->TpCamera->activeSelf());
  EXPECT_TRUE(switcher->DriveUI->activeSelf());
  EXPECT_TRUE(switcher->DriveCamera->activeSelf());
}

TEST_F(CompanionsTest, ArrowPointsAtItsTargetAndIdlesWithout) {
  auto* arrow = Make("Arrow")->AddComponent<destinationDirection>();
  world.engine.Step(1.0 / 30);
  // Without a target the arrow keeps its initial rotation.
  EXPECT_EQ(arrow->transform().rotation(), eng::Quat::identity());
  arrow->target = Make("Destination");
  arrow->target->transform().localPosition = {10, 0, 0};
  world.engine.Step(1.0 / 30);
  // The target lies 10 metres along x, so the forward direction should become (1, 0, 0).
  eng::Vec3 f = arrow->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
  EXPECT_NEAR(f.z, 0, 1e-4);
}

TEST_F(CompanionsTest, HideMeshesShowsItsObjectsOnlyWhileTheMeshIsSeen) {
  eng::GameObject* cam = Make("Camera");
  cam->AddComponent<eng::Camera>();
  eng::GameObject* o = Make("Shop", false);
  o->transform().localPosition = {0, 0, 10};
  o->AddComponent<eng::MeshRenderer>();
  auto* hide = o->AddComponent<HideMeshes>();
  // One object starts shown and one hidden, so the first check below proves that hidden objects
  // are switched on.
  hide->objectToDisable = {Make("Sign"), Make("Lamp", false)};
  o->SetActive(true);
  // Called directly rather than through an engine step, so each check follows exactly one update.
  // The camera sits at the origin looking along +z, which puts the mesh at z = 10 in view.
  hide->UpdateAfter();
  EXPECT_TRUE(hide->objectToDisable[0]->activeSelf());
  EXPECT_TRUE(hide->objectToDisable[1]->activeSelf());
  o->transform().localPosition = {0, 0, -10};  // behind the camera
  hide->UpdateAfter();
  EXPECT_FALSE(hide->objectToDisable[0]->activeSelf());
  EXPECT_FALSE(hide->objectToDisable[1]->activeSelf());
}

}  // namespace
