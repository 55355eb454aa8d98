#pragma once
// Easing curves: pure functions from normalised time t in [0, 1] to progress, 0 at t = 0 and
// exactly 1 at t = 1 (inputs outside [0, 1] are clamped, so end values land exactly).
#include <cmath>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InCirc,
  OutCirc,
  InOutCirc,
};

// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

using EaseFunction = float (*)(float);

namespace ease {

namespace detail {
inline constexpr float kHalfPi = 1.57079632679489661923f;
inline constexpr float kPi = 3.14159265358979323846f;
inline float Pow(float v, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= v;
  return r;
}
// The polynomial families differ only in their power.
inline float In(float t, int n) { return Pow(t, n); }
inline float Out(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
inline float InOut(float t, int n) {
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}
}  // namespace detail

// Every curve is pinned at both ends so float rounding never leaves a tween short of its goal.
#define ENGINE_EASE(name, expr) \
  inline float name(float t) { \
    if (!(t > 0.0f)) return 0.0f; \
    if (t >= 1.0f) return 1.0f; \
    return (expr); \
  }

ENGINE_EASE(Linear, t)
ENGINE_EASE(InSine, 1.0f - std::cos(t * detail::kHalfPi))
ENGINE_EASE(OutSine, std::sin(t* detail::kHalfPi))
ENGINE_EASE(InOutSine, -(std::cos(detail::kPi* t) - 1.0f) * 0.5f)
ENGINE_EASE(InQuad, detail::In(t, 2))
ENGINE_EASE(OutQuad, detail::Out(t, 2))
ENGINE_EASE(InOutQuad, detail::InOut(t, 2))
ENGINE_EASE(InCubic, detail::In(t, 3))
ENGINE_EASE(OutCubic, detail::Out(t, 3))
ENGINE_EASE(InOutCubic, detail::InOut(t, 3))
ENGINE_EASE(InQuart, detail::In(t, 4))
ENGINE_EASE(OutQuart, detail::Out(t, 4))
ENGINE_EASE(InOutQuart, detail::InOut(t, 4))
ENGINE_EASE(InQuint, detail::In(t, 5))
ENGINE_EASE(OutQuint, detail::Out(t, 5))
ENGINE_EASE(InOutQuint, detail::InOut(t, 5))
ENGINE_EASE(InCirc, 1.0f - std::sqrt(1.0f - t * t))
ENGINE_EASE(OutCirc, std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)))
ENGINE_EASE(InOutCirc, t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                                : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) * 0.5f)

#undef ENGINE_EASE

}  // namespace ease

inline EaseFunction GetEaseFunction(Ease e) {
  switch (e) {
    case Ease::Linear: return ease::Linear;
    case Ease::InSine: return ease::InSine;
    case Ease::OutSine: return ease::OutSine;
    case Ease::InOutSine: return ease::InOutSine;
    case Ease::InQuad: return ease::InQuad;
    case Ease::OutQuad: return ease::OutQuad;
    case Ease::InOutQuad: return ease::InOutQuad;
    case Ease::InCubic: return ease::InCubic;
    case Ease::OutCubic: return ease::OutCubic;
    case Ease::InOutCubic: return ease::InOutCubic;
    case Ease::InQuart: return ease::InQuart;
    case Ease::OutQuart: return ease::OutQuart;
    case Ease::InOutQuart: return ease::InOutQuart;
    case Ease::InQuint: return ease::InQuint;
    case Ease::OutQuint: return ease::OutQuint;
    case Ease::InOutQuint: return ease::InOutQuint;
    case Ease::InCirc: return ease::InCirc;
    case Ease::OutCirc: return ease::OutCirc;
    case Ease::InOutCirc: return ease::InOutCirc;
  }
  return ease::OutQuad;
}

inline float EvaluateEase(Ease e, float t) { return GetEaseFunction(e)(t); }

}  // namespace engine
