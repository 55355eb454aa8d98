#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

// An image that shows one of several pictures by index.
class SpriteArray : public engine::Component {
  ENGINE_COMPONENT(SpriteArray)
 public:
  std::vector<std::string> SpriteArr;  // sprite resource paths

  void SetIndex(int index);
  // The image on this object, looked up once.
  engine::Image* Image();
  int index() const { return m_index; }

 private:
  void LoadSprites();
  engine::Ref<engine::Image> m_image;
  std::vector<std::shared_ptr<const engine::Sprite>> m_sprites;
  bool m_loaded = false;
  int m_index = -1;
};
