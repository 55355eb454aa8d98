/*
 * Runs a swinging pointer that the player stops with a tap to pick a multiplier. OnShow resets the
 * state and starts MyPingPong, whose tween polls for the tap on each update and starts the
 * opposite swing when it completes. OnOver freezes the angle and hands over to the CountDown
 * routine, which turns it into a field, pulses that field's text, reports the multiplier and hides
 * the panel.
 */
#include "src/ui/LotteryUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(LotteryUI, engine::Component) {
  fields.Add("m_Arrows", &LotteryUI::m_Arrows);
  fields.Add("m_textArr", &LotteryUI::m_textArr);
}

int LotteryUI::MultipleAt(float angle, int* field) {
  // Limits are tested from the highest down, and an angle equal to a limit falls to the next
  // field: 41 gives field 2. For example, 30 gives field 2 and multiplier 4, while 0 gives field 3
  // and multiplier 5.
  int f = angle > 41 ? 1 : angle > 17.8f ? 2 : angle > -15.4f ? 3 : angle > -40.3f ? 4 : 5;
  if (field) *field = f;
  static constexpr int kMultiple[] = {3, 4, 5, 4, 3};
  return kMultiple[f - 1];
}

void LotteryUI::OnShow(engine::Vector3, std::function<void(int)> callFun) {
  m_callFun = std::move(callFun);
  m_forward = true;
  m_pause = false;
  gameObject().SetActive(true);
  if (engine::Transform* a = m_Arrows.get()) a->SetLocalRotation(engine::Quaternion::identity());
  m_vect = engine::Vector3::zero();
  // A countdown left from an earlier stop would otherwise call the new callback and hide the
  // reopened panel.
  StopRoutine(m_countDown);
  m_countDown = {};
  m_time = engine::Time::realtimeSinceStartup;
  MyPingPong({0, 0, 56}, {0, 0, -56});
}

void LotteryUI::MyPingPong(engine::Vector3 from, engine::Vector3 to) {
  engine::Transform* a = m_Arrows.get();
  if (!a) return;
  // The tween callbacks hold a Ref and check it, because the component may be gone when they run.
  engine::Ref<LotteryUI> self(this);
  engine::Tween::LocalRotate(*a, to, 1.0f)
      .SetEase(engine::Ease::InOutSine)
      .OnUpdate([self] {
        LotteryUI* me = self.get();
        // Taps in the first 0.2 s after OnShow are ignored, so the press that opened the panel
        // does not also stop the pointer.
        if (me && engine::Time::realtimeSinceStartup - me->m_time > 0.2f && engine::Input::GetMouseButtonDown(0))
          me->OnOver();
      })
      .OnComplete([self, from, to] {
        if (LotteryUI* me = self.get()) me->MyPingPong(to, from);
      });
}

void LotteryUI::OnOver() {
  engine::Transform* a = m_Arrows.get();
  if (!a) return;
  m_angle = a->localEulerAngles().z;
  // Brings the angle into the signed range MultipleAt expects: 350 becomes -10, which is field 3.
  if (m_angle > 180) m_angle -= 360;
  engine::Tweens::Kill(a);
  StopRoutine(m_countDown);
  m_countDown = StartRoutine(CountDown());
}

engine::Routine LotteryUI::CountDown() {
  int field = 0;
  int multiple = MultipleAt(m_angle, &field);
  m_mySequence.Kill();
  engine::Text* t =
      static_cast<size_t>(field) <= m_textArr.size() ? m_textArr[static_cast<size_t>(field - 1)].get() : nullptr;
  if (t) {
    engine::Transform& tf = t->transform();
    // Five loops of 0.2 s take 1 s, so the pulse ends within the 1.2 s wait below.
    m_mySequence = engine::Sequence::Create()
                       .Append(engine::Tween::Scale(tf, 1.3f, 0.1f))
                       .Append(engine::Tween::Scale(tf, 1.0f, 0.1f))
                       .SetLoops(5);
  }
  co_await engine::Wait(1.2f);
  if (m_callFun) m_callFun(multiple);
  gameObject().SetActive(false);
}
