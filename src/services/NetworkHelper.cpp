/*
 * Checks the connection at intervals and, when it is lost or comes back, switches the warning
 * screen and notifies subscribers.
 */
#include "src/services/NetworkHelper.h"

#include "engine/core/Time.h"
#include "src/core/UIRoot.h"
#include "src/services/Utility.h"
#include "src/ui/NoNetWarningUI.h"

ENGINE_REGISTER_COMPONENT(NetworkHelper, engine::Component) {}

void NetworkHelper::Update() {
  m_time += engine::Time::deltaTime;
  if (m_time > m_timeGap) {
    SetState(Utility::CheckIsNetWork());
    // Drops the excess instead of carrying it over: with frames of 0.15 s the check runs every 0.3
    // s.
    m_time = 0;
  }
}

void NetworkHelper::SetState(bool value) {
  m_state = value;
  if (value) {
    // m_uiShow marks the transition, so a connection that is up from the start raises no event.
    if (!m_uiShow) return;
    if (NoNetWarningUI* ui = m_ui.get()) ui->Hide();
    m_uiShow = false;
    OnStateChange(true);
  } else {
    if (m_uiShow) return;
    if (!m_ui) m_ui = UIRoot::Instance()->LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI");
    if (NoNetWarningUI* ui = m_ui.get()) ui->Show();
    m_uiShow = true;
    OnStateChange(false);
  }
}
