#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

class Texture;

// A picture on a quad in the world, facing -z, sized by its pixels (pixelsPerUnit) or one
// unit square without a picture. Drawn unlit and alpha-blended.
class SpriteRenderer : public Component {
  ENGINE_COMPONENT(SpriteRenderer)
 public:
  SpriteRenderer();
  ~SpriteRenderer() override;

  std::string sprite;  // resource path of a picture
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  float pixelsPerUnit = 100;

  void Awake() override;
  // The loaded picture (reloaded when `sprite` changes), or none.
  const Texture* texture() const;
  void SetTexture(std::shared_ptr<const Texture> t);

  static const std::vector<SpriteRenderer*>& All();

 private:
  mutable std::shared_ptr<const Texture> m_texture;
  mutable std::string m_loadedPath;
  bool m_explicitTexture = false;
};

}  // namespace engine
