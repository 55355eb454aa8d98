#pragma once
// Creating tweens. Each creator returns a playing tween whose settings chain:
//
//   Tween::Move(transform, target, 1.2f).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([] { ... });
//
// A tween takes its start value when it begins (after its delay), so a newer tween of the same
// property takes over from wherever an older one left it. Default ease: out-quadratic.
#include <functional>
#include <span>
#include <type_traits>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenValue.h"

namespace engine {

class Transform;

enum class RotateMode {
  Fast,       // each Euler axis turns the shorter way; never a full turn
  Beyond360,  // Euler angles interpolated as numbers: (0, 720, 0) from (0, 0, 0) spins twice
};

struct PathOptions {
  int resolution = 10;  // samples per segment for measuring; straight segments are exact anyway
  float lookAhead = 0;  // > 0: turn to face the path point this fraction of the path ahead
};

class Tween {
 public:
  // Transforms (the transform is the target). Single-axis moves write only their axis, so
  // moves of different axes of one transform run side by side.
  static TweenHandle Move(Transform& t, Vector3 to, float duration);
  static TweenHandle LocalMove(Transform& t, Vector3 to, float duration);
  static TweenHandle MoveX(Transform& t, float to, float duration);
  static TweenHandle MoveY(Transform& t, float to, float duration);
  static TweenHandle MoveZ(Transform& t, float to, float duration);
  static TweenHandle LocalMoveX(Transform& t, float to, float duration);
  static TweenHandle LocalMoveY(Transform& t, float to, float duration);
  static TweenHandle LocalMoveZ(Transform& t, float to, float duration);
  static TweenHandle Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
  static TweenHandle LocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
  static TweenHandle RotateQuaternion(Transform& t, Quaternion to, float duration);
  static TweenHandle LocalRotateQuaternion(Transform& t, Quaternion to, float duration);
  static TweenHandle Scale(Transform& t, Vector3 to, float duration);
  static TweenHandle Scale(Transform& t, float uniform, float duration);

  // Straight segments from the current world (or local) position through `points`, at an even
  // speed along the whole path; ends exactly on the last point.
  static TweenHandle Path(Transform& t, std::span<const Vector3> points, float duration, PathOptions options = {});
  static TweenHandle LocalPath(Transform& t, std::span<const Vector3> points, float duration, PathOptions options = {});

  // Any value through a getter (read once, when the tween begins) and a setter.
  static TweenHandle To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static TweenHandle To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration);
  static TweenHandle To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration);
  static TweenHandle To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion to,
                        float duration);
  static TweenHandle To(std::function<engine::Color()> get, std::function<void(engine::Color)> set, engine::Color to,
                        float duration);

  // From a fixed start value, with no getter.
  static TweenHandle FromTo(float from, float to, float duration, std::function<void(float)> set);
  static TweenHandle FromTo(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> set);
  static TweenHandle FromTo(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> set);
  static TweenHandle FromTo(engine::Color from, engine::Color to, float duration, std::function<void(engine::Color)> set);

  // UI elements, without depending on the UI module: any component type with
  // `Vector2 anchoredPosition() const` / `void SetAnchoredPosition(Vector2)`, or with
  // `float fillAmount() const` / `void SetFillAmount(float)`. The element is the target.
  template <class R>
  static TweenHandle AnchorPos(R& rect, Vector2 to, float duration);
  template <class R>
  static TweenHandle AnchorPosX(R& rect, float to, float duration);
  template <class R>
  static TweenHandle AnchorPosY(R& rect, float to, float duration);
  template <class I>
  static TweenHandle FillAmount(I& image, float to, float duration);

  // A property of `target` through plain accessor functions (what the shortcuts use).
  static TweenHandle Property(Object& target, TweenValueKind kind, TweenGetter get, TweenSetter set, TweenValue to,
                              float duration);
};

// Tweens grouped by target.
class Tweens {
 public:
  // Ends every top-level tween and sequence targeting `target`; the number ended. Tweens
  // inside a sequence end with their sequence.
  static int Kill(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
};

template <class R>
TweenHandle Tween::AnchorPos(R& rect, Vector2 to, float duration) {
  static_assert(std::is_base_of_v<Object, R>, "a UI tween's element must be an engine object");
  return Property(
      rect, TweenValueKind::Vector2, [](Object& o) { return TweenValue::Of(static_cast<R&>(o).anchoredPosition()); },
      [](Object& o, const TweenValue& v) { static_cast<R&>(o).SetAnchoredPosition(v.AsVector2()); }, TweenValue::Of(to),
      duration);
}

template <class R>
TweenHandle Tween::AnchorPosX(R& rect, float to, float duration) {
  static_assert(std::is_base_of_v<Object, R>, "a UI tween's element must be an engine object");
  return Property(
      rect, TweenValueKind::Float, [](Object& o) { return TweenValue::Of(static_cast<R&>(o).anchoredPosition().x); },
      [](Object& o, const TweenValue& v) {
        R& r = static_cast<R&>(o);
        Vector2 p = r.anchoredPosition();
        p.x = v.AsFloat();
        r.SetAnchoredPosition(p);
      },
      TweenValue::Of(to), duration);
}

template <class R>
TweenHandle Tween::AnchorPosY(R& rect, float to, float duration) {
  static_assert(std::is_base_of_v<Object, R>, "a UI tween's element must be an engine object");
  return Property(
      rect, TweenValueKind::Float, [](Object& o) { return TweenValue::Of(static_cast<R&>(o).anchoredPosition().y); },
      [](Object& o, const TweenValue& v) {
        R& r = static_cast<R&>(o);
        Vector2 p = r.anchoredPosition();
        p.y = v.AsFloat();
        r.SetAnchoredPosition(p);
      },
      TweenValue::Of(to), duration);
}

template <class I>
TweenHandle Tween::FillAmount(I& image, float to, float duration) {
  static_assert(std::is_base_of_v<Object, I>, "a UI tween's element must be an engine object");
  return Property(
      image, TweenValueKind::Float, [](Object& o) { return TweenValue::Of(static_cast<I&>(o).fillAmount()); },
      [](Object& o, const TweenValue& v) { static_cast<I&>(o).SetFillAmount(v.AsFloat()); }, TweenValue::Of(to),
      duration);
}

}  // namespace engine
