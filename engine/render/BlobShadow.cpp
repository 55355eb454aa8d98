/*
 * Draws a soft dark disc under an object and moves, shrinks and fades it with that object's
 * height. The shadows share one mesh, texture and material, each built on first use, and differ by
 * transform and the _Color property. Awake sets up the renderer and remembers the template height;
 * OnEnable makes the next Place measure the caster's rest height anew, and LateUpdate calls Place
 * while draws are being collected.
 */
#include "engine/render/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BlobShadow, Component) {
  fields.Add("radius", &BlobShadow::radius)
      .Add("opacity", &BlobShadow::opacity)
      .Add("follow", &BlobShadow::follow)
      .Add("fixedGround", &BlobShadow::fixedGround)
      .Add("groundY", &BlobShadow::groundY);
}

namespace {
constexpr int kTextureSide = 64;
}  // namespace

std::shared_ptr<const Mesh> BlobShadow::SharedMesh() {
  static const std::shared_ptr<const Mesh> mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "blob_shadow";
    const Vector3 up{0, 1, 0};
    m->vertices = {{{-0.5f, 0, -0.5f}, up, {0, 0}},
                   {{-0.5f, 0, 0.5f}, up, {0, 1}},
                   {{0.5f, 0, 0.5f}, up, {1, 1}},
                   {{0.5f, 0, -0.5f}, up, {1, 0}}};
    // Clockwise seen from above: Cross(b - a, c - a) points up.
    m->indices = {0, 1, 2, 0, 2, 3};
    m->MarkChanged();
    return m;
  }();
  return mesh;
}

std::shared_ptr<const Texture> BlobShadow::SharedTexture() {
  static const std::shared_ptr<const Texture> texture = [] {
    auto t = std::make_shared<Texture>(kTextureSide, kTextureSide);
    t->SetName("blob_shadow");
    const float half = kTextureSide / 2.0f;
    for (int y = 0; y < kTextureSide; ++y)
      for (int x = 0; x < kTextureSide; ++x) {
        // Measured at pixel centres from -1 to 1, so the disc is symmetric. Halfway out, r = 0.5
        // gives a = 0.75 and an alpha of 0.5625; the corners are clamped to 0.
        float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
        float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        // Dark in the middle, fading smoothly to nothing at the rim.
        float a = 1 - r * r;
        t->SetPixel(x, y, {1, 1, 1, a * a});
      }
    return t;
  }();
  return texture;
}

std::shared_ptr<Material> BlobShadow::SharedMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>("blob_shadow");
    m->color = {0, 0, 0, 1};
    m->unlit = true;
    m->SetMainTexture(SharedTexture());
    return m;
  }();
  return material;
}

// 1 at rest or below it, 0.625 at one unit above.
float BlobShadow::Falloff(float height) { return 1 / (1 + 0.6f * std::max(0.0f, height)); }

void BlobShadow::Awake() {
  m_renderer = GetComponent<MeshRenderer>();
  if (!m_renderer) m_renderer = gameObject().AddComponent<MeshRenderer>();
  m_renderer->SetMesh(SharedMesh());
  m_renderer->SetSharedMaterial(SharedMaterial());
  // Set on the renderer, since the material is shared and a change there would alter every shadow.
  m_renderer->SetPropertyColor("_Color", {0, 0, 0, opacity});
  m_draws = &World::Current().GetSystem<DrawListSystem>();
  // Taken before Place first overwrites the position.
  m_lift = transform().localPosition().y;
  transform().SetLocalScale({2 * radius, 1, 2 * radius});
  // A shadow that follows nothing needs no work per frame.
  if (!follow) SetEnabled(false);
}

void BlobShadow::OnEnable() { m_placedOnce = false; }

void BlobShadow::LateUpdate() {
  // Nothing is drawn in a headless run: shadows cost it nothing.
  if (m_draws && !m_draws->collect) return;
  Place();
}

void BlobShadow::Place() {
  Transform* caster = follow.get();
  if (!caster || !m_renderer) return;
  Transform* parent = transform().parent();
  // `fixedGround` wins over the parent's height; without either the ground is at 0.
  float base = fixedGround ? groundY : parent ? parent->position().y : 0;
  Vector3 at = caster->position();
  if (!m_placedOnce) {
    m_placedOnce = true;
    // A caster that starts 0.5 over the ground is at full size there; at 1.5 it counts as one unit
    // up.
    m_rest = std::max(0.0f, at.y - base);
  }
  float k = Falloff(at.y - base - m_rest);
  transform().SetPositionAndRotation({at.x, base + m_lift, at.z}, Quaternion::identity());
  Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
  // The parent's scale is divided out to keep the shadow's world size: radius 0.5 under a parent
  // scaled by 2 gets a local scale of 0.5. A scale near zero counts as 1, which avoids dividing by
  // it.
  auto safe = [](float s) { return std::fabs(s) > 1e-6f ? std::fabs(s) : 1.0f; };
  transform().SetLocalScale({2 * radius * k / safe(ps.x), 1, 2 * radius * k / safe(ps.z)});
  m_renderer->SetPropertyColor("_Color", {0, 0, 0, opacity * k});
}

}  // namespace engine
