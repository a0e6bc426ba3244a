#pragma once
// Position, rotation and scale relative to the parent, and the object hierarchy.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace eng {

class Transform : public Component {
 public:
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::one();

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { localRotation = Quat::Euler(deg); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  void Translate(Vec3 delta) { SetPosition(position() + delta); }
  void Rotate(Vec3 eulerDeg) { localRotation = localRotation * Quat::Euler(eulerDeg); }
  void LookAt(Vec3 worldPoint);
  Vec3 TransformPoint(Vec3 local) const;
  // World position, rotation and scale from one walk up the parents.
  struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 TransformPoint(Vec3 local) const { return position + rotation * Vec3::Scale(scale, local); }
  };
  World world() const;

  Transform* parent() const { return parent_; }
  // Keeps the world position when `worldPositionStays`, as engines do by default.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  // Null for an index out of range.
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  Transform* root();

 private:
  friend class GameObject;
  friend class Engine;
  void Detach();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace eng
