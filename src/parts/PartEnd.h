#pragma once
#include "engine/core/Routine.h"
#include "src/parts/PartBase.h"

// The end stretch: sets the end of the progress range and hands the player and the girl
// their finishing moves when they cross its floor sensor.
class PartEnd : public PartBase {
  ENGINE_COMPONENT(PartEnd)
 public:
  static constexpr float kPlayerDelay = 0.1f;

  void Init() override;
  void TriggerFloor(engine::Collider& other) override;
  void OnActive() {}

  // The girl's side point for a draw r in [0, 1]: left when r <= 0.5.
  static const char* SidePointFor(float r) { return r <= 0.5f ? "leftPoint" : "rightPoint"; }

 private:
  engine::Routine PlayerMoveEnd(float posX);
};
