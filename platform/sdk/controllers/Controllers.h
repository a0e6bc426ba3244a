#pragma once
// Simulated third-person character controller with its camera of named states, and a car controller with
// its own driving UI and camera. Both move from the world-side ControllerInput in scaled game time, so
// they stand still while the game is paused.
//
// A character or car whose Rigidbody is kinematic is frozen: the level code freezes the player that way.
// Without a Rigidbody the transform is moved directly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Object.h"
#include "platform/io/Registry.h"

namespace sdk::controllers {

// Walks the character toward a point or along a direction at `moveSpeed`, facing where it goes. The
// character moves in 3-D straight lines (there is no ground to follow), so a point on a ramp or a
// stair landing is reached as well.
class ThirdPersonController : public eng::Component {
 public:
  float moveSpeed = 4;        // metres per second
  float stopDistance = 0.2f;  // a target closer than this counts as reached
  // The on-foot controls; while set and not on screen the character takes no input.
  eng::Ref<eng::GameObject> controlsUI;

  bool isMoving() const { return moving_; }
  // The current target command is reached.
  bool arrived() const { return arrived_; }

  void Update() override;

 private:
  bool moving_ = false;
  bool arrived_ = false;
};

// One named placement of the third-person camera behind its target.
struct CameraState {
  std::string Name;
  float defaultDistance = 2.5f;  // behind the target
  float height = 1.5f;           // above the target's origin
  float right = 0;               // to the target's right
};

// A list of camera states, kept as an asset so levels can share one.
class CameraStateListData : public io::Asset {
 public:
  std::vector<CameraState> tpCameraStates;
  const CameraState* Find(const std::string& name) const;
};

// Follows `target` from behind, placed by the current state.
class ThirdPersonCamera : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  std::shared_ptr<CameraStateListData> CameraStateList;
  std::string currentStateName = "Default";

  // Switches to the state `name` of CameraStateList; an unknown name logs a warning and keeps the
  // current state.
  void ChangeState(const std::string& name);
  // The state in use; empty before any state was found.
  const std::optional<CameraState>& currentState() const { return current_; }

  void Start() override;
  void LateUpdate() override;

 private:
  std::optional<CameraState> current_;
  // What the last placement was made from, and the local placement it gave (floats only: compared bit
  // for bit).
  struct Followed {
    eng::Vec3 targetPosition;
    eng::Quat targetRotation;
    eng::Transform::World parent;
    float defaultDistance, height, right;
    eng::Vec3 placedAt;
    eng::Quat placedRotation;
  };
  static_assert(sizeof(Followed) == 27 * sizeof(float), "compared bit for bit: no padding");
  std::optional<Followed> followed_;
  const eng::Transform* followedParent_ = nullptr;
};

// Drives on the ground plane: by throttle and steer, or toward a point at up to `maxSpeed`, slowing for
// sharp turns and braking to stop near the point.
class CarController : public eng::Component {
 public:
  float maxSpeed = 12;      // metres per second
  float acceleration = 8;   // metres per second², also used to brake
  float turnRate = 90;      // degrees per second at full steer
  float stopDistance = 1.5f;
  // The driving controls; while set and not on screen the car takes no input and brakes.
  eng::Ref<eng::GameObject> carUI;
  eng::Ref<eng::GameObject> carCamera;

  float speed() const { return speed_; }
  bool arrived() const { return arrived_; }

  void Update() override;

 private:
  float speed_ = 0;
  bool arrived_ = false;
};

// The driving camera: follows its car from behind and above.
class CarCamera : public eng::Component {
 public:
  eng::Ref<eng::GameObject> car;
  float distance = 6;
  float height = 2.5f;

  void LateUpdate() override;
};

void RegisterControllersTypes(io::Registry& r);

}  // namespace sdk::controllers
