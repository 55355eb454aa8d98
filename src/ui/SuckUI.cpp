/*
 * Counts taps and passes the count to the level manager at the tenth tap or at the third tick of a
 * one-second timer, whichever comes first. Both ends call SetSuck before Hide, and Hide cancels
 * the timer, so a round ended by taps gets no second report from the clock. Show has to open each
 * round, because it alone resets the count and the time.
 */
#include "src/ui/SuckUI.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/game/GameLevelMgr.h"
#include "src/services/SoundMgr.h"
#include "src/ui/UITweens.h"

ENGINE_REGISTER_COMPONENT(SuckUI, engine::Component) {
  fields.Add("btn", &SuckUI::btn);
  fields.Add("FillAmountImg", &SuckUI::FillAmountImg);
  fields.Add("Txt", &SuckUI::Txt);
}

void SuckUI::Awake() {
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = btn.get()) b->onClick.AddListener([this] { OnTap(); });
}

void SuckUI::OnTap() {
  m_count += 1;
  if (engine::Image* img = FillAmountImg.get()) {
    // The running tween is ended first, so that two never write the fill at once. Three taps lead
    // to a fill of 0.7.
    engine::Tweens::Kill(img);
    ui_tweens::Fill(*img, 1.0f - static_cast<float>(m_count) / 10.0f, 0.1f);
  }
  SoundExtension::PlaySound(SoundMgr::Instance(), "absorb");
  if (m_count > 9) {
    SetSuck();
    Hide();
  }
}

void SuckUI::Show() {
  if (engine::Image* img = FillAmountImg.get()) {
    engine::Tweens::Kill(img);
    img->SetFillAmount(1);
  }
  m_count = 0;
  gameObject().SetActive(true);
  m_time = 0;
  SetTxt();
  ClearTimer();
  m_Timer = engine::Timers::Every(1.0f, [this] {
    m_time += 1;
    SetTxt();
    // The text goes 3, 2, 1, 0; the tick that shows 0 also ends the round.
    if (m_time > 2) {
      SetSuck();
      Hide();
    }
  });
  m_Timer.SetOwner(this);
}

void SuckUI::SetTxt() {
  if (engine::Text* t = Txt.get()) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, TIME - m_time);
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    t->SetText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  }
}

void SuckUI::SetSuck() { GameLevelMgr::Instance()->SuckCountEnd(m_count); }

void SuckUI::ClearTimer() {
  m_Timer.Cancel();
  m_Timer = {};
}

void SuckUI::Hide() {
  ClearTimer();
  gameObject().SetActive(false);
}
