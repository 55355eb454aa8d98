/*
 * Moves transforms along lists of points and checks position and facing after each stepped frame.
 * Nearly all tests share one path whose length is known in closed form, so the expected place
 * follows from the distance covered. The path begins where the transform stands, which makes that
 * position an extra point ahead of the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::PathOptions;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::Vector3;

struct PathTest : ::testing::Test {
  engine::World world;
  Transform& Make(const char* name = "runner") { return GameObject::Create(name)->transform(); }
  void Step(int n = 1, float dt = 0.25f) { world.StepFrames(n, dt); }
};

// From the origin: 4 along z, 3 along x, then up 2 and on 4 along z; 4 + 3 + √20 in all, so
// a quarter, a half and three quarters of the way fall on the three segments.
const std::vector<Vector3> kPoints = {{0, 0, 4}, {3, 0, 4}, {3, 2, 8}};
// The last segment runs (0, 2, 4), whose length is the root of 4 + 16.
const float kLength = 7.0f + std::sqrt(20.0f);

TEST_F(PathTest, MovesAtAnEvenSpeedAlongTheSegmentsAndEndsExactlyOnTheLastPoint) {
  Transform& t = Make();
  int done = 0;
  Tween::Path(t, kPoints, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  struct Sample {
    float time;
    Vector3 at;
  };
  // The whole path is about 11.47 long, so these are about 2.87, 5.74 and 8.60. The second lies
  // 5.74 − 4 = 1.74 along x, and the third 8.60 − 7 = 1.60 into the sloping segment.
  const float d1 = 0.25f * kLength, d2 = 0.5f * kLength, d3 = 0.75f * kLength;
  const Sample samples[] = {
      {0.25f, {0, 0, d1}},
      {0.5f, {d2 - 4, 0, 4}},
      {0.75f, Vector3(3, 0, 4) + Vector3(0, 2, 4) * ((d3 - 7) / std::sqrt(20.0f))},
  };
  for (const Sample& s : samples) {
    Step();
    EXPECT_EQ(t.position(), s.at) << "at " << s.time << " s";
  }
  Step();
  // Checked one component at a time as plain floats, so the end has to be the given point itself
  // and not a sum that comes close.
  EXPECT_EQ(t.position().x, 3.0f);
  EXPECT_EQ(t.position().y, 2.0f);
  EXPECT_EQ(t.position().z, 8.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(PathTest, LookAheadTurnsTheTransformAlongThePath) {
  Transform& t = Make();
  // The look-ahead is a share of the path, and one this small keeps the point ahead on the current
  // segment, so the facing is that segment's direction. On the last frame nothing lies ahead, and
  // the facing of the last segment must stay.
  Tween::Path(t, kPoints, 1.0f, PathOptions{.resolution = 10, .lookAhead = 0.001f}).SetEase(Ease::Linear);
  const Vector3 expected[] = {{0, 0, 1}, {1, 0, 0}, Vector3(0, 1, 2).normalized(), Vector3(0, 1, 2).normalized()};
  for (const Vector3& f : expected) {
    Step();
    EXPECT_LT(Vector3::Angle(t.forward(), f), 0.01f) << "degrees off the path's direction";
  }
}

TEST_F(PathTest, WithoutLookAheadTheRotationIsLeftAlone) {
  Transform& t = Make();
  // A yaw of 90° faces along x while the path sets out along z, so any turning would show.
  t.SetEulerAngles({0, 90, 0});
  Tween::Path(t, kPoints, 1.0f);
  Step(4);
  EXPECT_EQ(t.forward(), Vector3(1, 0, 0));
}

TEST_F(PathTest, LocalPathRunsInTheParentsSpace) {
  Transform& parent = Make("parent");
  parent.SetPosition({10, 0, 0});
  Transform& t = Make("child");
  t.SetParent(&parent, false);
  Tween::LocalPath(t, kPoints, 0.5f);
  Step(2);
  // The points are read as local positions; the world position adds the parent's 10 on x.
  EXPECT_EQ(t.localPosition(), Vector3(3, 2, 8));
  EXPECT_EQ(t.position(), Vector3(13, 2, 8));
}

TEST_F(PathTest, BadPathsAreReported) {
  engine::LogCapture log;
  Transform& t = Make();
  TweenHandle empty = Tween::Path(t, std::vector<Vector3>{}, 1.0f);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_TRUE(log.Contains("a path tween needs at least one point", engine::LogLevel::Error));
  // Unlike the empty path, which gives an inactive handle, bad options are only reported: the
  // tween still runs and reaches the last point.
  TweenHandle odd = Tween::Path(t, kPoints, 1.0f, PathOptions{.resolution = 0, .lookAhead = 2.0f});
  EXPECT_TRUE(log.Contains("a path's resolution must be 1 or more; got 0"));
  EXPECT_TRUE(log.Contains("a path's look-ahead must lie in [0, 1]; got 2.000000"));
  EXPECT_TRUE(odd.IsActive());
  Step(4);
  EXPECT_EQ(t.position(), Vector3(3, 2, 8));
}

TEST_F(PathTest, PathOfRepeatedPointsStaysOnThemWithoutTurning) {
  Transform& t = Make();
  t.SetPosition({1, 2, 3});
  // The start matches these points too, so the path has no length and no direction. Dividing by
  // that length would put NaN into the position or the facing.
  const std::vector<Vector3> same = {{1, 2, 3}, {1, 2, 3}};
  Tween::Path(t, same, 0.5f, PathOptions{.lookAhead = 0.1f});
  Step(2);
  EXPECT_EQ(t.position(), Vector3(1, 2, 3));
  EXPECT_EQ(t.forward(), Vector3(0, 0, 1));
}

}  // namespace
