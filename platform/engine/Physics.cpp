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
  return {c - s, c + s};
}

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::worldRadius() const {
  Vec3 s = transform().lossyScale();
  return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
  Vec3 c = worldCenter();
  float r = worldRadius();
  return {c - Vec3{r, r, r}, c + Vec3{r, r, r}};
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
  Vec3 q{std::clamp(c.x, b.min.x, b.max.x), std::clamp(c.y, b.min.y, b.max.y), std::clamp(c.z, b.min.z, b.max.z)};
  Vec3 d = c - q;
  return Vec3::Dot(d, d) <= r * r;
}

void Rigidbody::MovePosition(Vec3 p) { transform().SetPosition(p); }

}  // namespace eng
