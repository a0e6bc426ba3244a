#pragma once
// Trigger volumes. Each fixed step the engine finds overlapping (trigger, collider) pairs where at least
// one side carries a Rigidbody (kinematic or not) and sends enter / stay / exit to both objects.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace eng {

class Rigidbody;

// A collider's world-space shape at one moment: its axis-aligned box and, for a sphere, its centre and
// radius. Taken once per fixed step for every collider; the overlap tests read only these.
struct ColliderShape {
  Vec3 lo, hi;
  bool sphere = false;
  Vec3 center;
  float radius = 0;
  Vec3 broadLo, broadHi;  // the box widened for the broad phase (filled by Collider::currentShape)
  static bool Overlap(const ColliderShape& a, const ColliderShape& b);
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;
  // World-space axis-aligned bounds.
  virtual Bounds bounds() const = 0;
  virtual ColliderShape worldShape() const;
  bool Overlaps(const Collider& other) const { return ColliderShape::Overlap(worldShape(), other.worldShape()); }
  // worldShape(), kept from the last call while the collider's fields and the local placement of its
  // transform and each parent are bit for bit the same (the trigger step asks every collider, every step).
  // With `body`, also attachedRigidbody(), kept while those are the same transforms and the engine's
  // components have not changed.
  const ColliderShape& currentShape(Rigidbody** body = nullptr) const;
  // Changes (to a number no collider had before) whenever currentShape() takes the shape anew.
  uint64_t shapeStamp() const { return shapeStamp_; }
  Rigidbody* attachedRigidbody() const;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The size fields of the shape (a box's size, a sphere's radius in x).
  virtual Vec3 dimensions() const = 0;

 private:
  struct Placement {
    const Transform* transform;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  mutable std::vector<Placement> shapeInputs_;  // this transform first, then each parent
  mutable Vec3 shapeCenter_, shapeDimensions_;
  mutable ColliderShape shape_;
  mutable bool shapeKnown_ = false;
  mutable uint64_t shapeStamp_ = 0;
  mutable Rigidbody* body_ = nullptr;
  mutable uint64_t bodyVersion_ = 0;
  mutable bool bodyKnown_ = false;
};

class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();
  Bounds bounds() const override;

 protected:
  Vec3 dimensions() const override { return size; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Bounds bounds() const override;
  Vec3 worldCenter() const;
  float worldRadius() const;
  ColliderShape worldShape() const override;

 protected:
  Vec3 dimensions() const override { return {radius, 0, 0}; }
};

class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = false;
  Vec3 velocity;
  // Moves the body by code (the transform follows at once).
  void MovePosition(Vec3 p);
};

}  // namespace eng
