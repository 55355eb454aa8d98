#pragma once
#include "engine/core/Component.h"

// The lifetime of a pooled effect: after Duration seconds (when AutoDestroy) it deactivates
// and goes back to the pool.
class EffectParam : public engine::Component {
  ENGINE_COMPONENT(EffectParam)
 public:
  bool AutoDestroy = true;
  float Duration = 1;

  void OnEnable() override;
  void Update() override;
  void Remove();
  float elapsed() const { return m_tempTime; }

 private:
  float m_tempTime = 0;
};
