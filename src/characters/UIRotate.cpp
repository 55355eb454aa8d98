/*
 * Two small per-frame animations: a constant spin, and a scale that shuttles between its starting
 * value and mixScale.
 */
#include "src/characters/UIRotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(UIRotate, engine::Component) { fields.Add("Speed", &UIRotate::Speed); }
ENGINE_REGISTER_COMPONENT(UIZoom, engine::Component) {
  fields.Add("Speed", &UIZoom::Speed);
  fields.Add("mixScale", &UIZoom::mixScale);
}

void UIRotate::Update() { transform().Rotate({0, 0, kDegreesPerSecond * engine::Time::deltaTime}); }

void UIZoom::Start() {
  // The starting x scale becomes the upper bound; Update writes one value to all three axes.
  m_currScale = m_noneScale = transform().localScale().x;
  m_small = true;
}

void UIZoom::Update() {
  float step = Speed * engine::Time::deltaTime;
  if (m_small) {
    m_currScale -= step;
    // Clamping before turning stops overshoot: 0.81 less a step of 0.02 gives 0.8, not 0.79.
    if (m_currScale < mixScale) {
      m_currScale = mixScale;
      m_small = false;
    }
  } else {
    m_currScale += step;
    if (m_currScale > m_noneScale) {
      m_currScale = m_noneScale;
      m_small = true;
    }
  }
  transform().SetLocalScale(m_vect * m_currScale);
}
