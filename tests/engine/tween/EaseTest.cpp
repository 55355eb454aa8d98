/*
 * Checks the ease curves against a table of expected values at three inner points, and checks
 * their behaviour at and beyond the ends of the unit range. Both tests loop over the same rows, so
 * a curve is covered only once it has a row there.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

namespace {

using engine::Ease;

// One curve with its expected values; the name labels failures, since all rows run in one test.
// For InQuad the values are 0.25² = 0.0625, 0.5² = 0.25 and 0.75² = 0.5625.
struct EaseRow {
  Ease ease;
  const char* name;
  float quarter;
  float half;
  float threeQuarters;
};

// Values of the usual closed forms at t = 1/4, 1/2 and 3/4.
const EaseRow kRows[] = {
    {Ease::Linear, "Linear", 0.25f, 0.5f, 0.75f},
    {Ease::InSine, "InSine", 0.0761205f, 0.2928932f, 0.6173166f},
    {Ease::OutSine, "OutSine", 0.3826834f, 0.7071068f, 0.9238795f},
    {Ease::InOutSine, "InOutSine", 0.1464466f, 0.5f, 0.8535534f},
    {Ease::InQuad, "InQuad", 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, "OutQuad", 0.4375f, 0.75f, 0.9375f},
    {Ease::InOutQuad, "InOutQuad", 0.125f, 0.5f, 0.875f},
    {Ease::InCubic, "InCubic", 0.015625f, 0.125f, 0.421875f},
    {Ease::OutCubic, "OutCubic", 0.578125f, 0.875f, 0.984375f},
    {Ease::InOutCubic, "InOutCubic", 0.0625f, 0.5f, 0.9375f},
    {Ease::InQuart, "InQuart", 0.00390625f, 0.0625f, 0.31640625f},
    {Ease::OutQuart, "OutQuart", 0.68359375f, 0.9375f, 0.99609375f},
    {Ease::InOutQuart, "InOutQuart", 0.03125f, 0.5f, 0.96875f},
    {Ease::InQuint, "InQuint", 0.0009765625f, 0.03125f, 0.2373046875f},
    {Ease::OutQuint, "OutQuint", 0.7626953125f, 0.96875f, 0.9990234375f},
    {Ease::InOutQuint, "InOutQuint", 0.015625f, 0.5f, 0.984375f},
    {Ease::InCirc, "InCirc", 0.0317542f, 0.1339746f, 0.3385622f},
    {Ease::OutCirc, "OutCirc", 0.6614378f, 0.8660254f, 0.9682458f},
    {Ease::InOutCirc, "InOutCirc", 0.0669873f, 0.5f, 0.9330127f},
};

TEST(Ease, EveryCurveStartsAtZeroPassesItsKnownValuesAndEndsExactlyAtOne) {
  for (const EaseRow& row : kRows) {
    engine::EaseFunction f = engine::GetEaseFunction(row.ease);
    // The ends are compared exactly, as a tween relies on 0 and 1 to sit on its start and target;
    // the inner points allow for rounding in sines and roots.
    EXPECT_EQ(f(0.0f), 0.0f) << row.name;
    EXPECT_NEAR(f(0.25f), row.quarter, 1e-6f) << row.name;
    EXPECT_NEAR(f(0.5f), row.half, 1e-6f) << row.name;
    EXPECT_NEAR(f(0.75f), row.threeQuarters, 1e-6f) << row.name;
    EXPECT_EQ(f(1.0f), 1.0f) << row.name;
    EXPECT_EQ(engine::EvaluateEase(row.ease, 0.25f), f(0.25f)) << row.name;
  }
}

TEST(Ease, TimeOutsideTheUnitRangeIsClampedToTheEnds) {
  for (const EaseRow& row : kRows) {
    engine::EaseFunction f = engine::GetEaseFunction(row.ease);
    EXPECT_EQ(f(-0.5f), 0.0f) << row.name;
    EXPECT_EQ(f(1.5f), 1.0f) << row.name;
    // NaN has to land on a defined value, here the start, or it would spread into whatever is
    // being eased.
    EXPECT_EQ(f(std::nanf("")), 0.0f) << row.name;
  }
}

}  // namespace
