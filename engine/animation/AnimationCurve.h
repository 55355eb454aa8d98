#pragma once
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// One key of a curve: the slopes on either side shape the cubic (Hermite) segments.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// What a curve answers before its first key (pre) or after its last (post).
enum class CurveWrap {
  Clamp = 0,     // hold the end key's value
  Loop = 1,      // repeat the key range
  PingPong = 2,  // repeat it forwards, then backwards
};

enum class CurveTangents {
  Linear,  // straight lines between keys
  Smooth,  // slopes through the neighbouring keys; flat at the two ends
};

// A float of time made of keys. Templates give one as a list of (time, value) points or of
// (time, value, inTangent, outTangent) keys.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time (equal times keep their order).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve FromPoints(std::span<const Vector2> points, CurveTangents tangents = CurveTangents::Linear);
  static AnimationCurve FromKeys(std::span<const Vector4> keys);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat at both ends.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // Inserts in time order; the index it took.
  int AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return m_keys; }
  bool empty() const { return m_keys.empty(); }
  // 0 without keys.
  float startTime() const { return m_keys.empty() ? 0 : m_keys.front().time; }
  float endTime() const { return m_keys.empty() ? 0 : m_keys.back().time; }

  // 0 without keys; the one value with one key.
  float Evaluate(float time) const;

  CurveWrap preWrapMode = CurveWrap::Clamp;
  CurveWrap postWrapMode = CurveWrap::Clamp;

 private:
  float WrapTime(float time) const;
  std::vector<Keyframe> m_keys;
};

}  // namespace engine
