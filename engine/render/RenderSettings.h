#pragma once
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/System.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {

// Scene-wide look of the current world: fog, sky and ambient light. Each world has its own,
// so a new world starts from the defaults.
class RenderSettings : public System {
 public:
  RenderSettings();
  // The settings of World::Current().
  static RenderSettings& current();

  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  float fogDensity = 0.01f;
  Color ambientLight{0.45f, 0.45f, 0.45f, 1};
  // The sky: its "_Tint" colour shades a vertical gradient. None: the camera's clear colour.
  std::shared_ptr<Material> skybox;
};

}  // namespace engine
