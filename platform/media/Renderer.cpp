/*
 * Holds the logic for per-renderer materials, world bounds, blend shape weights and camera
 * visibility. A renderer keeps its materials in sharedMaterials and a parallel list of flags,
 * owned_, telling which slots hold its own copies; material() and materials() replace a shared
 * entry with a copy before handing it out. For visibility, isVisible computes the world bounds
 * once and offers them to the active cameras until one accepts.
 */
#include "platform/media/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/media/FieldHelpers.h"

namespace eng {

// Only the material itself is duplicated: mainTexture is a shared pointer, so the copy and the
// source use the same texture object.
Material::Material(const Material& other)
    : io::Asset(other), color(other.color), mainTexture(other.mainTexture), shader(other.shader) {
  name = other.name + " (Instance)";
  path.clear();  // a copy is not the asset file
}

// ---- renderer ---------------------------------------------------------------------------------------

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

// Clearing the flag makes the next material() call copy the new entry, so edits made through it do
// not reach other holders of m.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.resize(1);
  sharedMaterials[0] = std::move(m);
  owned_.resize(sharedMaterials.size(), false);
  owned_[0] = false;
}

std::shared_ptr<Material> Renderer::material() {
  if (sharedMaterials.empty() || !sharedMaterials[0]) return nullptr;
  // sharedMaterials is public and can change length without owned_, so the flags are brought to
  // the same size before they are indexed. New slots start as not owned.
  owned_.resize(sharedMaterials.size(), false);
  if (!owned_[0]) {
    sharedMaterials[0] = std::make_shared<Material>(*sharedMaterials[0]);
    owned_[0] = true;
  }
  return sharedMaterials[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  // This must come first: it makes sure slot 0 exists and clears its flag, which is then set
  // again. After that material() returns m itself and not a copy.
  SetSharedMaterial(std::move(m));
  owned_[0] = true;  // what is assigned here is this renderer's own from now on
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  owned_.resize(sharedMaterials.size(), false);
  for (size_t i = 0; i < sharedMaterials.size(); ++i) {
    // Empty slots stay null and unowned, so indexes in the result match those in sharedMaterials.
    if (sharedMaterials[i] && !owned_[i]) {
      sharedMaterials[i] = std::make_shared<Material>(*sharedMaterials[i]);
      owned_[i] = true;
    }
  }
  return sharedMaterials;
}

Bounds Renderer::bounds() const {
  const Transform& t = transform();
  Vec3 scale = t.lossyScale();
  Vec3 absScale{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  // Rotation is folded in conservatively: the box grows to hold its rotated self.
  Quat r = t.rotation();
  Vec3 e = Vec3::Scale(localBounds.extents(), absScale);
  // Each half-axis of the box is rotated on its own, and the world half-size is the sum of their
  // absolute parts. Half-sizes (1, 1, 0) turned 45 degrees about z give about 1.41 in both x and
  // y.
  Vec3 ax = r * Vec3{e.x, 0, 0}, ay = r * Vec3{0, e.y, 0}, az = r * Vec3{0, 0, e.z};
  Vec3 ext{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  return {t.TransformPoint(localBounds.center), ext * 2.0f};
}

// Nothing here tests whether another object stands in the way; being within one camera's view is
// enough.
bool Renderer::isVisible() const {
  if (!gameObject() || !isActiveAndEnabled()) return false;
  Bounds b = bounds();
  for (Camera* c : Camera::allCameras())
    if (c->CanSee(b)) return true;
  return false;
}

// ---- meshes -----------------------------------------------------------------------------------------

int Mesh::GetBlendShapeIndex(std::string_view n) const {
  // With duplicate names the lowest index wins.
  for (size_t i = 0; i < blendShapeNames.size(); ++i)
    if (blendShapeNames[i] == n) return static_cast<int>(i);
  return -1;
}

std::string Mesh::GetBlendShapeName(int index) const {
  if (index < 0 || index >= blendShapeCount()) return {};
  return blendShapeNames[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  int count = sharedMesh ? sharedMesh->blendShapeCount() : 0;
  if (index < 0 || index >= count) {
    Debug::LogError("SetBlendShapeWeight: blend shape index " + std::to_string(index) + " is out of range (" +
                    std::to_string(count) + " blend shapes)");
    return;
  }
  // The list grows on the first write and is not shrunk when the mesh changes. The weight is
  // stored as given, without clamping.
  if (weights_.size() < static_cast<size_t>(count)) weights_.resize(static_cast<size_t>(count), 0);
  weights_[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= weights_.size()) return 0;
  // Hides weights left from a larger mesh. If index 7 was set on a mesh of 10 shapes and a mesh of
  // 4 replaces it, this returns 0; with the first mesh back, the old weight shows again.
  if (!sharedMesh || index >= sharedMesh->blendShapeCount()) return 0;
  return weights_[static_cast<size_t>(index)];
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view n) const {
  return sharedMesh ? sharedMesh->GetBlendShapeIndex(n) : -1;
}

// ---- cameras ----------------------------------------------------------------------------------------

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Engine::Current().FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

bool Camera::CanSee(const Bounds& b) const {
  const Transform& t = transform();
  Vec3 eye = t.position();
  Vec3 forward = t.forward().normalized();
  float radius = b.extents().magnitude();
  Vec3 v = b.center - eye;
  float along = Vec3::Dot(v, forward);
  // Near and far are tested with the sphere's radius as slack, so bounds that straddle either
  // plane pass.
  if (along + radius < nearClipPlane || along - radius > farClipPlane) return false;
  // A cone around the view axis wide enough for the frustum's corners, tested against a bounding sphere.
  constexpr float kDeg = 3.14159265f / 180.0f;
  // The clamp keeps the half angle below 90 degrees, where the tangent would blow up.
  float halfV = std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg;
  float tanV = std::tan(halfV);
  float a = aspect > 0 ? aspect : 1.0f;
  // The half angle reaches a corner of the picture, not an edge. With a field of view of 60 and an
  // aspect of 0.5625, it is atan(0.577 * 1.147), about 33.5 degrees.
  float half = std::atan(tanV * std::sqrt(1.0f + a * a));
  float side = (v - forward * along).magnitude();
  // The left side is the signed distance from the sphere's centre to the cone's surface, negative
  // inside. At that angle, a centre 10 ahead and 8 aside lies about 1.15 outside, so a radius of
  // 1.2 is seen and 1 is not.
  return side * std::cos(half) - along * std::sin(half) <= radius;
}

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::Material) {
  r.AssetType<eng::Material>("Material")
      IO_FIELDS(eng::Material, color, mainTexture, shader);
}

// The engine's bounds, as renderers and meshes write them.
IO_REGISTER(eng::Bounds) { r.Struct<eng::Bounds>("Bounds") IO_FIELDS(eng::Bounds, center, size); }

IO_REGISTER(eng::Renderer) {
  using eng::Renderer;
  auto b = r.Component<Renderer>("Renderer");
  b IO_FIELDS(Renderer, sharedMaterials, localBounds);
  // Goes through the setter so that slot 0 is also marked as not owned.
  eng::detail::Property<std::shared_ptr<eng::Material>>(b, "sharedMaterial",
      [](Renderer& x, std::shared_ptr<eng::Material> m) { x.SetSharedMaterial(std::move(m)); });
}

IO_REGISTER(eng::MeshRenderer) { r.Component<eng::MeshRenderer>("MeshRenderer").Base<eng::Renderer>(); }

IO_REGISTER(eng::Mesh) {
  r.AssetType<eng::Mesh>("Mesh")
      IO_FIELDS(eng::Mesh, blendShapeNames, bounds, vertexCount);
}

IO_REGISTER(eng::SkinnedMeshRenderer) {
  r.Component<eng::SkinnedMeshRenderer>("SkinnedMeshRenderer").Base<eng::Renderer>()
      IO_FIELDS(eng::SkinnedMeshRenderer, sharedMesh);
}

IO_REGISTER(eng::Camera) {
  r.Component<eng::Camera>("Camera")
      IO_FIELDS(eng::Camera, fieldOfView, aspect, nearClipPlane, farClipPlane, depth);
}
