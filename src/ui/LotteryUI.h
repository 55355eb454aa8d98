#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

// A stop-the-needle panel: the pointer "Arrows" swings over five prize fields; a tap stops it,
// the field under it pulses and 1.2 s later its multiplier goes to the caller.
class LotteryUI : public engine::Component {
  ENGINE_COMPONENT(LotteryUI)
 public:
  engine::Ref<engine::Transform> m_Arrows;
  std::vector<engine::Ref<engine::Text>> m_textArr;  // the five prize fields, left to right
  void OnShow(engine::Vector3 pos, std::function<void(int)> callFun);
  void MyPingPong(engine::Vector3 from, engine::Vector3 to);
  void OnOver();

  // The multiplier and field (1..5) for a stop at `angle` degrees, folded into (-180, 180].
  static int MultipleAt(float angle, int* field = nullptr);
  float angle() const { return m_angle; }

 private:
  engine::Routine CountDown();

  float m_angle = 0;
  engine::Vector3 m_vect;
  float m_speed = 90;
  bool m_forward = false, m_pause = false;
  std::function<void(int)> m_callFun;
  engine::Sequence m_mySequence;
  engine::Sequence m_arrowSequence;
  float m_time = 0;
  engine::RoutineHandle m_countDown;
};
