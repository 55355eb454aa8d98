/*
 * Turns the current world's active renderers into the frame's draw list. Render() first copies
 * what holds for the whole picture (camera, fog, sky and light), then builds a frustum from the
 * camera's matrices and tests mesh renderers, and after them sprites, against it. What lies
 * outside is only counted in m_culled; the rest is appended with its colour and texture settled.
 * Nothing here empties the list, so DrawListSystem must have cleared it earlier in the render
 * phase.
 */
#include "engine/render/RenderSystem.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DepthFog.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Six planes with normals pointing inwards, in whatever space the given matrix maps from.
struct Frustum {
  Vector4 planes[6];

  explicit Frustum(const Matrix4x4& vp) {
    auto row = [&](int r) { return Vector4{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vector4 a, Vector4 b, float s) {
      return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
    };
    // A clip point is inside while -w <= x <= w, and likewise for y and z. Since w + x >= 0 is the
    // sum of rows 3 and 0 applied to the point, each sum or difference of rows is one plane: left,
    // right, bottom, top, near, far.
    Vector4 raw[6] = {add(r3, r0, 1), add(r3, r0, -1), add(r3, r1, 1), add(r3, r1, -1), add(r3, r2, 1), add(r3, r2, -1)};
    for (int i = 0; i < 6; ++i) {
      float len = std::sqrt(raw[i].x * raw[i].x + raw[i].y * raw[i].y + raw[i].z * raw[i].z);
      // Unit normals make the plane equation a true distance that can be compared with a radius; a
      // plane with no direction is left undivided.
      if (len < 1e-12f) len = 1;
      planes[i] = {raw[i].x / len, raw[i].y / len, raw[i].z / len, raw[i].w / len};
    }
  }

  bool Sees(Vector3 c, float radius) const {
    // At distance -2 a sphere of radius 1.5 is wholly outside, at -1 it still reaches in. One near
    // a corner may pass while out of view, which costs a draw but hides nothing.
    for (const Vector4& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
  }
};

// The longest of the three axis columns. Squares are compared, so one root is enough: a scale of
// (1, 3, 2) gives 3.
float MaxAxisScale(const Matrix4x4& m) {
  float s = 0;
  for (int c = 0; c < 3; ++c)
    s = std::fmax(s, m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
  return std::sqrt(s);
}

Vector3 Translation(const Matrix4x4& m) { return {m.at(0, 3), m.at(1, 3), m.at(2, 3)}; }

Color Tinted(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

// The image effect of the camera: on its own object or below it.
const DepthFog* CameraDepthFog(const Camera& cam) {
  for (const DepthFog* f : DepthFog::All())
    if (f->isActiveAndEnabled() && (&f->transform() == &cam.transform() || f->transform().IsChildOf(cam.transform())))
      return f;
  return nullptr;
}

}  // namespace

RenderSystem::RenderSystem() {
  World& w = World::Current();
  w.GetSystem<DrawListSystem>();
  w.GetSystem<RenderSettings>();
}

void RenderSystem::Render() {
  World& world = World::Current();
  DrawListSystem& draws = world.GetSystem<DrawListSystem>();
  if (!draws.collect) return;
  DrawList& list = draws.list;
  const RenderSettings& settings = world.GetSystem<RenderSettings>();
  m_culled = 0;

  Camera* cam = Camera::rendering();
  if (!cam) return;
  list.camera.valid = true;
  list.camera.view = cam->worldToCameraMatrix();
  list.camera.projection = cam->projectionMatrix();
  list.camera.position = cam->transform().position();
  list.camera.clearColor = cam->clearColor;

  FogSettings& fog = list.fog;
  fog.enabled = settings.fog;
  fog.color = settings.fogColor;
  fog.mode = settings.fogMode;
  fog.start = settings.fogStartDistance;
  fog.end = settings.fogEndDistance;
  fog.density = settings.fogDensity;
  if (const DepthFog* df = CameraDepthFog(*cam)) {
    fog.depthFog = true;
    fog.depthFogColor = df->fogColor;
    fog.depthFogDensity = df->density;
    fog.depthFogStart = df->start;
    fog.depthFogEnd = df->end;
  }

  list.hasSky = settings.skybox != nullptr;
  // DrawList::Clear() leaves skyTint alone, so it counts only while hasSky is set.
  if (list.hasSky) list.skyTint = settings.skybox->GetColor("_Tint");

  list.light.ambient = settings.ambientLight;
  // The first active light wins; with none, the direction, colour and intensity from Clear() stay
  // in force.
  for (const Light* l : Light::All())
    if (l->isActiveAndEnabled()) {
      list.light.direction = l->transform().forward().normalized();
      list.light.color = l->color;
      list.light.intensity = l->intensity;
      break;
    }

  // View is applied first, then projection, so the planes come out in world space.
  Frustum frustum(list.camera.projection * list.camera.view);
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->isActiveAndEnabled()) continue;
    const Mesh* mesh = r->resolvedMesh();
    if (!mesh || mesh->triangleCount() == 0) continue;
    const Matrix4x4& model = r->transform().localToWorldMatrix();
    // boundingRadius() is measured from the mesh's local origin, so the sphere is centred on the
    // model's translation, even for a mesh that lies to one side of it.
    if (!frustum.Sees(Translation(model), mesh->boundingRadius() * MaxAxisScale(model))) {
      ++m_culled;
      continue;
    }
    const Material& mat = *r->sharedMaterial();
    const PropertyBlock& block = r->propertyBlock();
    MeshDraw& d = list.meshes.emplace_back();
    d.mesh = mesh;
    d.model = model;
    d.color = mat.color;
    if (const Color* c = block.FindColor("_Color")) d.color = *c;
    // "_Color" replaces the colour, but tints multiply, the material's and then the renderer's
    // own. Red 0.8 with a material "_Tint" of 0.5 and a block "_TintColor" of 0.5 ends at 0.2.
    for (const PropertyBlock* p : {&mat.properties(), &block})
      for (const char* tint : {"_Tint", "_TintColor"})
        if (const Color* c = p->FindColor(tint)) d.color = Tinted(d.color, *c);
    d.emission = block.GetColor("_EmissionColor", mat.emission);
    d.texture = mat.mainTexture().get();
    d.textureScale = mat.mainTextureScale;
    d.textureOffset = mat.mainTextureOffset;
    d.unlit = mat.unlit;
    // Decided after the tints, so a tint's alpha alone can make a draw see-through.
    d.blend = d.color.a < 0.999f;
    d.materialKey = mat.id();
    list.triangles += mesh->triangleCount();
  }

  const Mesh* quad = Mesh::Primitive("quad");
  for (SpriteRenderer* s : SpriteRenderer::All()) {
    if (!s->isActiveAndEnabled()) continue;
    const Texture* tex = s->texture();
    // A picture 256 pixels wide at 100 per unit is 2.56 units wide; a sprite without one is a 1 x
    // 1 square.
    float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100;
    Vector3 size = tex ? Vector3{tex->width() / ppu, tex->height() / ppu, 1} : Vector3::one();
    // The size stands on the right, so it stretches the quad before the object's own scale and
    // rotation apply.
    Matrix4x4 model = s->transform().localToWorldMatrix() * Matrix4x4::TRS({}, Quaternion::identity(), size);
    if (!frustum.Sees(Translation(model), quad->boundingRadius() * MaxAxisScale(model))) {
      ++m_culled;
      continue;
    }
    MeshDraw& d = list.meshes.emplace_back();
    d.mesh = quad;
    d.model = model;
    d.color = s->color;
    d.texture = tex;
    // A flip runs the coordinate backwards and shifts it back into range: u = 0.25 becomes -0.25 +
    // 1 = 0.75.
    d.textureScale = {s->flipX ? -1.0f : 1.0f, s->flipY ? -1.0f : 1.0f};
    d.textureOffset = {s->flipX ? 1.0f : 0.0f, s->flipY ? 1.0f : 0.0f};
    d.unlit = true;
    d.blend = true;
    d.materialKey = 0;
    list.triangles += quad->triangleCount();
  }
}

}  // namespace engine
