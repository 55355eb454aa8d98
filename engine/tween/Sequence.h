#pragma once
#include <functional>

#include "engine/tween/TweenHandle.h"

namespace engine {

// A timeline of tweens and callbacks that plays as one tween. Tweens given to it must be
// fresh (not yet begun); from then on they belong to the sequence, start when the timeline
// reaches them, and end with it. Items are added before the sequence begins (the frame after
// it was created); later additions are refused with an error.
//
//   Sequence::Create()
//       .Append(Tween::MoveZ(doll, z1, 2.0f).SetEase(Ease::Linear))
//       .Insert(0.0f, Tween::MoveY(doll, top, 1.0f).SetEase(Ease::OutCirc))
//       .Insert(1.0f, Tween::MoveY(doll, 0.0f, 1.0f).SetEase(Ease::InCirc))
//       .OnUpdate([&] { ... })
//       .OnComplete([&] { ... });
class Sequence : public BasicTween<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(TweenId id) { m_id = id; }

  static Sequence Create();

  // At the current end of the timeline.
  Sequence Append(TweenHandle tween) const;
  // At the start of the item added last.
  Sequence Join(TweenHandle tween) const;
  // At `atTime` seconds; the timeline grows to hold it.
  Sequence Insert(float atTime, TweenHandle tween) const;
  Sequence AppendInterval(float seconds) const;
  // Shifts everything already in the timeline later.
  Sequence PrependInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float atTime, std::function<void()> fn) const;
};

extern template class BasicTween<Sequence>;

}  // namespace engine
