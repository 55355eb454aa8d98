/*
 * Builds a small two-object hierarchy from template JSON, steps a world at a fixed frame time and
 * reads back the transform that the tween drives. Make is the way into each test and needs a live
 * TestWorld first, since the objects it instantiates belong to that world. Expected values follow
 * from frames / 60 = seconds, divided by the TimeScale field and put through the curve. The
 * parent's offset of 10 on x makes local and world results differ.
 */
#include "src/characters/MyTween.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// The MyTween of "Mover", a child of "Parent" at (10, 0, 0), made from a template whose
// MyTween entry has the given fields.
MyTween* Make(const std::string& fields) {
  // The fields go in right after the type entry, so they must be a non-empty list of JSON members
  // without a comma at either end. The closing brackets end the component, its list, Mover, the
  // children and Parent.
  std::string json = R"({"name":"Parent","transform":{"position":[10,0,0]},"children":[{"name":"Mover",)"
                     R"("components":[{"type":"MyTween",)" +
                     fields + "}]}]}";
  std::string error;
  auto t = engine::Template::Parse(json, "mytween.prefab.json", false, &error);
  // A gtest ASSERT needs a void function, so the failure is recorded here and null goes back for
  // the caller's own ASSERT_TRUE to stop on.
  EXPECT_TRUE(t) << error;
  if (!t) return nullptr;
  engine::Transform* mover = t->Instantiate()->transform().Find("Mover");
  return mover ? mover->gameObject().GetComponent<MyTween>() : nullptr;
}

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// TimeScale 2 stretches the 0 to 1 curve over two seconds: after 60 frames the curve is read at
// 0.5, which gives x = 4 * 0.5 = 2. Reaching the end of a clamped curve does not stop the tween,
// so isPlaying stays true after 180 frames.
TEST(MyTweenTest, AClampedCurveReachesItsEndAfterTimeScaleSecondsAndHoldsWhileRunning) {
  testing_support::TestWorld w;
  MyTween* t = Make(R"("Curve":[[0,0],[1,1]],"TweenMode":1,"TimeScale":2,"StartPos":[0,0,0],"EndPos":[4,0,0])");
  ASSERT_TRUE(t);
  ExpectNear(t->transform().localPosition(), {0, 0, 0}, "starts at its start value");
  w.Frames(60);
  ExpectNear(t->transform().localPosition(), {2, 0, 0}, "half way after 1 s");
  w.Frames(60);
  ExpectNear(t->transform().localPosition(), {4, 0, 0}, "at the end after 2 s");
  w.Frames(60);
  ExpectNear(t->transform().localPosition(), {4, 0, 0}, "held");
  EXPECT_TRUE(t->isPlaying());
}

TEST(MyTweenTest, WithoutACurveEachModeJumpsToItsEndValueOnPlay) {
  struct Case {
    const char* name;
    std::string fields;
    // Lambdas without captures convert to this plain function pointer, so a case can choose the
    // property it reads.
    Vector3 (*read)(const engine::Transform&);
    Vector3 expected;
  } cases[] = {
      {"local position",
       R"("TweenMode":1,"EndPos":[1,2,3])",
       [](const engine::Transform& t) { return t.localPosition(); },
       {1, 2, 3}},
      {"world position",
       R"("TweenMode":1,"TweenSpoce":0,"EndPos":[1,2,3])",
       [](const engine::Transform& t) { return t.position(); },
       {1, 2, 3}},
      {"scale",
       R"("TweenMode":2,"StartScale":[1,1,1],"EndScale":[2,3,4])",
       [](const engine::Transform& t) { return t.localScale(); },
       {2, 3, 4}},
      {"local angles",
       R"("TweenMode":3,"EndAngle":[0,90,0])",
       [](const engine::Transform& t) { return t.localEulerAngles(); },
       {0, 90, 0}},
  };
  // No frame is stepped here: the end value must be in place as soon as the template is
  // instantiated, and the tween must already have ended. A new world for each case keeps the
  // objects of the cases apart.
  for (const Case& c : cases) {
    testing_support::TestWorld w;
    MyTween* t = Make(c.fields);
    ASSERT_TRUE(t) << c.name;
    ExpectNear(c.read(t->transform()), c.expected, c.name);
    EXPECT_FALSE(t->isPlaying()) << c.name;
  }
}

// Half a second in, world z is 6 * 0.5 = 3. World x stays 0, so under the parent at x = 10 the
// local x must be -10.
TEST(MyTweenTest, WorldSpaceMovesThroughWorldPositionsUnderAMovedParent) {
  testing_support::TestWorld w;
  MyTween* t = Make(R"("Curve":[[0,0],[1,1]],"TweenMode":1,"TweenSpoce":0,"StartPos":[0,0,0],"EndPos":[0,0,6])");
  ASSERT_TRUE(t);
  ExpectNear(t->transform().position(), {0, 0, 0}, "world start");
  w.Frames(30);
  ExpectNear(t->transform().position(), {0, 0, 3}, "world half way");
  ExpectNear(t->transform().localPosition(), {-10, 0, 3}, "local value follows");
}

TEST(MyTweenTest, StopHoldsTheValueAndPlayStartsAgainFromTheStart) {
  testing_support::TestWorld w;
  MyTween* t = Make(R"("Curve":[[0,0],[1,1]],"TweenMode":2,"StartScale":[1,1,1],"EndScale":[3,3,3])");
  ASSERT_TRUE(t);
  w.Frames(30);
  t->Stop();
  EXPECT_FALSE(t->isPlaying());
  Vector3 held = t->transform().localScale();
  // 30 frames are half of the one-second curve, so the scale is 1 + 2 * 0.5 = 2.
  EXPECT_NEAR(held.x, 2, 1e-3f);
  w.Frames(30);
  ExpectNear(t->transform().localScale(), held, "stopped");
  // Played between frames, its first step already counts the frame it is played in.
  t->Play();
  EXPECT_NEAR(t->transform().localScale().x, 1 + 2 * kFrame, 1e-3f);
  // With the frame counted by Play this makes 15 frames, or 0.25 s: 1 + 2 * 0.25 = 1.5.
  w.Frames(14);
  EXPECT_NEAR(t->transform().localScale().x, 1.5f, 1e-3f);
}

TEST(MyTweenTest, DeactivationEndsItAndEnablingPlaysAfreshUnlessPlayOnEnableIsOff) {
  for (bool playOnEnable : {true, false}) {
    testing_support::TestWorld w;
    MyTween* t = Make(std::string(R"("Curve":[[0,0],[1,1]],"TweenMode":1,"EndPos":[0,6,0],"PlayOnEnable":)") +
                      (playOnEnable ? "true" : "false"));
    ASSERT_TRUE(t);
    if (!playOnEnable) {
      ExpectNear(t->transform().localPosition(), {0, 0, 0}, "not played");
      t->Play();
    }
    // No frame has run before this, so neither way of starting counts one in advance, and both
    // runs reach y = 6 * 0.5 = 3.
    w.Frames(30);
    t->gameObject().SetActive(false);
    EXPECT_FALSE(t->isPlaying());
    w.Frames(30);
    ExpectNear(t->transform().localPosition(), {0, 3, 0}, "kept while inactive");
    t->gameObject().SetActive(true);
    EXPECT_EQ(t->isPlaying(), playOnEnable);
    // Enabling between frames counts the current frame as Play does, so 10 more frames read as 11:
    // y = 6 * 11 / 60 = 1.1. With PlayOnEnable off the value stays at 3.
    w.Frames(10);
    ExpectNear(t->transform().localPosition(), playOnEnable ? Vector3{0, 6 * 11 * kFrame, 0} : Vector3{0, 3, 0},
               playOnEnable ? "played afresh" : "left alone");
  }
}

TEST(MyTweenTest, TheCurvesWrapModesAndExplicitKeysComeFromTheTemplate) {
  testing_support::TestWorld w;
  // A looped 0 → 1 ramp: 1.5 curve units read as 0.5.
  MyTween* looped = Make(R"("Curve":[[0,0],[1,1]],"CurvePostWrap":1,"TweenMode":1,"EndPos":[8,0,0])");
  // Keys win over points: this one holds 1 from the start.
  MyTween* keyed = Make(R"("Curve":[[0,0],[1,1]],"CurveKeys":[[0,1,0,0],[1,1,0,0]],"TweenMode":1,"EndPos":[8,0,0])");
  ASSERT_TRUE(looped && keyed);
  ASSERT_TRUE(looped->curve());
  EXPECT_EQ(looped->curve()->postWrapMode, engine::CurveWrap::Loop);
  // 1.5 s reads the looped ramp at 0.5, so x = 8 * 0.5 = 4. The keyed curve is 1 throughout and
  // gives x = 8.
  w.Frames(90);
  EXPECT_NEAR(looped->transform().localPosition().x, 4, 1e-2f);
  EXPECT_NEAR(keyed->transform().localPosition().x, 8, 1e-3f);
}

TEST(MyTweenTest, ACurveSetFromCodeIsUsedByTheNextPlay) {
  testing_support::TestWorld w;
  MyTween* t = Make(R"("TweenMode":1,"EndPos":[0,0,2],"PlayOnEnable":false)");
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->curve());
  // The blend factor stays inside [0, 1] even where the curve leaves it.
  t->SetCurve(engine::AnimationCurve::Linear(0, 0, 1, 3));
  t->Play();
  // After one second the curve is at 3, which unclamped would put z at 6. The tween still counts
  // as playing at the clamped end.
  w.Frames(60);
  ExpectNear(t->transform().localPosition(), {0, 0, 2}, "factor clamped at 1");
  EXPECT_TRUE(t->isPlaying());
}

}  // namespace
