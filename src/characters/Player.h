#pragma once
#include "engine/core/Component.h"

// The runner the player steers.
class Player : public engine::Component {
  ENGINE_COMPONENT(Player)
 public:
  void SetPause(bool pause) { m_pause = pause; }
  bool paused() const { return m_pause; }

 private:
  bool m_pause = false;
};
