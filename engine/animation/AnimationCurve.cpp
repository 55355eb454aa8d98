/*
 * Builds curves from keys and evaluates them as cubic Hermite segments. The factories all go
 * through the constructor, which sorts the keys by time; AddKey keeps that order, and Evaluate
 * relies on it for its binary search. Evaluate first maps the time into the key range with
 * WrapTime, then blends the two keys around it.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Keys at the same time give 0 instead of a division by zero.
float Slope(const Keyframe& a, const Keyframe& b) {
  float dt = b.time - a.time;
  return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
  std::stable_sort(m_keys.begin(), m_keys.end(), EarlierKey);
}

AnimationCurve AnimationCurve::FromPoints(std::span<const Vector2> points, CurveTangents tangents) {
  std::vector<Keyframe> keys;
  keys.reserve(points.size());
  for (Vector2 p : points) keys.push_back({p.x, p.y, 0, 0});
  // The constructor sorts the points, so the tangents are worked out afterwards, between true
  // neighbours in time.
  AnimationCurve c(std::move(keys));
  std::vector<Keyframe>& k = c.m_keys;
  const size_t n = k.size();
  for (size_t i = 0; i < n; ++i) {
    if (tangents == CurveTangents::Linear) {
      // One slope serves both ends of the segment, which makes the cubic a straight line: (0, 0)
      // to (2, 4) gives 2 on each side.
      if (i + 1 < n) k[i].outTangent = k[i + 1].inTangent = Slope(k[i], k[i + 1]);
    } else if (i > 0 && i + 1 < n) {
      // The slope across both neighbours: (0, 0), (1, 3), (2, 4) gives the middle key 2. The end
      // keys keep 0.
      k[i].inTangent = k[i].outTangent = Slope(k[i - 1], k[i + 1]);
    }
  }
  // A linear curve continues its end segments' slopes into its end keys.
  if (tangents == CurveTangents::Linear && n > 1) {
    // No segment reads these outer tangents yet; they count once AddKey puts a key beyond the end.
    k.front().inTangent = k.front().outTangent;
    k.back().outTangent = k.back().inTangent;
  }
  return c;
}

AnimationCurve AnimationCurve::FromKeys(std::span<const Vector4> keys) {
  std::vector<Keyframe> k;
  k.reserve(keys.size());
  for (Vector4 v : keys) k.push_back({v.x, v.y, v.z, v.w});
  return AnimationCurve(std::move(k));
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  const Vector2 points[] = {{timeStart, valueStart}, {timeEnd, valueEnd}};
  return FromPoints(points, CurveTangents::Linear);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Zero tangents give a smooth step: from (0, 0) to (1, 1), time 0.25 evaluates to 0.15625.
  return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
  // Goes after keys of equal time, as the stable sort would place it. The neighbours' tangents are
  // left alone.
  auto index = std::upper_bound(m_keys.begin(), m_keys.end(), key, EarlierKey) - m_keys.begin();
  m_keys.insert(m_keys.begin() + index, key);
  return static_cast<int>(index);
}

// Needs at least one key. With keys from 1 to 3, time 3.5 becomes 1.5 under Loop and 2.5 under
// PingPong. A time exactly at the end is not wrapped, so it keeps the last key's value.
float AnimationCurve::WrapTime(float time) const {
  const float start = m_keys.front().time, end = m_keys.back().time, length = end - start;
  CurveWrap mode = time < start ? preWrapMode : time > end ? postWrapMode : CurveWrap::Clamp;
  if (length <= 0 || mode == CurveWrap::Clamp) return std::clamp(time, start, end);
  if (mode == CurveWrap::Loop) return start + Mathf::Repeat(time - start, length);
  return start + Mathf::PingPong(time - start, length);
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0;
  // NaN and infinity cannot be placed between keys, so they get the first value.
  if (m_keys.size() == 1 || !std::isfinite(time)) return m_keys.front().value;
  time = WrapTime(time);
  // The segment [a, b] that holds `time`: b is the first key later than it.
  auto later = std::upper_bound(m_keys.begin(), m_keys.end(), Keyframe{time, 0, 0, 0}, EarlierKey);
  if (later == m_keys.end()) return m_keys.back().value;
  if (later == m_keys.begin()) return m_keys.front().value;
  const Keyframe& a = *(later - 1);
  const Keyframe& b = *later;
  // Above 0 without a check, since a.time <= time < b.time.
  const float dt = b.time - a.time;
  const float s = (time - a.time) / dt, s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, so dt scales them to the segment's 0 to 1 range.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
         (s3 - s2) * dt * b.inTangent;
}

}  // namespace engine
