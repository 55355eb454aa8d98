/*
 * Runs the fail panel: either button sends a pooled enter-game message through GameMain and then
 * hides the panel. Show and Hide work by switching the object's active state.
 */
#include "src/ui/FailUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/game/GameMain.h"

ENGINE_REGISTER_COMPONENT(FailUI, engine::Component) {
  fields.Add("m_RetryBtn", &FailUI::m_RetryBtn);
  fields.Add("m_LookBtn", &FailUI::m_LookBtn);
}

void FailUI::Start() {
  // A repeated Start would add the listeners again, and one click would then send the message
  // twice.
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = m_RetryBtn.get()) b->onClick.AddListener([this] { Replay(); });
  if (engine::Button* b = m_LookBtn.get()) b->onClick.AddListener([this] { Replay(); });
}

void FailUI::Replay() {
  GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_EnterGame>()->Fill(false));
  Hide();
}

void FailUI::Show() {
  if (engine::Button* b = m_RetryBtn.get()) b->gameObject().SetActive(false);
  m_mySequence.Kill();
  m_mySequence = engine::Sequence::Create().AppendInterval(2.0f);
  gameObject().SetActive(true);
}

void FailUI::Hide() { gameObject().SetActive(false); }
