/*
 * Registers the component under MeshRenderer, adding no fields of its own.
 */
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer, MeshRenderer) {}

}  // namespace engine
