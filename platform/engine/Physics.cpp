#include "platform/engine/Physics.h"

#include <algorithm>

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
  Vec3 c = transform().TransformPoint(center);
  Vec3 s = Vec3::Scale(transform().lossyScale(), size) * 0.5f;
  s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  return {c, s * 2.0f};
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
