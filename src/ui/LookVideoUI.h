#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

// A one-diamond video offer.
class LookVideoUI : public engine::Component {
  ENGINE_COMPONENT(LookVideoUI)
 public:
  engine::Ref<engine::Text> m_Txt;

  void Start() override;
  void Show();
  void Hide();
  int ByTeamNumAddDiamond() const { return 1; }

 private:
  void OnLook();
  int m_value = 1;
  bool m_hooked = false;
};
