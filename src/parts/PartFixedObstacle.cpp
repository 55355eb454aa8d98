/*
 * Registers a level piece that ignores contacts and changes neither life nor speed.
 */
#include "src/parts/PartFixedObstacle.h"

ENGINE_REGISTER_COMPONENT(PartFixedObstacle, PartBase) {}

void PartFixedObstacle::TriggerEnter(engine::Collider&) {}
