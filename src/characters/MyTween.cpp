/*
 * Plays a curve-driven change of position, scale or angles on its own transform. OnDeserialized
 * builds the curve from the template's fields, and Play starts one Runing routine for the chosen
 * mode. Each mode hands that routine two callbacks, one that applies the value for a curve time
 * and one that sets the end value. An update that finds no curve ends the routine; with a curve it
 * goes on until it is stopped.
 */
#include "src/characters/MyTween.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using engine::Vector3;

ENGINE_REGISTER_COMPONENT(MyTween, engine::Component) {
  fields.Add("Curve", &MyTween::Curve);
  fields.Add("CurveKeys", &MyTween::CurveKeys);
  fields.Add("CurveSmooth", &MyTween::CurveSmooth);
  fields.Add("CurvePreWrap", &MyTween::CurvePreWrap);
  fields.Add("CurvePostWrap", &MyTween::CurvePostWrap);
  fields.Add("TweenMode", &MyTween::TweenMode);
  fields.Add("TweenSpoce", &MyTween::TweenSpoce);
  fields.Add("PlayOnEnable", &MyTween::PlayOnEnable);
  fields.Add("TimeScale", &MyTween::TimeScale);
  fields.Add("StartPos", &MyTween::StartPos);
  fields.Add("EndPos", &MyTween::EndPos);
  fields.Add("StartScale", &MyTween::StartScale);
  fields.Add("EndScale", &MyTween::EndScale);
  fields.Add("StartAngle", &MyTween::StartAngle);
  fields.Add("EndAngle", &MyTween::EndAngle);
}

// The old curve is replaced even when both lists are empty, which leaves none, and Play then goes
// straight to the end value.
void MyTween::OnDeserialized() {
  std::optional<engine::AnimationCurve> c;
  if (!CurveKeys.empty())
    c = engine::AnimationCurve::FromKeys(CurveKeys);
  else if (!Curve.empty())
    c = engine::AnimationCurve::FromPoints(Curve,
                                           CurveSmooth ? engine::CurveTangents::Smooth : engine::CurveTangents::Linear);
  if (c) {
    c->preWrapMode = CurvePreWrap;
    c->postWrapMode = CurvePostWrap;
  }
  m_curve = std::move(c);
}

void MyTween::OnEnable() {
  if (PlayOnEnable) Play();
}

// Deactivation ends the routine; the value stays.
void MyTween::OnDisable() { m_running = false; }

void MyTween::Play() {
  // Two routines must not write the same transform, so the earlier one is stopped first.
  Stop();
  switch (TweenMode) {
    case Mode::Position: PlayPos(); break;
    case Mode::Scale: PlayScale(); break;
    case Mode::EulerAngles: PlayAngle(); break;
    case Mode::None: break;
  }
}

void MyTween::Stop() {
  if (m_routine) StopRoutine(m_routine);
  m_routine = {};
  // A stopped routine never reaches its own line that clears the flag, so it is cleared here.
  m_running = false;
}

bool MyTween::isPlaying() const { return m_running; }

std::optional<float> MyTween::Factor(float p) const {
  if (!m_curve || m_curve->empty()) return std::nullopt;
  return engine::Mathf::Clamp01(m_curve->Evaluate(p));
}

void MyTween::PlayPos() {
  // The space is fixed when play starts, while StartPos and EndPos are read anew on each update,
  // so changes to them show at once.
  const bool local = TweenSpoce == Spoce::Local;
  auto set = [this, local](Vector3 v) {
    if (local)
      transform().SetLocalPosition(v);
    else
      transform().SetPosition(v);
  };
  set(StartPos);
  m_routine = StartRoutine(Runing(
      [this, set](float p) {
        std::optional<float> f = Factor(p);
        if (f) set(Vector3::Lerp(StartPos, EndPos, *f));
        return f.has_value();
      },
      [this, set] { set(EndPos); }));
}

void MyTween::PlayScale() {
  transform().SetLocalScale(StartScale);
  m_routine = StartRoutine(Runing(
      [this](float p) {
        std::optional<float> f = Factor(p);
        if (f) transform().SetLocalScale(Vector3::Lerp(StartScale, EndScale, *f));
        return f.has_value();
      },
      [this] { transform().SetLocalScale(EndScale); }));
}

// Angles are blended number by number, not along the shortest turn: from 350 to 10 degrees, the
// halfway value is 180.
void MyTween::PlayAngle() {
  const bool local = TweenSpoce == Spoce::Local;
  auto set = [this, local](Vector3 e) {
    if (local)
      transform().SetLocalEulerAngles(e);
    else
      transform().SetEulerAngles(e);
  };
  set(StartAngle);
  m_routine = StartRoutine(Runing(
      [this, set](float p) {
        std::optional<float> f = Factor(p);
        if (f) set(Vector3::Lerp(StartAngle, EndAngle, *f));
        return f.has_value();
      },
      [this, set] { set(EndAngle); }));
}

// The callbacks are taken by value because the routine needs them after its caller has returned.
engine::Routine MyTween::Runing(std::function<bool(float)> update, std::function<void()> complate) {
  m_running = true;
  float elapsed = 0;
  for (;;) {
    elapsed += engine::Time::deltaTime;
    // With TimeScale 2, one second of play reads the curve at 0.5. A TimeScale of 0 holds it at
    // curve time 0 instead of dividing by zero.
    if (!update(TimeScale != 0 ? elapsed / TimeScale : 0)) break;
    co_await engine::NextFrame();
  }
  m_running = false;
  complate();
}
