/*
 * Swaps the picture of an image by index, loading all listed sprites on the first SetIndex call
 * and keeping them for later ones.
 */
#include "src/ui/SpriteArray.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

ENGINE_REGISTER_COMPONENT(SpriteArray, engine::Component) { fields.Add("SpriteArr", &SpriteArray::SpriteArr); }

engine::Image* SpriteArray::Image() {
  if (!m_image) m_image = GetComponent<engine::Image>();
  return m_image.get();
}

void SpriteArray::LoadSprites() {
  if (m_loaded) return;
  m_loaded = true;
  // Sprites are stored in path order, so an index means the same in both lists.
  for (const std::string& path : SpriteArr) m_sprites.push_back(engine::Sprites::Load(path));
}

void SpriteArray::SetIndex(int index) {
  LoadSprites();
  if (m_sprites.empty()) return;
  if (index < 0 || index >= static_cast<int>(m_sprites.size())) {
    engine::Log::Error(" 超出索引 ");
    return;
  }
  if (index == m_index) return;  // the energy bar asks every event; nothing changes
  engine::Image* img = Image();
  if (!img) return;
  // Recorded only once an image is found, so a call without one can be repeated later.
  m_index = index;
  img->SetSprite(m_sprites[static_cast<size_t>(index)]);
  img->SetNativeSize();
}
