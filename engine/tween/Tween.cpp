/*
 * Turns each animation request into a filled-in tween record and returns a handle to it. The
 * transform shortcuts go through Property, which stores plain accessor functions beside the object
 * they act on. The To and FromTo overloads wrap typed functions so that they trade in TweenValue,
 * and end in Custom; paths are checked and stored by MakePath. No animated value is read or
 * written while a tween is being created: TweenSystem does that through the stored accessors when
 * it renders the record. The calls that end or look up tweens by target forward to the system, and
 * answer 0 or false when there is none.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {

// NaN fails the >= test and infinity fails isfinite, so both become 0 just as a negative number
// does. A duration of 0 is valid: the tween writes its end value on its first step.
float CheckedDuration(float seconds) {
  if (seconds >= 0 && std::isfinite(seconds)) return seconds;
  Log::Error("a tween's duration must be 0 s or more; got " + std::to_string(seconds) + ", using 0");
  return 0;
}

// An unchecked downcast. It holds because the accessors below are paired only with a Transform& by
// the creators in this file.
Transform& AsTransform(Object& o) { return static_cast<Transform&>(o); }

// Local is a template argument so that each variant is a plain function, which Property can store
// without a capture.
template <bool Local>
TweenValue GetPos(Object& o) {
  return TweenValue::Of(Local ? AsTransform(o).localPosition() : AsTransform(o).position());
}
template <bool Local>
void SetPos(Object& o, const TweenValue& v) {
  if (Local)
    AsTransform(o).SetLocalPosition(v.AsVector3());
  else
    AsTransform(o).SetPosition(v.AsVector3());
}

// One axis, read and written against the live value of the others.
template <bool Local, int Axis>
TweenValue GetAxis(Object& o) {
  // The start value is a single float, so the other two axes never enter the tween's
  // interpolation.
  Vector3 p = Local ? AsTransform(o).localPosition() : AsTransform(o).position();
  return TweenValue::Of(Axis == 0 ? p.x : Axis == 1 ? p.y : p.z);
}
// The position is read again on every write, so an X and a Y tween on one transform do not undo
// each other. With the position at (1, 2, 3) and Axis 1, a value of 5 writes (1, 5, 3).
template <bool Local, int Axis>
void SetAxis(Object& o, const TweenValue& v) {
  Transform& t = AsTransform(o);
  Vector3 p = Local ? t.localPosition() : t.position();
  (Axis == 0 ? p.x : Axis == 1 ? p.y : p.z) = v.AsFloat();
  if (Local)
    t.SetLocalPosition(p);
  else
    t.SetPosition(p);
}

template <bool Local>
TweenValue GetEuler(Object& o) {
  return TweenValue::Of(Local ? AsTransform(o).localEulerAngles() : AsTransform(o).eulerAngles());
}
// The angles are passed on as they come, so values past 360 reach the transform unwrapped while a
// tween is under way.
template <bool Local>
void SetEuler(Object& o, const TweenValue& v) {
  if (Local)
    AsTransform(o).SetLocalEulerAngles(v.AsVector3());
  else
    AsTransform(o).SetEulerAngles(v.AsVector3());
}

template <bool Local>
TweenValue GetRotation(Object& o) {
  return TweenValue::Of(Local ? AsTransform(o).localRotation() : AsTransform(o).rotation());
}
template <bool Local>
void SetRotation(Object& o, const TweenValue& v) {
  // The value may be the caller's own goal or a product of two rotations, neither of which has to
  // be of unit length.
  Quaternion q = v.AsQuaternion().normalized();
  if (Local)
    AsTransform(o).SetLocalRotation(q);
  else
    AsTransform(o).SetRotation(q);
}

// Scale has only a local form, so there is no Local switch here.
TweenValue GetScale(Object& o) { return TweenValue::Of(AsTransform(o).localScale()); }
void SetScale(Object& o, const TweenValue& v) { AsTransform(o).SetLocalScale(v.AsVector3()); }

// Makes a value tween driven by function objects. It has neither subject nor target, so no
// object's destruction ends it unless SetTarget is called later. A null fixedStart means that the
// start value comes from the getter when the tween begins.
TweenHandle Custom(TweenValueKind kind, std::function<TweenValue()> get, std::function<void(const TweenValue&)> set,
                   TweenValue to, float duration, const TweenValue* fixedStart) {
  TweenSystem* sys = TweenSystem::ForNewTween();
  // Without a world the error is already logged, and the caller gets an empty handle.
  if (!sys) return {};
  TweenId id = sys->Create(TweenKind::Value);
  // The record was created on the line before and is not killed, so Lookup finds it.
  TweenRecord& r = *sys->Lookup(id);
  r.def.duration = CheckedDuration(duration);
  r.def.valueKind = kind;
  r.def.customGet = std::move(get);
  r.def.customSet = std::move(set);
  r.def.end = to;
  if (fixedStart) {
    r.def.fixedStart = true;
    // Copied into the record, so the pointer need only be valid during this call.
    r.def.start = *fixedStart;
  }
  return TweenHandle(id);
}

// Adapts a typed getter and setter to TweenValue. `unpack` is the TweenValue member that turns a
// value back into T, and it must match `kind`, which decides how the value is interpolated.
template <class T>
TweenHandle GetterSetter(TweenValueKind kind, std::function<T()> get, std::function<void(T)> set, T to, float duration,
                         T (TweenValue::*unpack)() const) {
  // Tested before wrapping, because the lambdas built below are never empty even when the function
  // inside them is.
  if (!get || !set) {
    Log::Error("a tween needs both a getter and a setter");
    return {};
  }
  return Custom(
      kind, [g = std::move(get)] { return TweenValue::Of(g()); },
      [s = std::move(set), unpack](const TweenValue& v) { s((v.*unpack)()); }, TweenValue::Of(to), duration, nullptr);
}

// As GetterSetter, but the start value is known now, so no getter is stored and none is read when
// the tween begins.
template <class T>
TweenHandle Fixed(TweenValueKind kind, T from, T to, float duration, std::function<void(T)> set,
                  T (TweenValue::*unpack)() const) {
  if (!set) {
    Log::Error("a tween needs a setter");
    return {};
  }
  TweenValue start = TweenValue::Of(from);
  return Custom(
      kind, nullptr, [s = std::move(set), unpack](const TweenValue& v) { s((v.*unpack)()); }, TweenValue::Of(to),
      duration, &start);
}

// A path without points is refused, while options out of range are logged and corrected so that
// the tween still runs.
TweenHandle MakePath(Transform& t, std::span<const Vector3> points, float duration, PathOptions options, bool local) {
  if (points.empty()) {
    Log::Error("a path tween needs at least one point");
    return {};
  }
  if (options.resolution < 1) {
    Log::Error("a path's resolution must be 1 or more; got " + std::to_string(options.resolution));
    options.resolution = 1;
  }
  // Written as a negated >= so that NaN is caught as well.
  if (!(options.lookAhead >= 0) || options.lookAhead > 1) {
    Log::Error("a path's look-ahead must lie in [0, 1]; got " + std::to_string(options.lookAhead));
    // NaN becomes 0, which turns facing off; other values go to the nearer bound, so 1.5 becomes 1
    // and -0.2 becomes 0.
    options.lookAhead = std::isnan(options.lookAhead) ? 0.0f : Mathf::Clamp01(options.lookAhead);
  }
  TweenSystem* sys = TweenSystem::ForNewTween();
  if (!sys) return {};
  TweenId id = sys->Create(TweenKind::Path);
  TweenRecord& r = *sys->Lookup(id);
  r.def.duration = CheckedDuration(duration);
  // The span only borrows the caller's points, so they are copied for use after this call returns.
  // The starting position is not among them; it is put in front when the tween begins.
  r.def.points.assign(points.begin(), points.end());
  r.def.resolution = options.resolution;
  r.def.lookAhead = options.lookAhead;
  r.def.localPath = local;
  r.def.hasTarget = r.def.hasSubject = true;
  // The subject is the object that gets moved, the target is the one used for grouping. They start
  // out equal, and SetTarget changes only the target.
  r.def.target = r.def.subject = Ref<Object>(&t);
  return TweenHandle(id);
}

}  // namespace

// Both accessors receive the same `target` object, so they may cast it to the type the caller
// passed in.
TweenHandle Tween::Property(Object& target, TweenValueKind kind, TweenGetter get, TweenSetter set, TweenValue to,
                            float duration) {
  if (!get || !set) {
    Log::Error("a property tween needs both a getter and a setter");
    return {};
  }
  TweenSystem* sys = TweenSystem::ForNewTween();
  if (!sys) return {};
  TweenId id = sys->Create(TweenKind::Value);
  TweenRecord& r = *sys->Lookup(id);
  r.def.duration = CheckedDuration(duration);
  r.def.valueKind = kind;
  r.def.get = get;
  r.def.set = set;
  r.def.end = to;
  // These flags record that a reference was set, so that one reading null later means a destroyed
  // object and not a tween that never had one.
  r.def.hasTarget = r.def.hasSubject = true;
  r.def.target = r.def.subject = Ref<Object>(&target);
  return TweenHandle(id);
}

// Takes no start value: the position is read when the tween begins, not at this call.
TweenHandle Tween::Move(Transform& t, Vector3 to, float duration) {
  return Property(t, TweenValueKind::Vector3, GetPos<false>, SetPos<false>, TweenValue::Of(to), duration);
}
TweenHandle Tween::LocalMove(Transform& t, Vector3 to, float duration) {
  return Property(t, TweenValueKind::Vector3, GetPos<true>, SetPos<true>, TweenValue::Of(to), duration);
}
TweenHandle Tween::MoveX(Transform& t, float to, float duration) {
  return Property(t, TweenValueKind::Float, GetAxis<false, 0>, SetAxis<false, 0>, TweenValue::Of(to), duration);
}
TweenHandle Tween::MoveY(Transform& t, float to, float duration) {
  return Property(t, TweenValueKind::Float, GetAxis<false, 1>, SetAxis<false, 1>, TweenValue::Of(to), duration);
}
TweenHandle Tween::MoveZ(Transform& t, float to, float duration) {
  return Property(t, TweenValueKind::Float, GetAxis<false, 2>, SetAxis<false, 2>, TweenValue::Of(to), duration);
}
TweenHandle Tween::LocalMoveX(Transform& t, float to, float duration) {
  return Property(t, TweenValueKind::Float, GetAxis<true, 0>, SetAxis<true, 0>, TweenValue::Of(to), duration);
}
TweenHandle Tween::LocalMoveY(Transform& t, float to, float duration) {
  return Property(t, TweenValueKind::Float, GetAxis<true, 1>, SetAxis<true, 1>, TweenValue::Of(to), duration);
}
TweenHandle Tween::LocalMoveZ(Transform& t, float to, float duration) {
  return Property(t, TweenValueKind::Float, GetAxis<true, 2>, SetAxis<true, 2>, TweenValue::Of(to), duration);
}

// The mode only picks how the goal is worked out. From 350 to 10 degrees, the shorter way turns 20
// forward, while Beyond360 counts down through 340.
TweenHandle Tween::Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
  return Property(t, mode == RotateMode::Beyond360 ? TweenValueKind::EulerLiteral : TweenValueKind::EulerShortest,
                  GetEuler<false>, SetEuler<false>, TweenValue::Of(euler), duration);
}
TweenHandle Tween::LocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
  return Property(t, mode == RotateMode::Beyond360 ? TweenValueKind::EulerLiteral : TweenValueKind::EulerShortest,
                  GetEuler<true>, SetEuler<true>, TweenValue::Of(euler), duration);
}
// Interpolates the rotation as a whole with a slerp, where Rotate treats the three Euler angles as
// separate numbers.
TweenHandle Tween::RotateQuaternion(Transform& t, Quaternion to, float duration) {
  return Property(t, TweenValueKind::Quaternion, GetRotation<false>, SetRotation<false>, TweenValue::Of(to), duration);
}
TweenHandle Tween::LocalRotateQuaternion(Transform& t, Quaternion to, float duration) {
  return Property(t, TweenValueKind::Quaternion, GetRotation<true>, SetRotation<true>, TweenValue::Of(to), duration);
}
TweenHandle Tween::Scale(Transform& t, Vector3 to, float duration) {
  return Property(t, TweenValueKind::Vector3, GetScale, SetScale, TweenValue::Of(to), duration);
}
// Forwards to the Vector3 overload, so all three axes share one tween.
TweenHandle Tween::Scale(Transform& t, float uniform, float duration) {
  return Scale(t, Vector3{uniform, uniform, uniform}, duration);
}

TweenHandle Tween::Path(Transform& t, std::span<const Vector3> points, float duration, PathOptions options) {
  return MakePath(t, points, duration, options, false);
}
// Points are in the parent's space, and a look-ahead turns the local rotation to match.
TweenHandle Tween::LocalPath(Transform& t, std::span<const Vector3> points, float duration, PathOptions options) {
  return MakePath(t, points, duration, options, true);
}

// The overloads of To differ only in value type; kind and unpacking member have to be changed
// together.
TweenHandle Tween::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  return GetterSetter<float>(TweenValueKind::Float, std::move(get), std::move(set), to, duration, &TweenValue::AsFloat);
}
TweenHandle Tween::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
  return GetterSetter<Vector2>(TweenValueKind::Vector2, std::move(get), std::move(set), to, duration,
                               &TweenValue::AsVector2);
}
TweenHandle Tween::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration) {
  return GetterSetter<Vector3>(TweenValueKind::Vector3, std::move(get), std::move(set), to, duration,
                               &TweenValue::AsVector3);
}
TweenHandle Tween::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion to,
                      float duration) {
  return GetterSetter<Quaternion>(TweenValueKind::Quaternion, std::move(get), std::move(set), to, duration,
                                  &TweenValue::AsQuaternion);
}
TweenHandle Tween::To(std::function<engine::Color()> get, std::function<void(engine::Color)> set, engine::Color to,
                      float duration) {
  return GetterSetter<engine::Color>(TweenValueKind::Color, std::move(get), std::move(set), to, duration,
                                     &TweenValue::AsColor);
}

// Since the start is fixed, a delayed tween still starts from `from`, whatever the setter's value
// has become meanwhile.
TweenHandle Tween::FromTo(float from, float to, float duration, std::function<void(float)> set) {
  return Fixed<float>(TweenValueKind::Float, from, to, duration, std::move(set), &TweenValue::AsFloat);
}
TweenHandle Tween::FromTo(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> set) {
  return Fixed<Vector2>(TweenValueKind::Vector2, from, to, duration, std::move(set), &TweenValue::AsVector2);
}
TweenHandle Tween::FromTo(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> set) {
  return Fixed<Vector3>(TweenValueKind::Vector3, from, to, duration, std::move(set), &TweenValue::AsVector3);
}
TweenHandle Tween::FromTo(engine::Color from, engine::Color to, float duration, std::function<void(engine::Color)> set) {
  return Fixed<engine::Color>(TweenValueKind::Color, from, to, duration, std::move(set), &TweenValue::AsColor);
}

// Uses Find, so asking to end tweens is no error when there is no world. A null target ends
// nothing and returns 0.
int Tweens::Kill(const Object* target, bool complete) {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->KillTarget(target, complete) : 0;
}

int Tweens::KillAll(bool complete) {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->KillAll(complete) : 0;
}

// Paused tweens and those still waiting out their delay count too; tweens inside a sequence do
// not.
bool Tweens::IsTweening(const Object* target) {
  TweenSystem* s = TweenSystem::Find();
  return s && s->CountTarget(target) > 0;
}

}  // namespace engine
