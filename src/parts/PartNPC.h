#pragma once
#include "src/parts/PartBase.h"

// A standing animal: touching it turns the player into "animal_" + Value for a while.
class PartNPC : public PartBase {
  ENGINE_COMPONENT(PartNPC)
 public:
  int Value = 1;

  void SetData(const PartNPCConfig& config);
  void TriggerEnter(engine::Collider& other) override;
  // The new skin is faster for a while.
  PartWorth Worth() const override;
};
