/*
 * Places transforms in the world and keeps their hierarchy. Only local values are stored: world
 * ones are worked out on request by walking parent_ up to the root, and the setters take the
 * parent's placement back out. A transform is listed in its parent's children_ or, without a
 * parent, its object is listed in the scene's roots_, so parent_ and these lists must change
 * together. Reordering and reparenting also raise the engine's structureVersion_.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace eng {

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

Vec3 Transform::TransformPoint(Vec3 local) const { return world().TransformPoint(local); }

Transform::World Transform::world() const {
  if (!parent_) return {localPosition, localRotation, localScale};
  // The products position(), rotation() and lossyScale() take, each parent's once.
  World p = parent_->world();
  // Unturned, local x 1 under a parent at x 10 with scale 2 lands at 12.
  return {p.TransformPoint(localPosition), p.rotation * localRotation, Vec3::Scale(p.scale, localScale)};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) { localPosition = world; return; }
  const World p = parent_->world();  // the parent's rotation(), position() and lossyScale() in one walk
  // Undoes TransformPoint in reverse: position, rotation, then scale. Under that same parent,
  // world x 16 leaves 6 and then local 3.
  Vec3 rel = p.rotation.inverse() * (world - p.position);
  Vec3 s = p.scale;
  // An axis the parent scales to zero cannot be undone, so its local value becomes 0 instead of a
  // division by zero.
  localPosition = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quat world) { localRotation = parent_ ? parent_->rotation().inverse() * world : world; }

Vec3 Transform::lossyScale() const { return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale) : localScale; }

void Transform::LookAt(Vec3 p) {
  if (!parent_) {
    Vec3 d = p - localPosition;
    // A target this close gives no direction, so the rotation stays as it was.
    if (d.magnitude() > 1e-6f) localRotation = Quat::LookRotation(d);
    return;
  }
  // position() and SetRotation() from one walk up the parents.
  const World parent = parent_->world();
  Vec3 d = p - parent.TransformPoint(localPosition);
  if (d.magnitude() > 1e-6f) localRotation = parent.rotation.inverse() * Quat::LookRotation(d);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  if (parent_) list = &parent_->children_;
  if (list) {
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
  }
  if (Scene* s = gameObject()->scene()) {
    auto& roots = s->roots_;
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    return static_cast<int>(it - roots.begin());
  }
  return 0;
}

namespace {
template <class T>
void MoveTo(std::vector<T>& v, T item, int index) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it == v.end()) return;
  v.erase(it);
  // The index counts places after the removal: moving A to 1 in A, B, C gives B, A, C. Clamping
  // here lets SetAsLastSibling pass a huge index.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (gameObject()) ++gameObject()->engine().structureVersion_;
  if (parent_) MoveTo(parent_->children_, this, index);
  else if (Scene* s = gameObject()->scene()) MoveTo(s->roots_, gameObject(), index);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Leaves the object's scene as it is; SetParent relies on that to list it among the same scene's
// roots when there is no new parent.
void Transform::Detach() {
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else if (Scene* s = gameObject()->scene()) {
    std::erase(s->roots_, gameObject());
  }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Taken before relinking, since world() reads parent_.
  const World w = world();
  Vec3 wp = w.position;
  Quat wr = w.rotation;
  Vec3 ws = w.scale;
  GameObject* go = gameObject();
  ++go->engine().structureVersion_;
  Detach();
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(this);
    go->engine().MoveToScene(*go, newParent->gameObject()->scene());
  } else {
    Scene* s = go->scene();
    if (s) s->roots_.push_back(go);
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    // World scale 6 under a parent scale of 2 becomes local 3; where the parent's is zero, the
    // world value is kept.
    localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  // A root counts as having an active parent.
  go->RecomputeActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

}  // namespace eng
