/*
 * Steers the player and the car through the shared ControllerInput, lets simulated time pass, and
 * measures where they end up. Commands persist until replaced or stopped, so one call followed by
 * Run is enough to keep something moving. Each fixture attaches a controls object to its
 * controller, because hiding those controls is one of the ways to halt it. The camera tests
 * instead change a state or a transform and compare the camera's place after the next frame.
 */
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/sdk/controllers/ControllerInput.h"
#include "platform/sdk/controllers/Controllers.h"
#include "tests/sdk/SdkTest.h"

using eng::Vec3;
using sdk::controllers::CameraStateListData;
using sdk::controllers::CarController;
using sdk::controllers::ControllerInput;
using sdk::controllers::ThirdPersonCamera;
using sdk::controllers::ThirdPersonController;

namespace {

class ControllersTest : public sdk_test::SdkTest {
 protected:
  ControllersTest() {
    player = world.Create("Player")->AddComponent<ThirdPersonController>();
    controls = world.Create("MobileUI");
    player->controlsUI = controls;
  }
  Vec3 PlayerAt() { return player->transform().position(); }
  ControllerInput& input = ControllerInput::Get();
  ThirdPersonController* player = nullptr;
  eng::GameObject* controls = nullptr;
};

TEST_F(ControllersTest, PlayerWalksTowardAPointAtItsSpeedAndStopsThere) {
  input.MovePlayerToward({0, 0, 10});
  world.Run(1.0);
  // The test sets no speed, so 4 units in one second is the default walking speed; the tolerance
  // allows for the frames at either end.
  EXPECT_NEAR(PlayerAt().z, 4.0f, 0.2f);
  EXPECT_TRUE(player->isMoving());
  EXPECT_GT(player->transform().forward().z, 0.99f);
  // About 6 units remain, or 1.5 seconds at 4 units per second, so the limit of 5 seconds leaves
  // ample room.
  ASSERT_TRUE(world.RunUntil([&] { return player->arrived(); }, 5));
  // The extra second shows that arrival lasts and the player neither walks on nor reports that it
  // is moving.
  world.Run(1.0);
  EXPECT_LE(Vec3::Distance(PlayerAt(), {0, 0, 10}), player->stopDistance);
  EXPECT_FALSE(player->isMoving());
}

TEST_F(ControllersTest, PlayerFollowsAJoystickDirectionScaledByItsLength) {
  input.MovePlayer({-0.5f, 0, 0});
  world.Run(1.0);
  // The direction has length 0.5, which halves the speed: 4 * 0.5 * 1 second gives 2 units along
  // -x.
  EXPECT_NEAR(PlayerAt().x, -2.0f, 0.1f);
  EXPECT_LT(player->transform().forward().x, -0.99f);
  input.Stop();
  world.Run(1.0);
  EXPECT_NEAR(PlayerAt().x, -2.0f, 0.1f);
}

TEST_F(ControllersTest, PlayerStandsStillWhenPausedFrozenHiddenOrDisabled) {
  struct Case {
    const char* name;
    std::function<void()> block, unblock;
  };
  // The fixture's player has no body, so one is added for the kinematic case to switch.
  eng::Rigidbody* body = player->gameObject()->AddComponent<eng::Rigidbody>();
  std::vector<Case> cases = {
      {"paused", [] { eng::Time::SetTimeScale(0); }, [] { eng::Time::SetTimeScale(1); }},
      {"kinematic body", [&] { body->isKinematic = true; }, [&] { body->isKinematic = false; }},
      {"controls inactive", [&] { controls->SetActive(false); }, [&] { controls->SetActive(true); }},
      {"controls scaled to 0", [&] { controls->transform().localScale = {0, 0, 0}; },
       [&] { controls->transform().localScale = {1, 1, 1}; }},
      {"controller disabled", [&] { player->SetEnabled(false); }, [&] { player->SetEnabled(true); }},
  };
  // Given once for all the cases, so the command has to survive each block. The target is far
  // enough not to be reached: five cases with half a second of walking each cover only about 10 of
  // the 100 units.
  input.MovePlayerToward({0, 0, 100});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.block();
    Vec3 before = PlayerAt();
    world.Run(0.5);
    // Compared exactly, since a blocked player must not drift at all.
    EXPECT_EQ(PlayerAt(), before);
    c.unblock();
    world.Run(0.5);
    // Half a second at 4 units per second is 2 units, and asking for more than 1.5 leaves a margin
    // for the frame in which walking resumes.
    EXPECT_GT(PlayerAt().z, before.z + 1.5f);
  }
}

// Serves both TEST_P and TEST_F tests; GetParam may be called only in the TEST_P ones, which have
// a parameter.
class CarTest : public ControllersTest, public ::testing::WithParamInterface<Vec3> {
 protected:
  CarTest() {
    carObject = world.Create("Car");
    car = carObject->AddComponent<CarController>();
    carObject->AddComponent<eng::Rigidbody>();
    driveUI = world.Create("DriveUI");
    car->carUI = driveUI;
  }
  eng::GameObject* carObject = nullptr;
  CarController* car = nullptr;
  eng::GameObject* driveUI = nullptr;
};

TEST_P(CarTest, DrivesToAPointWhereverItLiesAndComesToRest) {
  Vec3 target = GetParam();
  input.DriveCarToward(target);
  // Arriving is not enough, as the car may still be rolling; waiting for the speed to fall as well
  // means the position below is a resting one.
  ASSERT_TRUE(world.RunUntil([&] { return car->arrived() && car->speed() < 0.01f; }, 60))
      << "car at " << carObject->transform().position().x << ", " << carObject->transform().position().z;
  Vec3 at = carObject->transform().position();
  // Height is left out of the distance because a target may lie above the ground: for {-60, 5, 25}
  // the car should stop near x -60, z 25 with y still 0. The extra 0.5 allows for rolling a little
  // after arrival.
  EXPECT_LE(Vec3::Distance({at.x, 0, at.z}, {target.x, 0, target.z}), car->stopDistance + 0.5f);
  EXPECT_EQ(at.y, 0) << "the car stays on the ground";
  EXPECT_EQ(PlayerAt(), Vec3{}) << "car commands do not move the player";
}

// Covers targets straight ahead, behind, directly to the side, far off at another height, and
// barely more than one unit away, where there is little room to turn.
INSTANTIATE_TEST_SUITE_P(Targets, CarTest,
                         ::testing::Values(Vec3{0, 0, 40}, Vec3{0, 0, -30}, Vec3{3, 0, 0}, Vec3{-60, 5, 25},
                                           Vec3{0.5f, 0, 1}));

TEST_F(CarTest, ThrottleAndSteerDriveOnlyWhileTheDrivingControlsShow) {
  input.DriveCar(1, 0);
  world.Run(3.0);
  EXPECT_NEAR(car->speed(), car->maxSpeed, 0.01f);
  float z = carObject->transform().position().z;
  EXPECT_GT(z, 20);
  input.DriveCar(1, 1);
  world.Run(1.0);
  // The x of the forward vector is the sine of the heading, so more than 0.9 means a heading
  // between about 64 and 116 degrees.
  EXPECT_GT(carObject->transform().forward().x, 0.9f) << "full right steer for a second turns it about 90 degrees";

  // The throttle command is left in force, so the hidden controls alone must stop the car.
  driveUI->SetActive(false);
  world.Run(3.0);
  // The speed has to reach exactly 0, not just come near it, or the exact comparison of parked
  // positions below would fail.
  EXPECT_EQ(car->speed(), 0) << "without its controls the car brakes to a stop";
  Vec3 parked = carObject->transform().position();
  world.Run(1.0);
  EXPECT_EQ(carObject->transform().position(), parked);
}

TEST_F(ControllersTest, CameraSwitchesBetweenNamedStatesOfItsList) {
  auto states = std::make_shared<CameraStateListData>();
  io::Data doc;
  std::string error;
  ASSERT_TRUE(io::Data::Parse(R"({"tpCameraStates": [
      {"Name": "Default", "defaultDistance": 3, "height": 1.5},
      {"Name": "Strafing", "defaultDistance": 2, "height": 1.8, "right": 0.5}]})", doc, error));
  io::LoadContext ctx;
  ASSERT_TRUE(io::Registry::Global().ReadFields(*io::Registry::Global().Find("CameraStateList"), states.get(), doc, ctx))
      << ctx.errors[0];

  auto* cam = world.Create("Camera")->AddComponent<ThirdPersonCamera>();
  cam->target = player->gameObject();
  cam->CameraStateList = states;
  // The test chooses no state, so this frame also shows that the camera settles on "Default" by
  // itself.
  Frame();
  ASSERT_TRUE(cam->currentState());
  EXPECT_EQ(cam->currentState()->Name, "Default");
  // The player stands at the origin facing +z, so a distance of 3 behind it is z = -3.
  EXPECT_NEAR(cam->transform().position().z, -3, 1e-4);

  cam->ChangeState("Strafing");
  Frame();
  EXPECT_EQ(cam->currentStateName, "Strafing");
  EXPECT_NEAR(cam->transform().position().z, -2, 1e-4);
  EXPECT_NEAR(cam->transform().position().y, 1.8f, 1e-4);
  EXPECT_NEAR(cam->transform().position().x, 0.5f, 1e-4);

  // State names are case-sensitive. An unknown name is logged and the current state stays.
  cam->ChangeState("strafing");
  EXPECT_EQ(cam->currentStateName, "Strafing");
  EXPECT_TRUE(world.log().Contains("no camera state named 'strafing'"));

  // Replacing the list and switching picks the new list's state of that name.
  auto other = std::make_shared<CameraStateListData>();
  // The values are name, distance, height and sideways offset, in that order.
  other->tpCameraStates = {{"Strafing", 5, 2, 0}};
  cam->CameraStateList = other;
  // The name equals the current one, so the switch must not be skipped as already done; otherwise
  // the distance would stay 2 from the old list instead of 5.
  cam->ChangeState("Strafing");
  EXPECT_EQ(cam->currentState()->defaultDistance, 5);
}

// The camera stays put over frames where nothing it follows moved, and every input still counts: the
// target's place and turn, its own parent, its state, and its own transform moved by someone else.
TEST_F(ControllersTest, CameraKeepsItsPlaceOnlyWhileWhatItFollowsIsStill) {
  auto states = std::make_shared<CameraStateListData>();
  states->tpCameraStates = {{"Default", 3, 1.5f, 0}, {"Near", 1, 1.5f, 0}};
  auto* rig = world.Create("Rig");
  auto* cam = world.Create("Camera", &rig->transform())->AddComponent<ThirdPersonCamera>();
  cam->target = player->gameObject();
  cam->CameraStateList = states;
  eng::Transform& t = cam->transform();
  auto expectAt = [&](Vec3 p, const char* when) {
    EXPECT_NEAR(t.position().x, p.x, 1e-4) << when;
    EXPECT_NEAR(t.position().y, p.y, 1e-4) << when;
    EXPECT_NEAR(t.position().z, p.z, 1e-4) << when;
  };
  Frame();
  // The first frame places the camera and the second has nothing new to follow, so the place must
  // hold when no input changes.
  Frame();
  expectAt({0, 1.5f, -3}, "still target");
  // Only the camera's own transform changes here, so watching the target alone would leave it at
  // {9, 9, 9}.
  t.localPosition = {9, 9, 9};
  t.localRotation = eng::Quat::Euler({0, 90, 0});
  Frame();
  expectAt({0, 1.5f, -3}, "moved by someone else");
  EXPECT_NEAR(t.forward().z, 1, 1e-4);
  rig->transform().localPosition = {5, 0, 0};
  Frame();
  // The expected place is in world space: with the rig at x = 5 the camera's local x must become
  // -5 to keep world x at 0.
  expectAt({0, 1.5f, -3}, "parent moved");
  player->transform().localPosition = {0, 0, 2};
  Frame();
  // The target now stands at z = 2, and 2 - 3 gives -1.
  expectAt({0, 1.5f, -1}, "target moved");
  player->transform().localRotation = eng::Quat::Euler({0, 180, 0});
  Frame();
  // After a half turn the target faces -z, so behind it is +z: 2 + 3 gives 5.
  expectAt({0, 1.5f, 5}, "target turned");
  cam->ChangeState("Near");
  Frame();
  // "Near" has distance 1, so the camera closes in to 2 + 1 = 3 although the target has not moved.
  expectAt({0, 1.5f, 3}, "state changed");
}

TEST_F(ControllersTest, SceneFilesNameTheControllersAndTheirFields) {
  // "Hero" names "UI" and "Car" names "DriveCam" before those objects appear in the text, so
  // references have to resolve whatever the order of the objects.
  auto errors = world.LoadSceneText(R"({ "objects": [
    { "name": "Hero", "components": [ { "type": "ThirdPersonController", "moveSpeed": 2, "controlsUI": "UI" } ] },
    { "name": "UI" },
    { "name": "Car", "components": [ { "type": "CarController", "maxSpeed": 20, "acceleration": 5, "turnRate": 45,
        "stopDistance": 2, "carUI": "DriveUI", "carCamera": "DriveCam" } ] },
    { "name": "DriveUI" },
    { "name": "DriveCam", "components": [ { "type": "CarCamera", "car": "Car", "distance": 4, "height": 2 } ] },
    { "name": "TpCam", "components": [ { "type": "ThirdPersonCamera", "target": "Hero", "currentStateName": "Strafing" } ] } ] })");
  // The message after << is evaluated only when the check fails, so errors[0] is not read from an
  // empty list.
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* hero = engine.FindByPath("Hero")->GetComponent<ThirdPersonController>();
  EXPECT_EQ(hero->moveSpeed, 2);
  EXPECT_EQ(hero->controlsUI.get(), engine.FindByPath("UI"));
  auto* sceneCar = engine.FindByPath("Car")->GetComponent<CarController>();
  EXPECT_EQ(sceneCar->carCamera.get(), engine.FindByPath("DriveCam"));
  input.DriveCar(1, 0);
  world.Run(1.0);
  auto& cam = engine.FindByPath("DriveCam")->transform();
  // The car drives straight along +z, so the camera's distance of 4 shows directly as a difference
  // in z.
  EXPECT_NEAR(cam.position().z, sceneCar->transform().position().z - 4, 1e-3);
  EXPECT_NEAR(cam.position().y, 2, 1e-3);
}

}  // namespace
