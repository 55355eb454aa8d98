#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

RenderSettings::RenderSettings() : skybox(std::make_shared<Material>("Skybox")) {
  skybox->SetColor("_Tint", Color{0.5f, 0.5f, 0.5f, 1});
}

RenderSettings& RenderSettings::current() {
  World& w = World::Current();
  // Whoever sets up the look of a scene wants it drawn.
  w.GetSystem<RenderSystem>();
  return w.GetSystem<RenderSettings>();
}

}  // namespace engine
