#pragma once
#include "engine/core/Component.h"

// A bare panel on the HUD.
class FlyUI : public engine::Component {
  ENGINE_COMPONENT(FlyUI)
 public:
  void Show();
  void Hide();
  void Close() {}
};
