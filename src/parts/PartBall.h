#pragma once
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

// A spinning ball: touching it changes life and speed by its values and it disappears.
class PartBall : public PartBase {
  ENGINE_COMPONENT(PartBall)
 public:
  BallEnum Type = static_cast<BallEnum>(0);
  int Value = 0;
  float Speed = 0;
  float m_rotateSpeed = 140;

  void SetData(const PartBallConfig& config);
  void Init() override;
  void TriggerEnter(engine::Collider& other) override;
  void Update() override;
  PartWorth Worth() const override;

 private:
  engine::Ref<engine::GameObject> m_target;
};
