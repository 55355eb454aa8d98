/*
 * Show starts three separate sets of tweens: the delay before the cancel button, one flight per
 * diamond icon, and the looping arrow. The arrow's update callback turns its position into a
 * multiplier and keeps m_videoAddMoney, the extra on top of the shown reward. OnLook pays that
 * extra if the video succeeds, while the base value is only displayed here. Both buttons hide the
 * screen and lead to Continue, which moves the game on: cancel at once, the video from its
 * callback.
 */
#include "src/ui/SucceedUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/Saturate.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/UIRoot.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"
#include "src/nft/screens/StartUp.h"
#include "src/services/AdPacing.h"
#include "src/services/SoundMgr.h"

ENGINE_REGISTER_COMPONENT(SucceedUI, engine::Component) {
  fields.Add("m_LookBtn", &SucceedUI::m_LookBtn);
  fields.Add("m_CancelBtn", &SucceedUI::m_CancelBtn);
  fields.Add("m_Diamonds", &SucceedUI::m_Diamonds);
  fields.Add("m_DiamondRes", &SucceedUI::m_DiamondRes);
  fields.Add("m_DiamondImg", &SucceedUI::m_DiamondImg);
  fields.Add("m_ValueTxt", &SucceedUI::m_ValueTxt);
  fields.Add("m_FlyEndPos", &SucceedUI::m_FlyEndPos);
  fields.Add("m_arrow", &SucceedUI::m_arrow);
  fields.Add("m_LookTxt", &SucceedUI::m_LookTxt);
}

// Bounds are inclusive and tested from left to right, so their order matters: -155 gives 3, -100
// gives 4, 50 gives 5 and 200 gives 3. There is no lower limit; beyond 220 the result is 0.
int SucceedUI::MultipleAt(float x) {
  if (x <= -155) return 3;
  if (x <= -54) return 4;
  if (x <= 50) return 5;
  if (x <= 158) return 4;
  if (x <= 220) return 3;
  return 0;
}

void SucceedUI::Start() {
  // A second pass would add the listeners again, and one press would then pay and continue twice.
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = m_LookBtn.get()) b->onClick.AddListener([this] { OnLook(); });
  if (engine::Button* b = m_CancelBtn.get()) b->onClick.AddListener([this] { OnCancel(); });
}

// UI world position -> screen point through the UI camera -> local point of the root canvas.
static engine::Vector2 CanvasPoint(engine::Transform* t) {
  // Without a transform or a UI root the result is a default Vector2, so Show needs no null checks
  // of its own.
  if (!t || !UIRoot::HasInstance()) return {};
  UIRoot* root = UIRoot::Instance();
  engine::Camera* cam = root->UICamera.get();
  auto* canvasRect = dynamic_cast<engine::RectTransform*>(&root->transform());
  engine::Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(cam, t->position());
  engine::Vector2 local;
  if (canvasRect) engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, screen, cam, local);
  return local;
}

void SucceedUI::Show(int value, int) {
  m_value = value;
  if (engine::Button* c = m_CancelBtn.get()) c->gameObject().SetActive(false);
  // An earlier Show's delay could otherwise reveal the button before this one's 2 s are over.
  m_mySequence.Kill();
  // The tween callbacks hold this Ref and test get() instead of capturing this, because they run
  // later.
  engine::Ref<SucceedUI> self(this);
  m_mySequence = engine::Sequence::Create().AppendInterval(2.0f).AppendCallback([self] {
    if (SucceedUI* me = self.get())
      if (engine::Button* c = me->m_CancelBtn.get()) c->gameObject().SetActive(true);
  });

  if (!m_resHidden) {
    m_resHidden = true;
    if (engine::RectTransform* res = m_DiamondRes.get()) res->gameObject().SetActive(false);
  }

  engine::Vector2 start = CanvasPoint(m_DiamondImg.get());
  engine::Vector2 end = CanvasPoint(m_FlyEndPos.get());

  // A flight left from an earlier Show would call FlyEnd and be counted in this one, so the old
  // ones end before m_count is reset.
  for (engine::Sequence& s : m_Sequence) s.Kill();
  m_Sequence.clear();
  m_isClose = false;
  m_count = 0;
  for (const engine::Ref<engine::RectTransform>& ref : m_Diamonds) {
    engine::RectTransform* icon = ref.get();
    if (!icon) continue;
    icon->gameObject().SetActive(true);
    icon->SetAnchoredPosition(start);
    engine::Vector2 burst = start + engine::Vector2(static_cast<float>(engine::Random::Range(-50, 50)),
                                                    static_cast<float>(engine::Random::Range(-50, 50)));
    // Only the burst varies in length; the second leg is fixed at 0.4 s. Icons therefore land
    // about 0.5 to 0.8 s after the start, spread out rather than together.
    float burstTime = engine::Random::Range(0.1f, 0.4f);
    engine::Ref<engine::RectTransform> iconRef(icon);
    m_Sequence.push_back(engine::Sequence::Create()
                             .Append(engine::Tween::AnchorPos(*icon, burst, burstTime))
                             .Append(engine::Tween::AnchorPos(*icon, end, 0.4f))
                             .OnComplete([self, iconRef] {
                               SoundExtension::PlaySound(SoundMgr::Instance(), "coin");
                               if (engine::RectTransform* i = iconRef.get()) i->gameObject().SetActive(false);
                               if (SucceedUI* me = self.get()) me->FlyEnd();
                             }));
  }

  if (engine::Text* t = m_ValueTxt.get()) t->SetText("+" + std::to_string(value));

  m_arrowSequence.Kill();
  if (engine::RectTransform* arrow = m_arrow.get()) {
    arrow->SetAnchoredPosition({-220, 71});
    // No zone of the swing's left end yields 0, so the first UpdateArrow sees a change and
    // recomputes the extra for the new m_value. Without the reset, a Show that begins in the last
    // multiplier's zone would keep the old amount.
    m_Multiple = 0;
    m_arrowSequence = engine::Sequence::Create()
                          .Append(engine::Tween::LocalMoveX(*arrow, 220, 2.0f).SetEase(engine::Ease::InOutQuart))
                          .Append(engine::Tween::LocalMoveX(*arrow, -220, 2.0f).SetEase(engine::Ease::InOutQuart))
                          .SetLoops(-1)
                          .OnUpdate([self] {
                            if (SucceedUI* me = self.get()) me->UpdateArrow();
                          });
  }
  gameObject().SetActive(true);
}

void SucceedUI::UpdateArrow() {
  engine::RectTransform* arrow = m_arrow.get();
  if (!arrow) return;
  int m = MultipleAt(arrow->anchoredPosition().x);
  // This runs on every tween update; the amount and the text are rebuilt only when the arrow
  // enters another zone.
  if (m == m_Multiple) return;
  m_Multiple = m;
  // The extra leaves out the base reward: value 100 at multiplier 5 gives 400 here and "+500" in
  // the text. The saturating calls stop at the int limits instead of overflowing.
  m_videoAddMoney = engine::SatMul(m_value, m_Multiple - 1);
  if (engine::Text* t = m_LookTxt.get()) t->SetText("+" + std::to_string(engine::SatAdd(m_value, m_videoAddMoney)));
}

// Each flight calls this from its OnComplete, so the last call kills sequences while one of them
// is still inside its own callback.
void SucceedUI::FlyEnd() {
  m_count += 1;
  if (m_count == static_cast<int>(m_Diamonds.size())) {
    for (engine::Sequence& s : m_Sequence) s.Kill();
    m_Sequence.clear();
    m_isClose = true;
  }
}

// The arrow loops without end, so it has to be stopped here. The cancel delay and the flights are
// left to the next Show, which kills them.
void SucceedUI::Hide() {
  m_arrowSequence.Kill();
  m_arrowSequence = {};
  gameObject().SetActive(false);
}

// Static, so the video callback can use it without touching this component.
void SucceedUI::Continue() {
  NFT::start_up::GameResult([] {
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_EnterGame>()->Fill(true));
  });
}

void SucceedUI::OnLook() {
  // Copied at the press, so the amount paid is the one under the arrow then, whatever a later Show
  // does to the member. The callback continues the game whether or not the video succeeded; only
  // the payment depends on success.
  int add = m_videoAddMoney;
  VideoADPlayMgr::Instance()->Open([add](bool success) {
    if (success) User::Instance()->Data().money = engine::SatAdd(User::Instance()->Data().money, add);
    Continue();
  });
  Hide();
}

void SucceedUI::OnCancel() {
  Continue();
  Hide();
}
