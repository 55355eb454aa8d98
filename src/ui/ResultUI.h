#pragma once
#include "engine/core/Component.h"

// The win screen.
class SucceedUI : public engine::Component {
  ENGINE_COMPONENT(SucceedUI)
 public:
  void Show(int value, int nipple);
};

// The fail screen.
class FailUI : public engine::Component {
  ENGINE_COMPONENT(FailUI)
 public:
  void Show();
};
