/*
 * Lists every living Light from constructor to destructor, in creation order, whether or not it is
 * active; choosing among them is left to the caller of All().
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light, Component) {
  fields.Add("lightType", &Light::type).Add("color", &Light::color).Add("intensity", &Light::intensity);
}

namespace {
std::vector<Light*>& Registry() {
  static std::vector<Light*> all;
  return all;
}
}  // namespace

Light::Light() { Registry().push_back(this); }

Light::~Light() {
  auto& all = Registry();
  // Erasing keeps the order of the rest, which "first light" depends on.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Light::Awake() { World::Current().GetSystem<RenderSystem>(); }

const std::vector<Light*>& Light::All() { return Registry(); }

}  // namespace engine
