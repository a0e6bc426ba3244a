/*
 * Turns the standing player and car commands into movement each frame, and places two cameras
 * behind what they follow. Each controller's Update reads its command from ControllerInput, checks
 * that its controls are shown and its body is not kinematic, and moves through MoveTo. The cameras
 * do their placing in LateUpdate from the target's transform, and share no state with the
 * controllers. The blocks at the end register the types and their fields.
 */
#include "platform/sdk/controllers/Controllers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/sdk/controllers/ControllerInput.h"
#include "platform/ui/WorldInput.h"

namespace sdk::controllers {

namespace {

constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;

// Whether the person can reach the controls: unset controls always can.
bool ControlsShown(const eng::Ref<eng::GameObject>& controls) { return !controls || eng::IsShown(*controls); }

// Moves the object, through its body when it has one; a kinematic body is frozen.
void MoveTo(eng::Component& c, eng::Vec3 position, eng::Vec3 velocity) {
  if (auto* body = c.GetComponent<eng::Rigidbody>()) {
    body->velocity = velocity;
    body->MovePosition(position);
  } else {
    c.transform().SetPosition(position);
  }
}

bool Frozen(const eng::Component& c) {
  auto* body = c.GetComponent<eng::Rigidbody>();
  return body && body->isKinematic;
}

// Drops the vertical part so a character on a slope stays upright. A purely vertical step has no
// heading and leaves the rotation alone.
void FaceAlong(eng::Transform& t, eng::Vec3 direction) {
  direction.y = 0;
  if (direction.magnitude() > 1e-5f) t.SetRotation(eng::Quat::LookRotation(direction));
}

// Yaw 0 faces +z and 90 faces +x, matching the sine and cosine CarController::Update uses to
// rebuild its forward vector.
float YawOf(const eng::Transform& t) {
  eng::Vec3 f = t.forward();
  return std::atan2(f.x, f.z) / kDeg2Rad;
}

float WrapDegrees(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

// Never passes the goal: from 5 toward 6 with a step of 2 gives 6. maxStep must not be negative.
float Approach(float value, float goal, float maxStep) {
  if (value < goal) return std::min(value + maxStep, goal);
  return std::max(value - maxStep, goal);
}

}  // namespace

ControllerInput& ControllerInput::Get() { return eng::Engine::Current().EnsureService<ControllerInput>(); }

// ---- character ------------------------------------------------------------------------------------

void ThirdPersonController::Update() {
  // Both flags are cleared up front, so an early return reports standing still and not arrived.
  moving_ = false;
  const PlayerCommand& cmd = ControllerInput::Get().player();
  arrived_ = false;
  if (cmd.mode == MoveMode::None || !ControlsShown(controlsUI)) return;
  eng::Vec3 pos = transform().position();
  // Tested before the time and frozen checks, so a paused or frozen character already at its
  // target still reports arrival.
  if (cmd.mode == MoveMode::Target && eng::Vec3::Distance(pos, cmd.target) <= stopDistance) {
    arrived_ = true;
    return;
  }
  float dt = eng::Time::deltaTime();
  // A zero dt must stop here, because the velocity below divides by it.
  if (dt <= 0 || Frozen(*this)) return;
  eng::Vec3 next;
  if (cmd.mode == MoveMode::Target) {
    next = eng::Vec3::MoveTowards(pos, cmd.target, moveSpeed * dt);
  } else {
    // A direction of length 0.5 walks at half speed, and one of length 3 is capped at full speed.
    float strength = std::min(1.0f, cmd.direction.magnitude());
    next = pos + cmd.direction.normalized() * (moveSpeed * strength * dt);
  }
  eng::Vec3 step = next - pos;
  if (step.magnitude() < 1e-7f) return;
  MoveTo(*this, next, step / dt);
  FaceAlong(transform(), step);
  moving_ = true;
  // Checked again after the step, so arrival shows in the same frame.
  if (cmd.mode == MoveMode::Target && eng::Vec3::Distance(next, cmd.target) <= stopDistance) arrived_ = true;
}

// ---- third-person camera --------------------------------------------------------------------------

const CameraState* CameraStateListData::Find(const std::string& name) const {
  for (const CameraState& s : tpCameraStates)
    if (s.Name == name) return &s;
  return nullptr;
}

void ThirdPersonCamera::ChangeState(const std::string& name) {
  const CameraState* state = CameraStateList ? CameraStateList->Find(name) : nullptr;
  if (!state) {
    eng::Debug::LogWarning("ThirdPersonCamera '" + gameObject()->path() + "': no camera state named '" + name + "'");
    return;
  }
  // This is a copy, so later edits to the shared asset don't reach this camera until a state is
  // chosen again.
  current_ = *state;
  currentStateName = name;
}

void ThirdPersonCamera::Start() {
  if (!CameraStateList || CameraStateList->tpCameraStates.empty()) return;
  // An unknown starting name falls back to the first state, and the name is rewritten to match the
  // state in use.
  const CameraState* state = CameraStateList->Find(currentStateName);
  current_ = state ? *state : CameraStateList->tpCameraStates.front();
  currentStateName = current_->Name;
}

void ThirdPersonCamera::LateUpdate() {
  if (!target || !current_) return;
  // The placement follows from these alone; while they are what they were, it is what it was (the target
  // stands still most frames).
  eng::Transform& self = transform();
  const eng::Transform::World t = target->transform().world();
  const eng::Transform* parent = self.parent();
  // The camera's own local placement is part of the key, so if something else moves the camera it
  // is placed again.
  Followed now{t.position, t.rotation, parent ? parent->world() : eng::Transform::World{},
               current_->defaultDistance, current_->height, current_->right, self.localPosition, self.localRotation};
  // Bit for bit: a zero's sign or a NaN changes what the placement gives.
  if (followed_ && followedParent_ == parent && std::memcmp(&*followed_, &now, sizeof now) == 0) return;
  eng::Vec3 forward = t.rotation * eng::Vec3::forward();
  forward.y = 0;
  forward = forward.normalized();
  // Looking straight up or down leaves no horizontal heading, so world forward stands in.
  if (forward.magnitude() < 0.5f) forward = eng::Vec3::forward();
  eng::Vec3 right = eng::Vec3::Cross(eng::Vec3::up(), forward);
  // Camera and look-at point share the sideways offset, so the view stays parallel to the heading.
  // With distance 2.5, height 1.5 and right 0, a target at the origin facing +z puts the camera at
  // (0, 1.5, -2.5).
  eng::Vec3 pivot = t.position + eng::Vec3::up() * current_->height;
  self.SetPosition(pivot - forward * current_->defaultDistance + right * current_->right);
  self.LookAt(pivot + right * current_->right);
  // Read back after placing; the values from before the move would not match next frame.
  now.placedAt = self.localPosition;
  now.placedRotation = self.localRotation;
  followed_ = now;
  followedParent_ = parent;
}

// ---- car ------------------------------------------------------------------------------------------

void CarController::Update() {
  float dt = eng::Time::deltaTime();
  arrived_ = false;
  if (dt <= 0) return;
  if (Frozen(*this)) {
    speed_ = 0;
    return;
  }
  const CarCommand& cmd = ControllerInput::Get().car();
  // Without a usable command the desired speed stays 0, so the car brakes gradually instead of
  // halting.
  bool driven = cmd.mode != DriveMode::None && ControlsShown(carUI);
  float yaw = YawOf(transform());
  float desired = 0;
  eng::Vec3 pos = transform().position();
  if (driven && cmd.mode == DriveMode::Manual) {
    // Steering is scaled by last frame's signed speed: at 1 m/s it has half effect, and in reverse
    // the yaw turns the other way.
    desired = std::clamp(cmd.throttle, -1.0f, 1.0f) * maxSpeed;
    // Steering needs the wheels rolling; full authority from 2 m/s.
    yaw += std::clamp(cmd.steer, -1.0f, 1.0f) * turnRate * dt * std::clamp(speed_ / 2.0f, -1.0f, 1.0f);
  } else if (driven && cmd.mode == DriveMode::Target) {
    eng::Vec3 to = cmd.target - pos;
    to.y = 0;
    float distance = to.magnitude();
    if (distance <= stopDistance) {
      arrived_ = true;
    } else {
      // Wrapping picks the shorter turn: from yaw 170 to bearing -170 the raw -340 becomes 20.
      float off = WrapDegrees(std::atan2(to.x, to.z) / kDeg2Rad - yaw);
      float turn = std::clamp(off, -turnRate * dt, turnRate * dt);
      yaw += turn;
      // Speed follows the angle left after this frame's turn: 60 degrees off allows half of
      // maxSpeed, 90 or more allows none.
      off -= turn;
      // Slow for a sharp turn (turning on the spot when the point is behind), and brake to stop in time.
      desired = maxSpeed * std::max(0.0f, std::cos(off * kDeg2Rad));
      // From v² = 2ad: at acceleration 8, a car 9 m short of the stop radius may do 12 m/s.
      desired = std::min(desired, std::sqrt(2 * acceleration * std::max(0.0f, distance - stopDistance)));
    }
  }
  speed_ = Approach(speed_, desired, acceleration * dt);
  // Set before the standstill return, so the car can turn on the spot.
  transform().SetRotation(eng::Quat::Euler({0, yaw, 0}));
  if (std::fabs(speed_) < 1e-5f) return;
  eng::Vec3 forward{std::sin(yaw * kDeg2Rad), 0, std::cos(yaw * kDeg2Rad)};
  MoveTo(*this, pos + forward * (speed_ * dt), forward * speed_);
}

void CarCamera::LateUpdate() {
  if (!car) return;
  const eng::Transform& t = car->transform();
  eng::Vec3 forward = t.forward();
  forward.y = 0;
  forward = forward.normalized();
  if (forward.magnitude() < 0.5f) forward = eng::Vec3::forward();
  transform().SetPosition(t.position() - forward * distance + eng::Vec3::up() * height);
  transform().LookAt(t.position() + eng::Vec3::up());
}

}  // namespace sdk::controllers

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(sdk::controllers::ThirdPersonController) {
  using sdk::controllers::ThirdPersonController;
  // moving_ and arrived_ are left out; Update recomputes them.
  r.Component<ThirdPersonController>("ThirdPersonController")
      IO_FIELDS(ThirdPersonController, moveSpeed, stopDistance, controlsUI);
}

IO_REGISTER(sdk::controllers::CameraState) {
  using sdk::controllers::CameraState;
  r.Struct<CameraState>("CameraState")
      IO_FIELDS(CameraState, Name, defaultDistance, height, right);
}

IO_REGISTER(sdk::controllers::CameraStateListData) {
  using sdk::controllers::CameraStateListData;
  // The registered name differs from the class name, so data must refer to "CameraStateList".
  r.AssetType<CameraStateListData>("CameraStateList") IO_FIELDS(CameraStateListData, tpCameraStates);
}

IO_REGISTER(sdk::controllers::ThirdPersonCamera) {
  using sdk::controllers::ThirdPersonCamera;
  r.Component<ThirdPersonCamera>("ThirdPersonCamera")
      IO_FIELDS(ThirdPersonCamera, target, CameraStateList, currentStateName)
      IO_OPS(ThirdPersonCamera, ChangeState);
}

IO_REGISTER(sdk::controllers::CarController) {
  using sdk::controllers::CarController;
  r.Component<CarController>("CarController")
      IO_FIELDS(CarController, maxSpeed, acceleration, turnRate, stopDistance, carUI, carCamera);
}

IO_REGISTER(sdk::controllers::CarCamera) {
  using sdk::controllers::CarCamera;
  r.Component<CarCamera>("CarCamera")
      IO_FIELDS(CarCamera, car, distance, height);
}

IO_REGISTER_TYPES(sdk::controllers::RegisterControllersTypes, sdk::controllers::ThirdPersonController,
                  sdk::controllers::CameraState, sdk::controllers::CameraStateListData,
                  sdk::controllers::ThirdPersonCamera, sdk::controllers::CarController,
                  sdk::controllers::CarCamera)
