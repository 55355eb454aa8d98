#pragma once
#include "engine/core/Object.h"
#include "src/core/Event.h"
#include "src/core/MonoSingleton.h"

class NoNetWarningUI;

// Polls reachability every 0.2 s; shows the no-network warning and tells subscribers once
// per transition.
class NetworkHelper : public MonoSingleton<NetworkHelper> {
  ENGINE_COMPONENT(NetworkHelper)
 public:
  Event<bool> OnStateChange;
  bool State() const { return m_state; }
  void SetState(bool value);
  void Update() override;

 private:
  float m_timeGap = 0.2f;
  float m_time = 0;
  engine::Ref<NoNetWarningUI> m_ui;
  bool m_uiShow = false;
  bool m_state = false;
};
