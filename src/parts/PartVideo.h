#pragma once
#include "src/parts/PartBase.h"

// A roadside screen; inert.
class PartVideo : public PartBase {
  ENGINE_COMPONENT(PartVideo)
 public:
  void TriggerEnter(engine::Collider& other) override;
};
