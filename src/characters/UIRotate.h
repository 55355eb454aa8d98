#pragma once
#include "engine/core/Component.h"

// Spins a UI piece about its own z axis at a fixed 100 degrees per second.
class UIRotate : public engine::Component {
  ENGINE_COMPONENT(UIRotate)
 public:
  static constexpr float kDegreesPerSecond = 100;
  float Speed = 100;  // kept for the templates; the spin rate is fixed
  void Update() override;
};

// A 1 → mixScale → 1 breathing of a UI piece at Speed per second.
class UIZoom : public engine::Component {
  ENGINE_COMPONENT(UIZoom)
 public:
  float Speed = 0.4f;
  float mixScale = 0.8f;
  void Start() override;
  void Update() override;
  float currentScale() const { return m_currScale; }

 private:
  bool m_small = true;
  float m_currScale = 1;
  float m_noneScale = 1;
  engine::Vector3 m_vect{1, 1, 1};
};
