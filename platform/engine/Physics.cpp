#include "platform/engine/Physics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeptValues.h"

namespace eng {

Rigidbody* Collider::attachedRigidbody() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

namespace {
// Unique in the process: each thread counts in a range of its own (2^40 stamps), without a shared counter.
uint64_t NewShapeStamp() {
  static std::atomic<uint64_t> threads{0};
  thread_local uint64_t next = (threads.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
  return ++next;
}

// Box against box, the broad phase compares what the exact test compares. A sphere's box is a hair larger
// than the sphere, so that rounding in its exact tests can only add candidates, never lose one.
void Widen(ColliderShape& s) {
  s.broadLo = s.lo;
  s.broadHi = s.hi;
  if (!s.sphere) return;
  float m = std::max({std::fabs(s.center.x), std::fabs(s.center.y), std::fabs(s.center.z), s.radius});
  if (!std::isfinite(m)) return;
  Vec3 pad = Vec3{1, 1, 1} * (1e-4f * (1 + m));
  s.broadLo = s.lo - pad;
  s.broadHi = s.hi + pad;
}
}  // namespace

const ColliderShape& Collider::currentShape(Rigidbody** body) const {
  bool same = shapeKnown_ && !BitsDiffer(shapeCenter_, center) && !BitsDiffer(shapeDimensions_, dimensions());
  if (same) {
    // The kept placements are this transform's and each parent's, in order, up to the root.
    const Transform* t = &gameObject()->transform();
    for (const Placement& p : shapeInputs_) {
      if (p.transform != t || (BitsDiffer(p.position, t->localPosition) | BitsDiffer(p.rotation, t->localRotation) |
                               BitsDiffer(p.scale, t->localScale))) {
        same = false;
        break;
      }
      t = t->parent();
    }
    same = same && !t;
  }
  if (body) {
    const uint64_t version = gameObject()->engine().componentsVersion();
    if (!same || !bodyKnown_ || bodyVersion_ != version) {
      body_ = attachedRigidbody();
      bodyVersion_ = version;
      bodyKnown_ = true;
    }
    *body = body_;
  }
  if (same) return shape_;
  if (!body) bodyKnown_ = false;  // other transforms above: the body is looked for again
  shapeInputs_.clear();
  for (const Transform* t = &transform(); t; t = t->parent())
    shapeInputs_.push_back({t, t->localPosition, t->localRotation, t->localScale});
  shapeCenter_ = center;
  shapeDimensions_ = dimensions();
  shape_ = worldShape();
  Widen(shape_);
  shapeKnown_ = true;
  shapeStamp_ = NewShapeStamp();
  return shape_;
}

void Collider::OnEnable() { gameObject()->engine().RegisterCollider(this); }
void Collider::OnDisable() { gameObject()->engine().UnregisterCollider(this); }

ColliderShape Collider::worldShape() const {
  Bounds b = bounds();
  ColliderShape shape;
  shape.lo = b.min();
  shape.hi = b.max();
  return shape;
}

bool ColliderShape::Overlap(const ColliderShape& a, const ColliderShape& b) {
  if (!a.sphere && b.sphere) return Overlap(b, a);
  if (!a.sphere)
    return a.lo.x <= b.hi.x && a.hi.x >= b.lo.x && a.lo.y <= b.hi.y && a.hi.y >= b.lo.y && a.lo.z <= b.hi.z &&
           a.hi.z >= b.lo.z;
  Vec3 c = a.center;
  float r = a.radius;
  if (b.sphere) {
    float rr = r + b.radius;
    Vec3 d = c - b.center;
    return Vec3::Dot(d, d) <= rr * rr;
  }
  Vec3 q{std::clamp(c.x, b.lo.x, b.hi.x), std::clamp(c.y, b.lo.y, b.hi.y), std::clamp(c.z, b.lo.z, b.hi.z)};
  Vec3 d = c - q;
  return Vec3::Dot(d, d) <= r * r;
}

Bounds BoxCollider::bounds() const {
  const Transform::World t = transform().world();
  Vec3 c = t.TransformPoint(center);
  Vec3 s = Vec3::Scale(t.scale, size) * 0.5f;
  // A turned box is held by the world box around it (exact for quarter turns). Unturned, the sum below
  // is the half size itself: most boxes skip the three turns.
  Quat r = t.rotation;
  if (r.x == 0 && r.y == 0 && r.z == 0 && r.w == 1 && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z))
    return {c, Vec3{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)} * 2.0f};
  Vec3 ax = r * Vec3{s.x, 0, 0}, ay = r * Vec3{0, s.y, 0}, az = r * Vec3{0, 0, s.z};
  Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
         std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  return {c, e * 2.0f};
}

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

namespace {
float RadiusAt(float radius, Vec3 s) { return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

float SphereCollider::worldRadius() const { return RadiusAt(radius, transform().lossyScale()); }

Bounds SphereCollider::bounds() const {
  Vec3 c = worldCenter();
  float r = worldRadius();
  return {c, Vec3{r, r, r} * 2.0f};
}

ColliderShape SphereCollider::worldShape() const {
  ColliderShape shape;
  shape.sphere = true;
  const Transform::World t = transform().world();
  shape.center = t.TransformPoint(center);
  shape.radius = RadiusAt(radius, t.scale);
  Bounds b{shape.center, Vec3{shape.radius, shape.radius, shape.radius} * 2.0f};
  shape.lo = b.min();
  shape.hi = b.max();
  return shape;
}

void Rigidbody::MovePosition(Vec3 p) { transform().SetPosition(p); }

}  // namespace eng
