#pragma once
#include "src/parts/PartBase.h"

// Scenery with a solid collider; no reaction of its own.
class PartFixedObstacle : public PartBase {
  ENGINE_COMPONENT(PartFixedObstacle)
 public:
  void TriggerEnter(engine::Collider& other) override;
};
