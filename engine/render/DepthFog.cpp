/*
 * Keeps a process-wide list of every living DepthFog, joined in the constructor and left in the
 * destructor, so All() also returns disabled ones.
 */
#include "engine/render/DepthFog.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(DepthFog, Component) {
  fields.Add("fogColor", &DepthFog::fogColor)
      .Add("density", &DepthFog::density)
      .Add("start", &DepthFog::start)
      .Add("end", &DepthFog::end);
}

namespace {
std::vector<DepthFog*>& Registry() {
  static std::vector<DepthFog*> all;
  return all;
}
}  // namespace

DepthFog::DepthFog() { Registry().push_back(this); }

DepthFog::~DepthFog() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// The returned system is dropped; the call only makes sure the world has one to draw the fog.
void DepthFog::Awake() { World::Current().GetSystem<RenderSystem>(); }

const std::vector<DepthFog*>& DepthFog::All() { return Registry(); }

}  // namespace engine
