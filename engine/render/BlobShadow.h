#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Material;
class Mesh;
class MeshRenderer;
class Texture;
class DrawListSystem;

// A soft round shadow lying flat on the ground under a character or a pickup. Every shadow
// draws the same square, soft-edged texture and material, so that all of them go out in one
// batch. The shadow's object is a child placed on the ground in its template, a little over
// it (`lift`, its template height), so that it never shares a depth with the road.
//
// Without `follow` it stays where its template put it. With `follow` it moves under that
// object every frame, on the ground of its parent, or with `fixedGround` on the level's ground
// at height `groundY` (level pieces float over the road; their parents are not the ground).
// It shrinks and fades as the object rises above the height it had when the shadow appeared.
class BlobShadow : public Component {
  ENGINE_COMPONENT(BlobShadow)
 public:
  float radius = 0.5f;
  float opacity = 0.5f;
  Ref<Transform> follow;
  bool fixedGround = false;
  float groundY = 0;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  // The shared pieces: a 1 x 1 square on xz facing up, a radial-alpha picture, an unlit
  // see-through black material.
  static std::shared_ptr<const Mesh> SharedMesh();
  static std::shared_ptr<const Texture> SharedTexture();
  static std::shared_ptr<Material> SharedMaterial();
  // How much of its size and darkness a shadow keeps with its caster `height` over its rest.
  static float Falloff(float height);

 private:
  void Place();

  MeshRenderer* m_renderer = nullptr;
  const DrawListSystem* m_draws = nullptr;
  float m_lift = 0;  // the template's height over the parent's ground
  float m_rest = 0;  // the caster's height over the ground when the shadow appeared
  bool m_placedOnce = false;
};

}  // namespace engine
