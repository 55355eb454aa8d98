/*
 * Registers a screen part whose contact handler does nothing.
 */
#include "src/parts/PartVideo.h"

ENGINE_REGISTER_COMPONENT(PartVideo, PartBase) {}

void PartVideo::TriggerEnter(engine::Collider&) {}
