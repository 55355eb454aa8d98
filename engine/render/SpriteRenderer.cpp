/*
 * Keeps a shared list of live sprite renderers, which the constructor and destructor maintain and
 * RenderSystem walks through All(). The picture is loaded lazily by texture(), unless SetTexture
 * has supplied one. Awake asks the world for the RenderSystem that draws it.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SpriteRenderer, Component) {
  fields.Add("sprite", &SpriteRenderer::sprite)
      .Add("color", &SpriteRenderer::color)
      .Add("flipX", &SpriteRenderer::flipX)
      .Add("flipY", &SpriteRenderer::flipY)
      .Add("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
}

namespace {
std::vector<SpriteRenderer*>& Registry() {
  static std::vector<SpriteRenderer*> all;
  return all;
}
}  // namespace

SpriteRenderer::SpriteRenderer() { Registry().push_back(this); }

SpriteRenderer::~SpriteRenderer() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<SpriteRenderer*>& SpriteRenderer::All() { return Registry(); }

void SpriteRenderer::Awake() { World::Current().GetSystem<RenderSystem>(); }

const Texture* SpriteRenderer::texture() const {
  if (!m_explicitTexture && m_loadedPath != sprite) {
    // Remembered before loading, so a missing picture is logged once and not on every call.
    m_loadedPath = sprite;
    m_texture.reset();
    if (!sprite.empty()) {
      m_texture = Resources::Load<Texture>(sprite);
      if (!m_texture) Log::Error("no sprite picture " + sprite);
    }
  }
  return m_texture.get();
}

void SpriteRenderer::SetTexture(std::shared_ptr<const Texture> t) {
  m_texture = std::move(t);
  // Passing null hands control back to `sprite`: with the remembered path cleared, the next
  // texture() call loads it again.
  m_explicitTexture = m_texture != nullptr;
  m_loadedPath.clear();
}

}  // namespace engine
