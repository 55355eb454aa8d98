/*
 * Declares a panel whose two buttons share one private handler.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Button;
}

// The fail screen: both buttons replay the saved level.
class FailUI : public engine::Component {
  ENGINE_COMPONENT(FailUI)
 public:
  static constexpr int value = 100;
  engine::Ref<engine::Button> m_RetryBtn;
  engine::Ref<engine::Button> m_LookBtn;

  void Start() override;
  void Show();
  void Hide();

 private:
  void Replay();
  // Kept as a member so that Show can kill the earlier sequence before starting another.
  engine::Sequence m_mySequence;
  bool m_hooked = false;
};
