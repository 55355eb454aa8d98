/*
 * Registers the probe as a component; its callbacks are in the header.
 */
#include "tests/engine/physics/PhysicsProbe.h"

namespace physics_test {
ENGINE_REGISTER_COMPONENT(PhysicsProbe, engine::Component) {}
}  // namespace physics_test
