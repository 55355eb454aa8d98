#pragma once
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

namespace engine {
class BoxCollider;
}

// A pad that changes the player's life and speed in up to three ticks while the player
// stays inside its box.
class PartArea : public PartBase {
  ENGINE_COMPONENT(PartArea)
 public:
  static constexpr float kTick = 0.3f;
  static constexpr int kTicks = 3;

  int Value = 0;
  float Speed = 0;

  void SetData(const PartAreaConfig& config);
  void Init() override;
  void TriggerEnter(engine::Collider& other) override;
  void Update() override;
  PartWorth Worth() const override;

  bool ticking() const { return m_bo; }
  int ticksLeft() const { return m_num; }

 private:
  bool m_bo = false;
  float m_time = 0;
  int m_num = 0;
  engine::Ref<engine::BoxCollider> m_box;
};
