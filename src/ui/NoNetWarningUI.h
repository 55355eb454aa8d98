#pragma once
#include "engine/core/Component.h"

// The no-network warning; draws above everything.
class NoNetWarningUI : public engine::Component {
  ENGINE_COMPONENT(NoNetWarningUI)
 public:
  void Start() override;
  void Show();
  void Hide();
  void Close();
};
