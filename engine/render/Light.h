#pragma once
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

enum class LightType { Directional = 0 };

// A directional light shining along its transform's forward. The first active one lights the
// scene; without one, a soft default light from above does.
class Light : public Component {
  ENGINE_COMPONENT(Light)
 public:
  Light();
  ~Light() override;
  void Awake() override;

  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.84f, 1};
  float intensity = 1;

  static const std::vector<Light*>& All();
};

}  // namespace engine
