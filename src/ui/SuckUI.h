#pragma once
#include "engine/core/Component.h"

// The tap gauge of the end-of-level sequence.
class SuckUI : public engine::Component {
  ENGINE_COMPONENT(SuckUI)
 public:
  void Show();
  void Hide();
  void Close() {}
};
