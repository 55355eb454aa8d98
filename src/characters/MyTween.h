#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Moves, scales or turns its transform from a start to an end value, blended by a curve of
// elapsed time. It runs until stopped, played again or deactivated; the curve's own wrap
// modes decide what happens past its last key.
class MyTween : public engine::Component {
  ENGINE_COMPONENT(MyTween)
 public:
  enum class Mode { None = 0, Position = 1, Scale = 2, EulerAngles = 3 };
  enum class Spoce { World = 0, Local = 1 };

  // The curve as templates write it: (time, value) points, or (time, value, inTangent,
  // outTangent) keys, which win when both are given. Made into curve() when loaded.
  std::vector<engine::Vector2> Curve;
  std::vector<engine::Vector4> CurveKeys;
  bool CurveSmooth = false;  // points get smooth slopes instead of straight segments
  engine::CurveWrap CurvePreWrap = engine::CurveWrap::Clamp;
  engine::CurveWrap CurvePostWrap = engine::CurveWrap::Clamp;

  Mode TweenMode = Mode::None;
  Spoce TweenSpoce = Spoce::Local;  // scale is always local
  bool PlayOnEnable = true;
  float TimeScale = 1;  // seconds per curve unit
  engine::Vector3 StartPos{0, 0, 0};
  engine::Vector3 EndPos{0, 0, 0};
  engine::Vector3 StartScale{1, 1, 1};
  engine::Vector3 EndScale{1, 1, 1};
  engine::Vector3 StartAngle{0, 0, 0};
  engine::Vector3 EndAngle{0, 0, 0};

  void OnDeserialized() override;
  void OnEnable() override;
  void OnDisable() override;

  void Play();
  // The value stays where it is.
  void Stop();
  bool isPlaying() const;

  // None until a template or SetCurve gives one.
  const std::optional<engine::AnimationCurve>& curve() const { return m_curve; }
  void SetCurve(std::optional<engine::AnimationCurve> curve) { m_curve = std::move(curve); }

 private:
  void PlayPos();
  void PlayScale();
  void PlayAngle();
  // Calls `update` every frame with the elapsed curve time; when it fails (no curve),
  // `complate` sets the end value and the routine ends.
  engine::Routine Runing(std::function<bool(float)> update, std::function<void()> complate);
  // The curve's blend factor at `p`, clamped to [0, 1]; none without a curve.
  std::optional<float> Factor(float p) const;

  std::optional<engine::AnimationCurve> m_curve;
  engine::RoutineHandle m_routine;
  bool m_running = false;
};
