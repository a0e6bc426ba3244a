#pragma once
// The world side of the character and car controllers: what the person's thumbs do on the on-foot
// joystick and the driving controls. Tests and the autoplay player set a command; every active, enabled
// controller of that kind follows it each frame while its on-screen controls are shown. A command stays
// until it is replaced or stopped.
//
//   auto& input = sdk::controllers::ControllerInput::Get();
//   input.MovePlayerToward(door);   // walk there, then stand
//   input.DriveCarToward(garage);
//   input.Stop();
#include "platform/engine/Math.h"

namespace sdk::controllers {

enum class MoveMode { None, Direction, Target };
enum class DriveMode { None, Manual, Target };

struct PlayerCommand {
  MoveMode mode = MoveMode::None;
  eng::Vec3 direction;  // Direction: world direction; a length below 1 walks slower
  eng::Vec3 target;     // Target: world point
};

struct CarCommand {
  DriveMode mode = DriveMode::None;
  float throttle = 0;  // Manual: -1 (reverse) .. 1
  float steer = 0;     // Manual: -1 (left) .. 1 (right)
  eng::Vec3 target;    // Target: world point (height ignored)
};

class ControllerInput {
 public:
  // The input of the current engine.
  static ControllerInput& Get();

  void MovePlayer(eng::Vec3 direction) { player_ = {MoveMode::Direction, direction, {}}; }
  void MovePlayerToward(eng::Vec3 point) { player_ = {MoveMode::Target, {}, point}; }
  void StopPlayer() { player_ = {}; }

  void DriveCar(float throttle, float steer) { car_ = {DriveMode::Manual, throttle, steer, {}}; }
  void DriveCarToward(eng::Vec3 point) { car_ = {DriveMode::Target, 0, 0, point}; }
  void StopCar() { car_ = {}; }

  void Stop() {
    StopPlayer();
    StopCar();
  }

  const PlayerCommand& player() const { return player_; }
  const CarCommand& car() const { return car_; }

 private:
  PlayerCommand player_;
  CarCommand car_;
};

}  // namespace sdk::controllers
