#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

// Draws a mesh with a material. The serialised fields describe the renderer's look; unless
// code gives it a material, its shared material is made from them, one per distinct look,
// so that renderers of the same template share a material and batch. `material()` makes a
// private copy. Per-renderer values ("_EmissionColor", "_Color", "_Tint", "_scale") go into
// its property block and win over the material's. Drawing stops while disabled.
class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  MeshRenderer();
  ~MeshRenderer() override;

  std::string mesh = "cube";  // a primitive name
  Color color{1, 1, 1, 1};
  std::string texture;  // resource path of a picture, or none
  Color emission{0, 0, 0, 0};
  bool unlit = false;
  Vector2 textureScale{1, 1};
  Vector2 textureOffset{0, 0};

  void Awake() override;

  // The custom mesh if one was given, else the named primitive (none for an unknown name).
  const Mesh* resolvedMesh() const;
  void SetMesh(std::shared_ptr<const Mesh> m) { m_customMesh = std::move(m); }

  const std::shared_ptr<Material>& sharedMaterial();
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material, copied from the shared one on first use.
  Material& material();

  void SetPropertyColor(std::string_view name, Color c) { m_block.SetColor(name, c); }
  void SetPropertyFloat(std::string_view name, float v) { m_block.SetFloat(name, v); }
  Color GetPropertyColor(std::string_view name, Color fallback = Color::clear()) const {
    return m_block.GetColor(name, fallback);
  }
  float GetPropertyFloat(std::string_view name, float fallback = 0) const { return m_block.GetFloat(name, fallback); }
  bool HasProperty(std::string_view name) const { return m_block.HasColor(name) || m_block.HasFloat(name); }
  void ClearProperties() { m_block.Clear(); }
  const PropertyBlock& propertyBlock() const { return m_block; }

  // Every live renderer, in creation order.
  static const std::vector<MeshRenderer*>& All();

 private:
  struct Look {
    Color color, emission;
    std::string texture;
    bool unlit = false;
    Vector2 scale, offset;
  };
  Look CurrentLook() const;
  bool LookChanged() const;

  std::shared_ptr<Material> m_material;
  bool m_explicitMaterial = false;
  bool m_instanced = false;  // m_material is this renderer's own copy
  Look m_builtFrom;
  std::shared_ptr<const Mesh> m_customMesh;
  mutable const Mesh* m_primitive = nullptr;
  mutable std::string m_primitiveName;
  PropertyBlock m_block;
  size_t m_slot = 0;  // where this renderer stands in All()
};

}  // namespace engine
