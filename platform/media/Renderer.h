#pragma once
// Materials (shared assets plus per-renderer copies), renderers with bounds and visibility, meshes with
// blend shapes, and cameras.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/io/Registry.h"
#include "platform/media/Texture.h"

namespace eng {

class Material : public io::Asset {
 public:
  Material() = default;
  // A copy named "<name> (Instance)", as renderers make on first use of material().
  Material(const Material& other);
  Material& operator=(const Material&) = default;

  Color color = Color::white();
  std::shared_ptr<Texture2D> mainTexture;
  std::string shader = "Standard";
};

class Renderer : public Component {
 public:
  // The materials as set in the scene; entries may be shared with other renderers.
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  // Bounds in the object's own space (scaled and moved with its transform).
  Bounds localBounds{{0, 0, 0}, {1, 1, 1}};

  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material, made on first use; changes stay on this renderer.
  std::shared_ptr<Material> material();
  void SetMaterial(std::shared_ptr<Material> m);
  // Own copies of every entry.
  std::vector<std::shared_ptr<Material>> materials();

  // World-space axis-aligned bounds.
  Bounds bounds() const;
  // Enabled, active, and seen by at least one enabled active camera.
  bool isVisible() const;

 private:
  std::vector<bool> owned_;  // which entries are this renderer's own copies
};

class MeshRenderer : public Renderer {};

class Mesh : public io::Asset {
 public:
  std::vector<std::string> blendShapeNames;
  Bounds bounds{{0, 0, 0}, {1, 1, 1}};
  int vertexCount = 0;

  int blendShapeCount() const { return static_cast<int>(blendShapeNames.size()); }
  // -1 when absent.
  int GetBlendShapeIndex(std::string_view name) const;
  // Empty for an index out of range.
  std::string GetBlendShapeName(int index) const;
};

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;

  // An index outside the mesh's blend shapes logs an error and changes nothing.
  void SetBlendShapeWeight(int index, float weight);
  // 0 for an index out of range.
  float GetBlendShapeWeight(int index) const;
  // -1 without a mesh or when the name is absent.
  int GetBlendShapeIndex(std::string_view name) const;

 private:
  std::vector<float> weights_;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float aspect = 9.0f / 16.0f;  // width ÷ height (portrait phone)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;

  // The first enabled camera on an active object tagged "MainCamera"; null when none.
  static Camera* main();
  static std::vector<Camera*> allCameras();
  // Whether world-space bounds are inside this camera's view cone and far distance.
  bool CanSee(const Bounds& worldBounds) const;
};

}  // namespace eng
