/*
 * Registers mesh renderers and settles which mesh and material each one uses. A material comes
 * from one of three places: one set by code, a private clone made by material(), or one built from
 * the serialised fields and shared through a cache keyed by those fields. The first two count as
 * explicit, and from then on edits to the look fields no longer reach the material.
 */
#include "engine/render/MeshRenderer.h"

#include <map>

#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer, Component) {
  fields.Add("mesh", &MeshRenderer::mesh)
      .Add("color", &MeshRenderer::color)
      .Add("texture", &MeshRenderer::texture)
      .Add("emission", &MeshRenderer::emission)
      .Add("unlit", &MeshRenderer::unlit)
      .Add("textureScale", &MeshRenderer::textureScale)
      .Add("textureOffset", &MeshRenderer::textureOffset);
}

namespace {
// Every live renderer in creation order. A destroyed one leaves a hole that the next All() closes,
// so a level's teardown does not shift the list once for every renderer.
struct RendererList {
  std::vector<MeshRenderer*> all;
  size_t holes = 0;
};
RendererList& Registry() {
  static RendererList list;
  return list;
}

// Materials made from serialised looks, shared while some renderer holds them.
std::map<std::string, std::weak_ptr<Material>>& LookCache() {
  static std::map<std::string, std::weak_ptr<Material>> cache;
  return cache;
}
}  // namespace

MeshRenderer::MeshRenderer() {
  auto& list = Registry();
  m_slot = list.all.size();
  list.all.push_back(this);
}

MeshRenderer::~MeshRenderer() {
  auto& list = Registry();
  // Constant time, as m_slot gives the position. A reference obtained earlier from All() shows
  // null here until All() runs again.
  list.all[m_slot] = nullptr;
  ++list.holes;
}

const std::vector<MeshRenderer*>& MeshRenderer::All() {
  auto& list = Registry();
  if (list.holes) {
    // Compacts in place, keeping creation order: [A, null, C] becomes [A, C] and C's m_slot goes
    // from 2 to 1. Without the new slot, C's destructor would clear the wrong entry.
    size_t kept = 0;
    for (MeshRenderer* r : list.all)
      if (r) {
        r->m_slot = kept;
        list.all[kept++] = r;
      }
    list.all.resize(kept);
    list.holes = 0;
  }
  return list.all;
}

void MeshRenderer::Awake() { World::Current().GetSystem<RenderSystem>(); }

const Mesh* MeshRenderer::resolvedMesh() const {
  if (m_customMesh) return m_customMesh.get();
  // Looks the name up again only when it changed or the last lookup found nothing, so an unknown
  // name is searched for on each call.
  if (m_primitiveName != mesh || !m_primitive) {
    m_primitiveName = mesh;
    m_primitive = Mesh::Primitive(mesh);
  }
  return m_primitive;
}

MeshRenderer::Look MeshRenderer::CurrentLook() const {
  return {color, emission, texture, unlit, textureScale, textureOffset};
}

bool MeshRenderer::LookChanged() const {
  const Look& b = m_builtFrom;
  return b.color != color || b.emission != emission || b.unlit != unlit || b.scale != textureScale ||
         b.offset != textureOffset || b.texture != texture;
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() {
  if (m_explicitMaterial || (m_material && !LookChanged())) return m_material;
  // Recorded before the cache is consulted, so the next call sees an unchanged look and returns
  // early on a hit as well as on a new material.
  m_builtFrom = CurrentLook();
  std::string key = color.ToHex(true) + "|" + emission.ToHex(true) + "|" + texture + "|" + (unlit ? "u" : "l") + "|" +
                    std::to_string(textureScale.x) + "," + std::to_string(textureScale.y) + "," +
                    std::to_string(textureOffset.x) + "," + std::to_string(textureOffset.y);
  auto& cache = LookCache();
  auto it = cache.find(key);
  if (it != cache.end())
    m_material = it->second.lock();
  else
    m_material.reset();
  if (!m_material) {
    // Drop looks nobody uses any more before adding one.
    std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
    m_material = std::make_shared<Material>(texture.empty() ? "Default" : texture);
    m_material->color = color;
    m_material->emission = emission;
    m_material->unlit = unlit;
    m_material->mainTextureScale = textureScale;
    m_material->mainTextureOffset = textureOffset;
    if (!texture.empty()) m_material->SetTexture(texture);
    // Stored even if the texture failed to load, so renderers with the same look share the
    // untextured material rather than each trying again.
    cache[key] = m_material;
  }
  return m_material;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  m_material = std::move(m);
  // Passing null returns the renderer to its look fields: the next sharedMaterial() finds no
  // material and builds or fetches one.
  m_explicitMaterial = m_material != nullptr;
  m_instanced = false;
}

Material& MeshRenderer::material() {
  if (!m_instanced) {
    SetSharedMaterial(sharedMaterial()->Clone());
    // Must come after SetSharedMaterial(), which resets the flag; otherwise every call would clone
    // again.
    m_instanced = true;
  }
  return *m_material;
}

}  // namespace engine
