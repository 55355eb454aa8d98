#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/timer/Timer.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

// The tap gauge of the end-of-level sequence: taps for 3 s, at most 10 count; the count goes
// to the level manager exactly once.
class SuckUI : public engine::Component {
  ENGINE_COMPONENT(SuckUI)
 public:
  static constexpr int TIME = 3;

  engine::Ref<engine::Button> btn;
  engine::Ref<engine::Image> FillAmountImg;  // fill 1 = empty gauge, 0 = full
  engine::Ref<engine::Text> Txt;

  void Awake() override;
  void Show();
  void Hide();
  void ClearTimer();
  void Close() {}
  void SetTxt();
  void SetSuck();

  int count() const { return m_count; }

 private:
  void OnTap();
  engine::TimerHandle m_Timer;
  int m_count = 0;
  int m_time = 0;
  bool m_hooked = false;
};
