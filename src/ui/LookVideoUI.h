/*
 * Declares a component for a video offer panel that holds references to a text and two buttons and
 * reports a fixed diamond amount of 1.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// A one-diamond video offer.
class LookVideoUI : public engine::Component {
  ENGINE_COMPONENT(LookVideoUI)
 public:
  engine::Ref<engine::Text> m_Txt;
  engine::Ref<engine::Button> m_LookBtn, m_CloseBtn;

  void Start() override;
  void Show();
  void Hide();
  int ByTeamNumAddDiamond() const { return 1; }

 private:
  void OnLook();
  int m_value = 1;
  bool m_hooked = false;
};
