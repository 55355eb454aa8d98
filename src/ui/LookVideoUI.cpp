/*
 * Offers a coin for watching a video. Show sets the amount and its label, the look button opens
 * the video and hides the panel, and the result callback pays only on success. Paying updates the
 * user's money, saves it, then sends the new total as a message.
 */
#include "src/ui/LookVideoUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/core/Saturate.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"
#include "src/services/AdPacing.h"

ENGINE_REGISTER_COMPONENT(LookVideoUI, engine::Component) {
  fields.Add("m_Txt", &LookVideoUI::m_Txt);
  fields.Add("m_LookBtn", &LookVideoUI::m_LookBtn);
  fields.Add("m_CloseBtn", &LookVideoUI::m_CloseBtn);
}

void LookVideoUI::Start() {
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = m_CloseBtn.get()) b->onClick.AddListener([this] { Hide(); });
  if (engine::Button* b = m_LookBtn.get()) b->onClick.AddListener([this] { OnLook(); });
}

void LookVideoUI::Show() {
  m_value = 1;
  gameObject().SetActive(true);
  if (engine::Text* txt = m_Txt.get()) txt->SetText("+" + std::to_string(1));
}

void LookVideoUI::Hide() { gameObject().SetActive(false); }

void LookVideoUI::OnLook() {
  // The callback captures a copy of the amount and not the panel, so it doesn't depend on the
  // panel still existing when the result arrives.
  int value = m_value;
  VideoADPlayMgr::Instance()->Open([value](bool result) {
    engine::Log::Info(std::string(" 看视频返回的状态 ") + (result ? "True" : "False"));
    if (!result) return;
    User* user = User::Instance();
    user->Data().money = engine::SatAdd(user->Data().money, value);
    user->save();
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(user->Data().money));
  });
  Hide();
}
