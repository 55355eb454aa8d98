#pragma once
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// A full-screen fog effect on a camera (on the camera's object or a child of it): the colour
// is laid over the frame by depth, from nothing at `start` to `density` at `end`.
class DepthFog : public Component {
  ENGINE_COMPONENT(DepthFog)
 public:
  DepthFog();
  ~DepthFog() override;
  void Awake() override;

  Color fogColor{1, 1, 1, 1};
  float density = 0.5f;
  float start = 0;
  float end = 100;

  static const std::vector<DepthFog*>& All();
};

}  // namespace engine
