#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

class HitCheck;

// A parked car (or a crate stack): a hit costs life and speed and knocks its pieces loose;
// its floor sensor makes the girl jump over it.
class PartCar : public PartBase {
  ENGINE_COMPONENT(PartCar)
 public:
  int m_life = -2;
  float m_speed = -0.1f;

  void Init() override;
  void TriggerFloor(engine::Collider& other) override;
  void TriggerEnter(engine::Collider& other) override;
  PartWorth Worth() const override;

  const std::vector<engine::Ref<HitCheck>>& allHit() const { return m_allHit; }

 private:
  std::vector<engine::Ref<HitCheck>> m_allHit;
};
