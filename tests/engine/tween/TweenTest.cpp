/*
 * Exercises tweens on transforms, UI-like elements and plain values by stepping a world and
 * comparing the value after each frame. A tween is started by a static Tween call and set up by
 * chained calls on its handle; it takes its start value when it first runs, not when it is made.
 * Tweens can be ended through the handle or by target, and finished ones give their records back
 * for reuse. Most expected values use 0.25 s frames, so a 1 s tween takes four, and a linear ease,
 * so they are simple fractions.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Quaternion;
using engine::RotateMode;
using engine::Time;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::Tweens;
using engine::Vector2;
using engine::Vector3;

// Stand-ins for UI elements: the UI shortcuts only need these accessors.
class TweenFakeRect : public engine::Component {
  ENGINE_COMPONENT(TweenFakeRect)
 public:
  Vector2 anchoredPosition() const { return m_pos; }
  void SetAnchoredPosition(Vector2 p) { m_pos = p; }

 private:
  Vector2 m_pos;
};
ENGINE_REGISTER_COMPONENT(TweenFakeRect, engine::Component) {}

class TweenFakeImage : public engine::Component {
  ENGINE_COMPONENT(TweenFakeImage)
 public:
  float fillAmount() const { return m_fill; }
  void SetFillAmount(float f) { m_fill = f; }

 private:
  float m_fill = 1;
};
ENGINE_REGISTER_COMPONENT(TweenFakeImage, engine::Component) {}

// Starts a tween and a routine wait of the same length from one Update.
class TweenTestStarter : public engine::Component {
  ENGINE_COMPONENT(TweenTestStarter)
 public:
  // Both frame fields stay at -1 until their side finishes, which no real frame number can match.
  int tweenDoneFrame = -1;
  int waitDoneFrame = -1;
  bool go = false;
  void Update() override {
    if (!go) return;
    // Cleared before starting anything, so that one request starts one pair and the recorded
    // frames are not overwritten.
    go = false;
    Tween::MoveX(transform(), 1.0f, 0.5f).OnComplete([this] { tweenDoneFrame = Time::frameCount; });
    StartRoutine(WaitThenMark());
  }
  engine::Routine WaitThenMark() {
    co_await engine::Wait(0.5f);
    waitDoneFrame = Time::frameCount;
  }
};
ENGINE_REGISTER_COMPONENT(TweenTestStarter, engine::Component) {}

struct TweenTest : ::testing::Test {
  engine::World world;
  Transform& Make(const char* name = "obj") { return GameObject::Create(name)->transform(); }
  void Step(int n = 1, float dt = 0.25f) { world.StepFrames(n, dt); }
};

TEST_F(TweenTest, MoveFollowsTheDefaultOutQuadraticEaseAndEndsExactlyOnItsTarget) {
  Transform& t = Make();
  int completed = 0;
  // After the first frame u = 0.25, so x = 4 × (1 − 0.5625) = 1.75.
  TweenHandle h = Tween::Move(t, {4, 0, -2}, 1.0f).OnComplete([&] { ++completed; });
  const float expectedX[] = {1.75f, 3.0f, 3.75f, 4.0f};  // 4 × (1 − (1 − u)²)
  for (float x : expectedX) {
    Step();
    EXPECT_NEAR(t.position().x, x, 1e-5f);
  }
  EXPECT_EQ(t.position(), Vector3(4, 0, -2));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.IsActive());
  // Another second of frames shows that a finished tween does not complete twice.
  Step(4);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TweenAndRoutineWaitOfOneLengthStartedInOneUpdateEndInTheSameFrame) {
  world.GetSystem<engine::TweenSystem>();  // already stepping, as in a running game
  auto* starter = GameObject::Create("starter")->AddComponent<TweenTestStarter>();
  world.StepFrames(3, 1.0f / 60.0f);
  // Three frames have run, so Update sees the flag on frame 4. Half a second is 30 frames, and
  // neither side counts the starting frame, so both end on frame 34.
  starter->go = true;
  world.StepFrames(40, 1.0f / 60.0f);
  EXPECT_EQ(starter->waitDoneFrame, 4 + 30);
  EXPECT_EQ(starter->tweenDoneFrame, starter->waitDoneFrame);
}

TEST_F(TweenTest, DelayedTweenWaitsAndThenStartsFromWhereTheValueIsWhenTheDelayEnds) {
  Transform& t = Make();
  // The delay takes frames 1 and 2 and the move frames 3 to 6. Had the start been read when the
  // tween was made, frame 3 would give 2.5 and not 4.
  Tween::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Step();
  t.SetPosition({2, 0, 0});  // moved by something else during the delay
  Step();
  EXPECT_EQ(t.position().x, 2.0f);
  Step();
  EXPECT_NEAR(t.position().x, 4.0f, 1e-5f);  // a quarter of the way from 2 to 10
  Step(3);
  EXPECT_EQ(t.position().x, 10.0f);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAsAsked) {
  struct Case {
    int loops;
    LoopType type;
    std::vector<float> values;  // after each 0.25 s frame
    bool activeAtEnd;
  };
  // A frame that lands on a loop boundary already shows the next pass: a restarting loop reads 0
  // on frame 4, not 1. Only the final pass rests on its end, which is 1 for Restart and, after an
  // even number of Yoyo passes, 0. The extra last value in the finite rows shows that the tween
  // then holds still.
  const Case cases[] = {
      {2, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, false},
      {2, LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}, false},
      {-1, LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f}, true},
      {-1, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    Transform& t = Make();
    int completed = 0;
    TweenHandle h =
        Tween::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
    for (size_t i = 0; i < c.values.size(); ++i) {
      Step();
      EXPECT_NEAR(t.localPosition().x, c.values[i], 1e-5f) << "loops " << c.loops << " frame " << i + 1;
    }
    EXPECT_EQ(h.IsActive(), c.activeAtEnd) << "loops " << c.loops;
    EXPECT_EQ(completed, c.activeAtEnd ? 0 : 1) << "loops " << c.loops;
    // Ends the endless rows, which would otherwise keep running beside the next case; for the
    // finite ones it does nothing.
    h.Kill();
  }
}

TEST_F(TweenTest, InfiniteYoyoKeepsSwingingBetweenItsEnds) {
  Transform& t = Make();
  TweenHandle h = Tween::MoveY(t, 2.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  // Both start outside the range of motion, on the wrong side, so the first frame replaces them.
  float lo = 10, hi = -10;
  // 600 frames make 10 s. A timing error carried over from each half-swing would add up over the
  // 20 of them and show in the final position.
  for (int i = 0; i < 600; ++i) {
    world.Step(1.0f / 60.0f);
    lo = std::min(lo, t.position().y);
    hi = std::max(hi, t.position().y);
  }
  EXPECT_TRUE(h.IsActive());
  EXPECT_NEAR(lo, 0.0f, 1e-4f);
  EXPECT_NEAR(hi, 2.0f, 1e-4f);
  EXPECT_NEAR(t.position().y, 0.0f, 1e-3f);  // 10 s = 20 half-swings: back at the start
}

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweensAndCanCompleteThem) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  int aDone = 0, bDone = 0;
  Tween::MoveX(a, 1.0f, 1.0f).OnComplete([&] { ++aDone; });
  Tween::Scale(a, 3.0f, 1.0f).OnComplete([&] { ++aDone; });
  Tween::MoveX(b, 1.0f, 1.0f).OnComplete([&] { ++bDone; });
  Step();
  const float ax = a.position().x;
  EXPECT_TRUE(Tweens::IsTweening(&a));
  // The move and the scale both have the transform as their target, so one call ends both and
  // returns the number ended.
  EXPECT_EQ(Tweens::Kill(&a), 2);
  EXPECT_FALSE(Tweens::IsTweening(&a));
  // The other object's move needs three more frames to finish. The killed ones must leave x where
  // it was and not run OnComplete.
  Step(4);
  EXPECT_EQ(a.position().x, ax);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(b.position().x, 1.0f);
  EXPECT_EQ(bDone, 1);

  Tween::MoveX(a, 5.0f, 1.0f).OnComplete([&] { ++aDone; });
  Step();
  // Completing writes the target value and runs OnComplete inside the call, so both can be checked
  // without another step.
  EXPECT_EQ(Tweens::Kill(&a, true), 1);
  EXPECT_EQ(a.position().x, 5.0f);
  EXPECT_EQ(aDone, 1);
  EXPECT_EQ(Tweens::Kill(&a), 0);
}

TEST_F(TweenTest, HandleKillCompletesOrDropsAndStaysHarmlessAfterTheEnd) {
  Transform& t = Make();
  int done = 0;
  TweenHandle h = Tween::LocalMove(t, {0, 0, 3}, 1.0f).OnComplete([&] { ++done; });
  EXPECT_TRUE(h.IsActive());
  EXPECT_TRUE(h.IsPlaying());
  // No frame has run yet, so the tween has not begun. It must still jump to its target and report
  // completion.
  h.Kill(true);
  EXPECT_EQ(t.localPosition(), Vector3(0, 0, 3));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(h.IsActive());
  h.Kill(true);  // ended: nothing happens
  // Setters on an ended tween must be ignored. If this callback were attached to anything that
  // still runs, the count would jump by 100.
  h.SetEase(Ease::InQuad).SetLoops(3).OnComplete([&] { done += 100; });
  Step(8);
  EXPECT_EQ(done, 1);

  TweenHandle none;
  EXPECT_FALSE(none.IsActive());
  none.Kill();
}

TEST(TweenWorlds, HandleFromAnEarlierWorldReadsInactiveAndNoTweenStartsWithoutAWorld) {
  TweenHandle old;
  {
    engine::World first;
    old = Tween::MoveX(GameObject::Create("a")->transform(), 1.0f, 10.0f);
    EXPECT_TRUE(old.IsActive());
  }
  EXPECT_FALSE(old.IsActive());
  old.Kill();
  {
    engine::LogCapture log;
    EXPECT_FALSE(Tween::FromTo(0.0f, 1.0f, 1.0f, [](float) {}).IsActive());
    // A sequence without a world is refused with the same message as a tween, which is why the log
    // holds two.
    EXPECT_FALSE(engine::Sequence::Create().AppendInterval(1.0f).IsActive());
    EXPECT_EQ(log.Count("cannot start a tween: there is no world"), 2);
  }
  {
    engine::World next;
    Tween::MoveX(GameObject::Create("b")->transform(), 1.0f, 10.0f);  // takes the same slot
    // The slot is in use again, so the old handle must tell the earlier tween from the present one
    // by more than its slot; otherwise the Kill below would stop the new tween.
    EXPECT_FALSE(old.IsActive());
    old.Kill();
  }
}

TEST_F(TweenTest, PausedTweenHoldsAndResumesWhereItStopped) {
  Transform& t = Make();
  TweenHandle h = Tween::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
  Step();
  h.Pause();
  EXPECT_FALSE(h.IsPlaying());
  // A second passes while paused. Afterwards one frame moves x from 0.25 to 0.5, so the paused
  // time is not made up.
  Step(4);
  EXPECT_NEAR(t.position().x, 0.25f, 1e-5f);
  h.Play();
  Step();
  EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, TweenOfADestroyedObjectStopsSilently) {
  GameObject* go = GameObject::Create("doomed");
  int done = 0, updates = 0;
  TweenHandle move = Tween::Move(go->transform(), {1, 1, 1}, 1.0f).OnComplete([&] { ++done; });
  float value = 0;
  // This tween only calls functions and knows no object. SetTarget ties it to one, so that it
  // stops when the object is destroyed.
  TweenHandle custom = Tween::To([&] { return value; },
                                 [&](float v) {
                                   value = v;
                                   ++updates;
                                 },
                                 1.0f, 1.0f)
                           .SetTarget(go)
                           .OnComplete([&] { ++done; });
  Step();
  EXPECT_EQ(updates, 1);
  engine::DestroyImmediate(go);
  // Three frames would have finished both tweens. Destroying the target counts as neither
  // completion nor error: no setter or OnComplete runs afterwards.
  Step(6);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(custom.IsActive());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(updates, 1);
}

TEST_F(TweenTest, ZeroTimeScaleFreezesScaledTweensButNotUnscaledOnes) {
  Transform& scaled = Make("scaled");
  Transform& unscaled = Make("unscaled");
  Tween::MoveX(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
  TweenHandle u = Tween::MoveX(unscaled, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  // In the first two frozen frames the unscaled move covers half its way, and in the next two it
  // finishes. The scaled one has not advanced at all, so two frames at scale 1 take it only to
  // 0.5.
  Time::timeScale = 0;
  Step(2);
  EXPECT_EQ(scaled.position().x, 0.0f);
  EXPECT_NEAR(unscaled.position().x, 0.5f, 1e-5f);
  Step(2);
  EXPECT_EQ(unscaled.position().x, 1.0f);
  EXPECT_FALSE(u.IsActive());
  Time::timeScale = 1;
  Step(2);
  EXPECT_NEAR(scaled.position().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, NewerTweenOfAPropertyWritesAfterTheOlderAndTakesOverFromIt) {
  Transform& t = Make();
  Tween::MoveX(t, 8.0f, 2.0f).SetEase(Ease::Linear);
  Step(2);  // x = 2
  Tween::MoveX(t, -1.0f, 0.5f).SetEase(Ease::Linear);
  Step();
  // The older one wrote 3, then the newer one began from there: 3 + (−1 − 3) / 2.
  EXPECT_NEAR(t.position().x, 1.0f, 1e-5f);
  // The older tween writes 4 in this frame, but the newer one runs after it and lands on its own
  // target.
  Step();
  EXPECT_EQ(t.position().x, -1.0f);
  Step();  // the newer one is over; the older one writes on
  EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
}

TEST_F(TweenTest, SingleAxisMovesOfOneTransformRunSideBySide) {
  Transform& t = Make();
  t.SetPosition({7, 0, 0});
  // Each move writes its own axis and keeps the others as they are. If a tween wrote back the
  // whole position it started from, it would undo the other's progress and x could be lost as
  // well.
  Tween::MoveZ(t, 4.0f, 1.0f).SetEase(Ease::Linear);
  Tween::MoveY(t, 2.0f, 0.5f).SetEase(Ease::Linear);
  Step(2);
  EXPECT_EQ(t.position(), Vector3(7, 2, 2));
  Step(2);
  EXPECT_EQ(t.position(), Vector3(7, 2, 4));
}

TEST_F(TweenTest, RotationModesTakeTheirOwnWayToTheTarget) {
  struct Case {
    RotateMode mode;
    float fromYaw;
    float toYaw;
    std::vector<float> yawEachQuarter;  // as read back, in [0, 360)
  };
  const Case cases[] = {
      {RotateMode::Fast, 0, 270, {337.5f, 315, 292.5f, 270}},      // −90°, the shorter way
      {RotateMode::Fast, 350, 20, {357.5f, 5, 12.5f, 20}},         // across 0
      {RotateMode::Beyond360, 0, 720, {180, 0, 180, 0}},           // two full turns
      {RotateMode::Beyond360, 0, 270, {67.5f, 135, 202.5f, 270}},  // the long way, as written
  };
  for (const Case& c : cases) {
    Transform& t = Make();
    t.SetEulerAngles({0, c.fromYaw, 0});
    Tween::Rotate(t, {0, c.toYaw, 0}, 1.0f, c.mode).SetEase(Ease::Linear);
    for (float yaw : c.yawEachQuarter) {
      Step();
      float got = t.eulerAngles().y;
      // Compares along the circle, so that 359.99 and 0 count as nearly equal; plain subtraction
      // would fail where the yaw reads back just below a full turn.
      EXPECT_NEAR(std::fabs(engine::Mathf::DeltaAngle(got, yaw)), 0.0f, 1e-2f) << c.fromYaw << " -> " << c.toYaw;
    }
  }
}

TEST_F(TweenTest, SpinsCountedFromTheStartWithRelativeEndAndEveryLoopBeginsThere) {
  Transform& t = Make();
  t.SetLocalEulerAngles({0, 30, 0});
  std::vector<float> yaws;
  // The end is the starting yaw plus 360, and four turns of 0.5 s fill eight frames. The first
  // frame is half a turn, 30 + 180 = 210, and the last ends on 30 again. OnUpdate runs after the
  // value is written, so it reads the new yaw.
  Tween::LocalRotate(t, {0, 360, 0}, 0.5f, RotateMode::Beyond360)
      .SetRelative()
      .SetLoops(4)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { yaws.push_back(t.localEulerAngles().y); });
  Step(8);
  ASSERT_EQ(yaws.size(), 8u);
  EXPECT_NEAR(yaws[0], 210.0f, 1e-2f);
  EXPECT_NEAR(std::fabs(engine::Mathf::DeltaAngle(yaws[7], 30.0f)), 0.0f, 1e-2f);
}

TEST_F(TweenTest, QuaternionRotationEndsOnTheGivenRotation) {
  Transform& t = Make();
  // A yaw of −240° faces the same way as 120°, so the rotations are compared and not the angles.
  const Quaternion goal = Quaternion::Euler(10, -240, 5);
  Tween::RotateQuaternion(t, goal, 0.5f);
  Step(2);
  EXPECT_EQ(t.rotation(), goal);
}

TEST_F(TweenTest, GetterIsReadOnceWhenTheTweenBeginsAndSetterGetsEveryStep) {
  float height = 2;
  int reads = 0;
  std::vector<float> writes;
  // The setter writes the very variable that the getter reads. A tween that read its start again
  // each frame would ease from a moving value, and the steps would not be the even 2.5, 3, 3.5 and
  // 4.
  Tween::To(
      [&] {
        ++reads;
        return height;
      },
      [&](float v) {
        height = v;
        writes.push_back(v);
      },
      4.0f, 1.0f)
      .SetEase(Ease::Linear);
  Step(4);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, (std::vector<float>{2.5f, 3.0f, 3.5f, 4.0f}));
}

TEST_F(TweenTest, FixedStartTweensOfEachValueKindPassTheirMiddle) {
  float f = -1;
  Vector2 v2;
  Vector3 v3;
  engine::Color c;
  Tween::FromTo(10.0f, 20.0f, 1.0f, [&](float v) { f = v; }).SetEase(Ease::Linear);
  Tween::FromTo(Vector2{0, 2}, Vector2{4, 6}, 1.0f, [&](Vector2 v) { v2 = v; }).SetEase(Ease::Linear);
  Tween::FromTo(Vector3{1, 1, 1}, Vector3{3, 5, 7}, 1.0f, [&](Vector3 v) { v3 = v; }).SetEase(Ease::Linear);
  // Alpha is 0 at both ends, yet the colour must still pass through 0.5 halfway, so the channels
  // blend on their own and are not weighted by alpha.
  Tween::FromTo(engine::Color(1, 1, 1, 0), engine::Color(0, 0, 0, 0), 1.0f, [&](engine::Color v) {
    c = v;
  }).SetEase(Ease::Linear);
  Step(2);
  EXPECT_NEAR(f, 15.0f, 1e-5f);
  EXPECT_EQ(v2, Vector2(2, 4));
  EXPECT_EQ(v3, Vector3(2, 3, 4));
  EXPECT_EQ(c, engine::Color(0.5f, 0.5f, 0.5f, 0));
}

TEST_F(TweenTest, UiShortcutsWorkOnAnyTypeWithTheAccessorsAndTargetTheElement) {
  GameObject* go = GameObject::Create("ui");
  auto* rect = go->AddComponent<TweenFakeRect>();
  auto* image = go->AddComponent<TweenFakeImage>();
  rect->SetAnchoredPosition({-220, 71});
  // Halfway from −220 to 220 is 0, and y keeps its 71 because only x is written.
  Tween::AnchorPosX(*rect, 220.0f, 1.0f).SetEase(Ease::Linear);
  Tween::FillAmount(*image, 0.0f, 1.0f).SetEase(Ease::Linear);
  Step(2);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 71));
  EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-5f);
  // The target is the component itself, not its object or transform, so this ends only the fill,
  // which then stays at 0.5.
  EXPECT_EQ(Tweens::Kill(image), 1);
  // The earlier x move is still running and ends on these same two frames. The newer tween writes
  // after it, so its (10, 10) stands.
  Tween::AnchorPos(*rect, Vector2{10, 10}, 0.5f);
  Step(2);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(10, 10));
  EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-5f);
}

TEST_F(TweenTest, CallbacksMayKillTheirOwnTweenAndStartNewOnes) {
  Transform& t = Make();
  // A bob made of tweens that start each other from OnComplete, as a looping chain would.
  int legs = 0;
  // Held in a std::function so that it can call itself. The callbacks use it by reference, so it
  // must stay alive while the world steps, but they copy the leg's target, as that parameter is
  // gone by the time a leg completes.
  std::function<void(float)> leg = [&](float to) {
    Tween::LocalMoveY(t, to, 0.5f).SetEase(Ease::Linear).OnComplete([&, to] {
      ++legs;
      leg(to == 1.0f ? 0.0f : 1.0f);
    });
  };
  leg(1.0f);
  TweenHandle self;
  int updates = 0;
  // The callback reads the handle by reference. The assignment is done before the first step, so
  // the handle is valid when the first update kills the tween.
  self = Tween::MoveX(t, 1.0f, 1.0f).OnUpdate([&] {
    ++updates;
    self.Kill();
  });
  // Eight frames make 2 s, or four legs of 0.5 s. The fourth has just started a fifth, which is
  // the one tween still active below.
  Step(8);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(legs, 4);  // each leg starts the frame after the last one ended
  auto& sys = world.GetSystem<engine::TweenSystem>();
  EXPECT_EQ(sys.activeCount(), 1u);
}

TEST_F(TweenTest, FailingCallbackStopsOnlyItsTweenAndIsLogged) {
  engine::LogCapture log;
  Transform& a = Make("a");
  Transform& b = Make("b");
  // Throws on its first update, before the other tween runs in that frame. The exception has to be
  // caught for each tween separately, or the second move would not reach its end.
  TweenHandle bad = Tween::MoveX(a, 1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); });
  Tween::MoveX(b, 1.0f, 1.0f);
  Step(4);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(b.position().x, 1.0f);
  EXPECT_TRUE(log.Contains("tween stopped: its callback failed: boom", engine::LogLevel::Error));
}

TEST_F(TweenTest, BadSettingsAreReportedAndLeaveAWorkingTween) {
  engine::LogCapture log;
  Transform& t = Make();
  int done = 0;
  // All three bad settings are reported as they are made. With a duration of 0 and no usable delay
  // or loop count, the tween still reaches its target and completes once, on the first frame.
  TweenHandle h = Tween::MoveX(t, 3.0f, -1.0f).SetLoops(0).SetDelay(std::nanf("")).OnComplete([&] { ++done; });
  EXPECT_TRUE(log.Contains("a tween's duration must be 0 s or more; got -1.000000, using 0"));
  EXPECT_TRUE(log.Contains("a tween's loop count must be 1 or more, or -1 for ever; got 0"));
  EXPECT_TRUE(log.Contains("a tween's delay must be 0 s or more; got nan"));
  Step();
  EXPECT_EQ(t.position().x, 3.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(h.IsActive());

  // Calling an empty std::function throws, so the tween is refused at the start and does not fail
  // later during a frame.
  TweenHandle noGetter = Tween::To(
      std::function<float()>{}, [](float) {}, 1.0f, 1.0f);
  EXPECT_FALSE(noGetter.IsActive());
  EXPECT_TRUE(log.Contains("a tween needs both a getter and a setter"));
}

TEST_F(TweenTest, FinishedTweensHandTheirRecordsToNewOnes) {
  auto& sys = world.GetSystem<engine::TweenSystem>();
  Transform& t = Make();
  // Each batch has ended before the next one starts, so 100 tweens need only 20 records. A larger
  // pool would mean that records are not handed back.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 20; ++i) Tween::MoveX(t, static_cast<float>(i), 0.25f);
    Step();
    Step();
  }
  EXPECT_EQ(sys.poolSize(), 20u);
  EXPECT_EQ(sys.activeCount(), 0u);
}

}  // namespace
