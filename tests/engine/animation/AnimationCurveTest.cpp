/*
 * Checks curve evaluation as a pure function of keys, tangents, wrap modes and time, without a
 * world or frames. Expected values come from cubic Hermite segments between neighbouring keys,
 * after a time outside the key range has been wrapped or clamped. Keys read as time, value,
 * in-tangent and out-tangent.
 */
#include "engine/animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::AnimationCurve;
using engine::CurveTangents;
using engine::CurveWrap;
using engine::Keyframe;
using engine::Vector2;
using engine::Vector4;

TEST(AnimationCurveTest, EvaluatesInsideAndOutsideItsKeysByTheWrapModes) {
  const Vector2 ramp[] = {{0, 0}, {1, 1}};
  const Vector2 tent[] = {{0, 0}, {1, 2}, {2, 0}};
  // This range starts at 1 and is 2 long, so time 4 lies 3 past the start. Looping leaves 3 - 2 =
  // 1, ping-pong comes back to 4 - 3 = 1, and both read time 2, which is 15.
  const Vector2 shifted[] = {{1, 10}, {3, 20}};
  struct Case {
    const char* name;
    AnimationCurve curve;
    CurveWrap pre, post;
    float t, expected;
  } cases[] = {
      {"linear inside", AnimationCurve::FromPoints(ramp), CurveWrap::Clamp, CurveWrap::Clamp, 0.25f, 0.25f},
      {"on the last key", AnimationCurve::FromPoints(ramp), CurveWrap::Clamp, CurveWrap::Clamp, 1, 1},
      {"clamped after", AnimationCurve::FromPoints(ramp), CurveWrap::Clamp, CurveWrap::Clamp, 7, 1},
      {"clamped before", AnimationCurve::FromPoints(ramp), CurveWrap::Clamp, CurveWrap::Clamp, -3, 0},
      {"looped after", AnimationCurve::FromPoints(ramp), CurveWrap::Clamp, CurveWrap::Loop, 2.25f, 0.25f},
      {"ping-pong after", AnimationCurve::FromPoints(ramp), CurveWrap::Clamp, CurveWrap::PingPong, 1.25f, 0.75f},
      {"looped before", AnimationCurve::FromPoints(ramp), CurveWrap::Loop, CurveWrap::Clamp, -0.25f, 0.75f},
      {"pre wrap leaves the far side alone", AnimationCurve::FromPoints(ramp), CurveWrap::Loop, CurveWrap::Clamp, 1.5f,
       1},
      {"each segment of a polyline", AnimationCurve::FromPoints(tent), CurveWrap::Clamp, CurveWrap::Clamp, 1.5f, 1},
      {"keys away from zero loop over their own range", AnimationCurve::FromPoints(shifted), CurveWrap::Clamp,
       CurveWrap::Loop, 4, 15},
      {"ping-pong of a shifted range", AnimationCurve::FromPoints(shifted), CurveWrap::Clamp, CurveWrap::PingPong, 4, 15},
      {"smooth is symmetric at the middle", AnimationCurve::FromPoints(ramp, CurveTangents::Smooth), CurveWrap::Clamp,
       CurveWrap::Clamp, 0.5f, 0.5f},
      {"smooth eases in", AnimationCurve::FromPoints(ramp, CurveTangents::Smooth), CurveWrap::Clamp, CurveWrap::Clamp,
       0.25f, 0.15625f},
      {"ease-in-out", AnimationCurve::EaseInOut(0, 0, 2, 1), CurveWrap::Clamp, CurveWrap::Clamp, 1.5f, 0.84375f},
      {"a single key is constant", AnimationCurve({{3, 5, 1, 1}}), CurveWrap::Loop, CurveWrap::Loop, -10, 5},
      {"no keys read 0", AnimationCurve(), CurveWrap::Loop, CurveWrap::Loop, 1, 0},
  };
  // Wrap modes are members of the curve, so they are set before Evaluate. The smooth cases follow
  // 3u² - 2u³: u = 0.25 gives 0.1875 - 0.03125 = 0.15625.
  for (Case& c : cases) {
    c.curve.preWrapMode = c.pre;
    c.curve.postWrapMode = c.post;
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
  }
}

TEST(AnimationCurveTest, ExplicitTangentsShapeTheSegment) {
  // Slope 1 on both sides of a 0 → 1 segment is the straight line; slope 0 is the S-curve.
  const Vector4 straight[] = {{0, 0, 1, 1}, {1, 1, 1, 1}};
  const Vector4 overshoot[] = {{0, 0, 0, 4}, {1, 1, 0, 0}};
  EXPECT_NEAR(AnimationCurve::FromKeys(straight).Evaluate(0.3f), 0.3f, 1e-5f);
  // An out-tangent steeper than the chord rises above it.
  EXPECT_GT(AnimationCurve::FromKeys(overshoot).Evaluate(0.3f), 0.3f);
  // At 0.6 the end value adds 0.648 and the tangent 4 * 0.096 = 0.384, so the curve reads 1.032.
  // Values between keys may pass the keys' own range.
  EXPECT_GT(AnimationCurve::FromKeys(overshoot).Evaluate(0.6f), 1.0f);
}

TEST(AnimationCurveTest, KeysAreKeptInTimeOrder) {
  AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}});
  ASSERT_EQ(c.keys().size(), 2u);
  EXPECT_EQ(c.keys().front().time, 0);
  EXPECT_EQ(c.startTime(), 0);
  EXPECT_EQ(c.endTime(), 2);
  // AddKey returns the index at which the key lands: 1 goes between 0 and 2, 5 goes last as index
  // 3, and -1 goes first and shifts the others up.
  EXPECT_EQ(c.AddKey({1, 10, 0, 0}), 1);
  EXPECT_EQ(c.AddKey({5, 50, 0, 0}), 3);
  EXPECT_EQ(c.AddKey({-1, -10, 0, 0}), 0);
  EXPECT_NEAR(c.Evaluate(1), 10, 1e-5f);
  EXPECT_NEAR(c.Evaluate(5), 50, 1e-5f);
}

TEST(AnimationCurveTest, RepeatedTimesAndOddInputAnswerWithoutBlowingUp) {
  // Two keys at one time make a step; nothing divides by the zero-length segment.
  AnimationCurve step = AnimationCurve::FromPoints(std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {2, 1}});
  for (float t : {0.0f, 0.999f, 1.0f, 1.001f, 2.0f}) EXPECT_TRUE(std::isfinite(step.Evaluate(t))) << t;
  EXPECT_NEAR(step.Evaluate(1.5f), 1, 1e-5f);
  EXPECT_NEAR(step.Evaluate(0.5f), 0, 1e-5f);
  AnimationCurve ramp = AnimationCurve::Linear(0, 0, 1, 1);
  ramp.postWrapMode = CurveWrap::Loop;
  // For infinity and NaN only a finite answer is required, not a particular value.
  EXPECT_TRUE(std::isfinite(ramp.Evaluate(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isfinite(ramp.Evaluate(std::numeric_limits<float>::quiet_NaN())));
  // A float near one million still holds the half exactly, so a million whole loops leave 0.5.
  EXPECT_NEAR(ramp.Evaluate(1e6f + 0.5f), 0.5f, 1e-2f);
}

}  // namespace
