#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine::Quaternion;
using engine::Vector3;

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

TEST(EulerTest, RotationsTurnTheWayALeftHandedWorldExpects) {
  struct Case {
    Vector3 euler, in, out;
  };
  const Case cases[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // pitching +x looks down
      {{0, 0, 90}, Vector3::up(), Vector3::left()},       // rolling +z tips up to the left
      {{0, 180, 0}, Vector3::right(), Vector3::left()},
      // z, then x, then y: roll up to the left, then yaw that left to forward.
      {{0, 90, 90}, Vector3::up(), Vector3::forward()},
      // x then y: look down, and turning about y keeps looking down.
      {{90, 90, 0}, Vector3::forward(), Vector3::down()},
      // z then x: roll leaves forward alone, pitch takes it down.
      {{90, 0, 90}, Vector3::forward(), Vector3::down()},
      {{90, 0, 90}, Vector3::up(), Vector3::left()},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
}

TEST(EulerTest, EulerIsYawTimesPitchTimesRoll) {
  const Vector3 angles[] = {{10, 20, 30}, {-45, 170, 80}, {89, -30, 200}};
  for (Vector3 e : angles) {
    Quaternion composed = Quaternion::Euler(0, e.y, 0) * Quaternion::Euler(e.x, 0, 0) * Quaternion::Euler(0, 0, e.z);
    EXPECT_TRUE(Quaternion::Euler(e) == composed);
  }
}

TEST(EulerTest, ReadBackAnglesLieInZeroTo360AndRebuildTheSameRotation) {
  struct Case {
    Vector3 in, expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},    {{0, 720, 0}, {0, 0, 0}},         {{0, -360, 0}, {0, 0, 0}},
      {{45, 180, 0}, {45, 180, 0}}, {{0, 0, 359.5f}, {0, 0, 359.5f}}, {{80, 270, 10}, {80, 270, 10}},
  };
  for (const Case& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    EXPECT_TRUE(Near(e, c.expected, 2e-3f)) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
  // Any input: each angle in [0, 360) and the same rotation back, gimbal lock included.
  const Vector3 any[] = {{90, 30, 0}, {-90, 10, 40}, {120, 50, 60}, {200, -100, 300}, {1e-4f, -1e-4f, 0}};
  for (Vector3 in : any) {
    Vector3 e = Quaternion::Euler(in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler(in)), 0.05f)
        << in.x << "," << in.y << "," << in.z;
  }
}

TEST(LookRotationTest, LooksAlongTheDirectionWithUpKeptUpward) {
  const Vector3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0.2f, -5, 0.1f}};
  for (Vector3 d : dirs) {
    Quaternion q = Quaternion::LookRotation(d);
    EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized()));
    EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f) << "no roll";
    EXPECT_GE((q * Vector3::up()).y, 0.0f);
  }
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::right()) == Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::back()) == Quaternion::Euler(0, 180, 0));
  // Straight up or down, or nothing: still a rotation, never NaN.
  for (Vector3 d : {Vector3::up(), Vector3::down(), Vector3::zero()}) {
    Quaternion q = Quaternion::LookRotation(d);
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    if (d != Vector3::zero()) {
      EXPECT_TRUE(Near(q * Vector3::forward(), d));
    }
  }
}

TEST(MathTest, AnglesAndLerpsFollowTheShorterWayAndClamp) {
  EXPECT_FLOAT_EQ(engine::Mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(engine::Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(engine::Mathf::DeltaAngle(0, 180), 180);
  EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2), {10, 0, 0}));
  EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, -1), {0, 0, 0}));
  EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90, 1e-4f);
  Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 100, 0);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 1e-2f);
  EXPECT_TRUE(Quaternion::RotateTowards(a, b, 500) == b);
  // Equality within 1e-5 in length.
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
}

TEST(MatrixTest, TrsInverseAndPointsAgree) {
  engine::Matrix4x4 m = engine::Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  Vector3 p{0.5f, -1, 2};
  EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p));
  EXPECT_TRUE(Near(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3}));
  EXPECT_TRUE(Near(m.MultiplyVector({0, 0, 1}), Quaternion::Euler(10, 20, 30) * Vector3{0, 0, 4}));
}

// Euler angles skip the trigonometry of zero angles and TRS fills its matrix in place; a level
// plays and exports the same only if they give the general products' values bit for bit (the
// sign of a zero included: an exported -0 is a changed file).
TEST(MathTest, EulerAndTrsShortcutsGiveExactlyTheGeneralProducts) {
  const float angles[] = {0.0f, -0.0f, 1e-3f, 0.75f, -17.5f, 45, 90, 180, 270, 359.9f, 360, -720, 12345.6f};
  const Vector3 scales[] = {{1, 1, 1}, {2, 0.5f, -3}, {0, 1, 1e-6f}};
  auto same = [](Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  int i = 0;
  for (float x : angles)
    for (float y : angles)
      for (float z : angles) {
        Quaternion general = Quaternion::AngleAxis(y, Vector3::up()) * Quaternion::AngleAxis(x, Vector3::right()) *
                             Quaternion::AngleAxis(z, Vector3::forward());
        Quaternion q = Quaternion::Euler(x, y, z);
        ASSERT_EQ(std::memcmp(&q, &general, sizeof q), 0)
            << x << "," << y << "," << z;
        Vector3 s = scales[i++ % 3];
        engine::Matrix4x4 m = engine::Matrix4x4::TRS({1, 2, 3}, q.normalized(), s);
        Quaternion r = q.normalized();
        ASSERT_TRUE(same({m.m[0], m.m[1], m.m[2]}, r * Vector3{s.x, 0, 0})) << x << "," << y << "," << z;
        ASSERT_TRUE(same({m.m[4], m.m[5], m.m[6]}, r * Vector3{0, s.y, 0})) << x << "," << y << "," << z;
        ASSERT_TRUE(same({m.m[8], m.m[9], m.m[10]}, r * Vector3{0, 0, s.z})) << x << "," << y << "," << z;
      }
}

}  // namespace
