#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

// Greys every image below it (an unaffordable button) or gives them back their own look.
class PostEffectGray : public engine::Component {
  ENGINE_COMPONENT(PostEffectGray)
 public:
  // The grey look; with it off the images draw with their default material.
  bool grayMaterial = true;

  void Gray(bool bo);

 private:
  std::vector<engine::Ref<engine::Image>> m_imgArr;
  bool m_collected = false;
};
