/*
 * Moves an agent in a straight line towards a stored destination, with no obstacle checks.
 * SetDestination opens a path, Update takes one step per frame and records the velocity, and Warp
 * or ResetPath ends the path. Arriving does not end it, so an agent moved away afterwards walks
 * back.
 */
#include "platform/media/NavMesh.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/media/FieldHelpers.h"

namespace eng {

// A NaN or infinite target is refused, and the earlier destination and path stay as they were.
bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
  destination_ = target;
  hasPath_ = true;
  return true;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_) return 0;
  return Vec3::Distance(transform().position(), destination_);
}

void NavMeshAgent::Warp(Vec3 position) {
  transform().SetPosition(position);
  ResetPath();
}

void NavMeshAgent::Update() {
  velocity_ = {};
  if (!hasPath_ || isStopped) return;
  float dt = Time::deltaTime();
  if (dt <= 0 || speed <= 0) return;
  Vec3 from = transform().position();
  Vec3 to = destination_;
  float dist = Vec3::Distance(from, to);
  if (dist <= stoppingDistance) return;
  float step = speed * dt;
  // Stop at the stopping distance, not inside it.
  if (dist - step < stoppingDistance) step = dist - stoppingDistance;
  Vec3 next = Vec3::MoveTowards(from, to, step);
  velocity_ = (next - from) / dt;
  transform().SetPosition(next);
  if (updateRotation) {
    // Height is dropped so the agent does not tilt; a nearly vertical move keeps the old rotation.
    Vec3 flat{to.x - from.x, 0, to.z - from.z};
    if (flat.magnitude() > 1e-4f) transform().SetRotation(Quat::LookRotation(flat.normalized()));
  }
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::NavMeshAgent) {
  using eng::NavMeshAgent;
  auto b = r.Component<NavMeshAgent>("NavMeshAgent");
  b IO_FIELDS(NavMeshAgent, speed, stoppingDistance, isStopped, updateRotation)
      IO_OPS(NavMeshAgent, ResetPath);
  eng::detail::Property<eng::Vec3>(b, "destination", [](NavMeshAgent& a, eng::Vec3 v) { a.SetDestination(v); });
}
