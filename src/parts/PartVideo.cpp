#include "src/parts/PartVideo.h"

ENGINE_REGISTER_COMPONENT(PartVideo, PartBase) {}

void PartVideo::SetData(const PartConfigBase&) {}

void PartVideo::TriggerEnter(engine::Collider&) {}
