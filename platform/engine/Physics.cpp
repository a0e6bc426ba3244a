#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace eng {

Rigidbody* Collider::attachedRigidbody() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

void Collider::OnEnable() { gameObject()->engine().RegisterCollider(this); }
void Collider::OnDisable() { gameObject()->engine().UnregisterCollider(this); }

bool Collider::Overlaps(const Collider& other) const {
  if (auto* s = dynamic_cast<const SphereCollider*>(&other)) return s->Overlaps(*this);
  return bounds().Intersects(other.bounds());
}

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  Vec3 c = t.TransformPoint(center);
  Vec3 s = Vec3::Scale(t.lossyScale(), size) * 0.5f;
  // A turned box is held by the world box around it (exact for quarter turns).
  Quat r = t.rotation();
  Vec3 ax = r * Vec3{s.x, 0, 0}, ay = r * Vec3{0, s.y, 0}, az = r * Vec3{0, 0, s.z};
  Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
         std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  return {c, e * 2.0f};
}

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::worldRadius() const {
  Vec3 s = transform().lossyScale();
  return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
  Vec3 c = worldCenter();
  float r = worldRadius();
  return {c, Vec3{r, r, r} * 2.0f};
}

bool SphereCollider::Overlaps(const Collider& other) const {
  Vec3 c = worldCenter();
  float r = worldRadius();
  if (auto* s = dynamic_cast<const SphereCollider*>(&other)) {
    float rr = r + s->worldRadius();
    Vec3 d = c - s->worldCenter();
    return Vec3::Dot(d, d) <= rr * rr;
  }
  Bounds b = other.bounds();
  Vec3 lo = b.min(), hi = b.max();
  Vec3 q{std::clamp(c.x, lo.x, hi.x), std::clamp(c.y, lo.y, hi.y), std::clamp(c.z, lo.z, hi.z)};
  Vec3 d = c - q;
  return Vec3::Dot(d, d) <= r * r;
}

void Rigidbody::MovePosition(Vec3 p) { transform().SetPosition(p); }

}  // namespace eng
