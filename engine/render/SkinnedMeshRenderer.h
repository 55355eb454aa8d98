#pragma once
#include "engine/render/MeshRenderer.h"

namespace engine {

// A character's body: drawn like a mesh renderer (there is no skinning of its own; the
// animation moves child transforms). Defaults to a capsule.
class SkinnedMeshRenderer : public MeshRenderer {
  ENGINE_COMPONENT(SkinnedMeshRenderer)
 public:
  SkinnedMeshRenderer() { mesh = "capsule"; }
};

}  // namespace engine
