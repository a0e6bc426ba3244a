#pragma once
// A navigation agent that walks straight to its destination on scaled game time.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace eng {

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float stoppingDistance = 0;
  bool isStopped = false;
  bool updateRotation = true;  // turn about the vertical axis to face the way it walks

  Vec3 destination() const { return destination_; }
  bool SetDestination(Vec3 target);
  bool hasPath() const { return hasPath_; }
  // Straight-line distance to the destination; 0 without a path.
  float remainingDistance() const;
  Vec3 velocity() const { return velocity_; }
  void ResetPath() { hasPath_ = false; velocity_ = {}; }
  // Moves the agent at once and drops its path.
  void Warp(Vec3 position);

  void Update() override;

 private:
  Vec3 destination_;
  Vec3 velocity_;
  bool hasPath_ = false;
};

}  // namespace eng
