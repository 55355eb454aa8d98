/*
 * Steps an engine::World by hand with fixed frame lengths, so the exact frame on which a timer
 * must fire can be worked out in advance. Timers are started through the static Timers calls,
 * which need a live world; their callbacks write frame numbers or counts into locals captured by
 * reference, and the tests compare these after stepping. Most tests share the fixture's world,
 * while those that need a fresh world per case, or none at all, manage their own. A small
 * component covers timers started from inside Update and timers owned by an object or component.
 */
#include "engine/timer/Timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/timer/TimerSystem.h"

namespace {

using engine::GameObject;
using engine::Time;
using engine::TimerHandle;
using engine::TimerRepeat;
using engine::Timers;

// Starts a timer and a routine wait of equal length in the same Update once the test sets go. A
// frame field of -1 means that side has not finished yet.
class TimerTestHost : public engine::Component {
  ENGINE_COMPONENT(TimerTestHost)
 public:
  int timerFrame = -1;
  int waitFrame = -1;
  bool go = false;
  void Update() override {
    if (!go) return;
    // Cleared first so that only one pair starts; otherwise each later frame would start another
    // and overwrite the recorded frames.
    go = false;
    Timers::After(0.5f, [this] { timerFrame = Time::frameCount; });
    StartRoutine(Wait());
  }
  engine::Routine Wait() {
    co_await engine::Wait(0.5f);
    waitFrame = Time::frameCount;
  }
};
ENGINE_REGISTER_COMPONENT(TimerTestHost, engine::Component) {}

struct TimerTest : ::testing::Test {
  engine::World world;
  // The default 0.25 s has an exact binary form, so sums of frames are exact and many tests can
  // compare floats with EXPECT_EQ.
  void Step(int n = 1, float dt = 0.25f) { world.StepFrames(n, dt); }
};

TEST_F(TimerTest, OneShotReportsItsElapsedTimeEveryFrameAndFiresOnce) {
  std::vector<float> elapsed;
  std::vector<int> fired;
  // 1.0 s at 0.25 s a frame ends on frame 4. The last update reports the full 1.0 in the frame
  // that fires, and the two extra frames show that neither callback runs again.
  TimerHandle h =
      Timers::After(1.0f, [&] { fired.push_back(Time::frameCount); }).OnUpdate([&](float e) { elapsed.push_back(e); });
  Step(6);
  EXPECT_EQ(elapsed, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(fired, (std::vector<int>{4}));
  EXPECT_FALSE(h.IsActive());
}

TEST(TimerRepeats, RepeatingTimersTickOnTheFramesTheirModeGives) {
  struct Case {
    TimerRepeat mode;
    float period;
    float dt;
    int frames;
    std::vector<int> ticks;
  };
  const Case cases[] = {
      // 1.0 − 4 × 0.3 ≤ 0 on the 4th frame; dropping the overshoot, the next period counts
      // from there and ends on the 8th.
      {TimerRepeat::FixedDelay, 1.0f, 0.3f, 9, {4, 8}},
      // Keeping the overshoot (1.2 − 1.0), the second tick comes at 2.1 s.
      {TimerRepeat::FixedRate, 1.0f, 0.3f, 9, {4, 7}},
      // A period of one frame ticks every frame either way.
      {TimerRepeat::FixedDelay, 0.3f, 0.3f, 4, {1, 2, 3, 4}},
      {TimerRepeat::FixedRate, 0.3f, 0.3f, 4, {1, 2, 3, 4}},
      // Whole seconds at 60 frames a second land on whole multiples of 60 frames.
      {TimerRepeat::FixedRate, 1.0f, 1.0f / 60.0f, 181, {60, 120, 180}},
  };
  for (const Case& c : cases) {
    engine::World w;  // one world at a time, so every case counts frames from 1
    std::vector<int> ticks;
    // The mode is set before the first step, so it governs the first period as well as the later
    // ones.
    Timers::Every(c.period, [&] { ticks.push_back(Time::frameCount); }).SetRepeat(c.mode);
    w.StepFrames(c.frames, c.dt);
    EXPECT_EQ(ticks, c.ticks) << "period " << c.period << " dt " << c.dt << " mode " << static_cast<int>(c.mode);
  }
}

TEST_F(TimerTest, TimerAndRoutineWaitOfOneLengthStartedInOneUpdateEndInTheSameFrame) {
  world.GetSystem<engine::TimerSystem>();  // already stepping, as in a running game
  auto* host = GameObject::Create("host")->AddComponent<TimerTestHost>();
  world.StepFrames(5, 1.0f / 60.0f);
  // Five frames have passed, so Update sees the flag on frame 6. Half a second is 30 frames at
  // this rate, and the starting frame does not count towards it, which gives frame 36 for both.
  host->go = true;
  world.StepFrames(40, 1.0f / 60.0f);
  EXPECT_EQ(host->waitFrame, 6 + 30);
  EXPECT_EQ(host->timerFrame, host->waitFrame);
}

TEST_F(TimerTest, GameTimeTimerWaitsOutAFrozenTimeScaleAndAnUnscaledOneDoesNot) {
  int gameFired = 0, realFired = 0;
  Timers::After(15.0f, [&] { ++gameFired; });
  Timers::After(15.0f, [&] { ++realFired; }).SetUnscaled();
  // The scale drops after both timers have started, so each timer has to follow the clock it was
  // given while it runs, not a length fixed at the start.
  Time::timeScale = 0;
  world.StepFrames(60 * 30, 1.0f / 60.0f);  // 30 s of real time behind a full-screen ad
  EXPECT_EQ(gameFired, 0);
  EXPECT_EQ(realFired, 1);
  Time::timeScale = 1;
  // 899 frames are one short of 15 s, and the next step is the 900th. Firing exactly there shows
  // that the 30 frozen seconds added nothing to the scaled timer.
  world.StepFrames(60 * 15 - 1, 1.0f / 60.0f);
  EXPECT_EQ(gameFired, 0);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(gameFired, 1);
}

TEST_F(TimerTest, CancelledTimerNeverFiresAndATimerMayCancelItselfFromItsTick) {
  int oneShot = 0, ticks = 0;
  TimerHandle a = Timers::After(0.5f, [&] { ++oneShot; });
  // Declared before the timer starts because the callback captures it by reference; it is assigned
  // well before the third tick uses it.
  TimerHandle b;
  b = Timers::Every(1.0f, [&] {
    if (++ticks == 3) b.Cancel();  // a countdown that closes on its third tick
  });
  Step();
  a.Cancel();
  EXPECT_FALSE(a.IsActive());
  // With the first step this makes 41 frames, or 10.25 s, enough for ten ticks if the cancel on
  // the third had no effect. The one-shot was cancelled after one of its two frames.
  Step(40);
  EXPECT_EQ(oneShot, 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(b.IsActive());
  a.Cancel();  // already over: harmless
  // A default handle refers to no timer, and cancelling it must do nothing.
  TimerHandle().Cancel();
}

TEST_F(TimerTest, OwnerEndsItsTimersWhenDestroyedOrWhenInactiveIfAsked) {
  // Each row picks the owner (object or component), whether inactivity should cancel the timer,
  // and what is done to the owner halfway through.
  struct Case {
    const char* what;
    bool cancelWhenInactive;
    bool onComponent;
    int action;  // 0 destroy, 1 deactivate, 2 disable the component
    bool expectFired;
  };
  const Case cases[] = {
      {"destroyed object", false, false, 0, false},
      {"destroyed component", false, true, 0, false},
      {"deactivated, not asked", false, false, 1, true},
      {"deactivated, asked", true, false, 1, false},
      {"object of the component deactivated, asked", true, true, 1, false},
      {"component disabled, asked", true, true, 2, false},
      {"component disabled, not asked", false, true, 2, true},
  };
  for (const Case& c : cases) {
    GameObject* go = GameObject::Create("owner");
    auto* host = go->AddComponent<TimerTestHost>();
    int fired = 0;
    TimerHandle h = Timers::After(0.5f, [&] { ++fired; });
    if (c.onComponent)
      h.SetOwner(host, c.cancelWhenInactive);
    else
      h.SetOwner(go, c.cancelWhenInactive);
    // One frame uses up half of the 0.5 s, so the action meets a running timer. The two frames
    // after it would carry the timer past its end, so a count of 0 means it was cancelled.
    Step();
    switch (c.action) {
      case 0:
        if (c.onComponent)
          engine::DestroyImmediate(host);
        else
          engine::DestroyImmediate(go);
        break;
      case 1: go->SetActive(false); break;
      case 2: host->SetEnabled(false); break;
    }
    Step(2);
    EXPECT_EQ(fired, c.expectFired ? 1 : 0) << c.what;
    // Holds for every row: the timer has either fired or been cancelled by now.
    EXPECT_FALSE(h.IsActive()) << c.what;
  }
}

TEST_F(TimerTest, CancelAllEndsEveryTimerOfAnOwner) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  int fired = 0;
  Timers::After(1.0f, [&] { ++fired; }).SetOwner(a);
  Timers::Every(0.25f, [&] { ++fired; }).SetOwner(a);
  // Adding 100 here and 1 for the other owner keeps them apart in a single total: exactly 100
  // means this timer fired once and neither of the cancelled ones ran.
  Timers::After(1.0f, [&] { fired += 100; }).SetOwner(b);
  EXPECT_EQ(Timers::CancelAll(a), 2);
  Step(4);
  EXPECT_EQ(fired, 100);
}

TEST_F(TimerTest, EveryFrameTimerGetsEachFramesStepFromTheNextFrameOn) {
  std::vector<float> steps;
  std::vector<float> unscaledSteps;
  TimerHandle h = Timers::EveryFrame([&](float dt) { steps.push_back(dt); });
  Timers::EveryFrame([&](float dt) { unscaledSteps.push_back(dt); }).SetUnscaled();
  Step(2);
  // A frozen frame still calls the scaled timer, with a step of 0, so callbacks must not divide by
  // it. At scale 2 the 0.25 s frame arrives as 0.5, while the unscaled timer gets 0.25 throughout.
  Time::timeScale = 0;
  Step(1);
  Time::timeScale = 2;
  Step(1);
  EXPECT_EQ(steps, (std::vector<float>{0.25f, 0.25f, 0.0f, 0.5f}));
  EXPECT_EQ(unscaledSteps, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(h.Remaining(), 0.0f);
  h.Cancel();
  Step();
  EXPECT_EQ(steps.size(), 4u);
}

TEST_F(TimerTest, FailingCallbackCancelsOnlyItsTimerAndIsLogged) {
  engine::LogCapture log;
  int good = 0;
  // Throws on its first tick. The exception must not leave StepFrames or stop the timer after it,
  // and a single log entry over three frames shows the callback was not tried again.
  TimerHandle bad = Timers::Every(0.25f, [] { throw std::runtime_error("no ad"); });
  Timers::Every(0.25f, [&] { ++good; });
  Step(3);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(good, 3);
  EXPECT_EQ(log.Count("timer cancelled: its callback failed: no ad"), 1);
}

TEST_F(TimerTest, BadDurationsAreReportedAndCountAsZero) {
  // Has to exist before the timers start, since bad durations are reported when the timer is made
  // and not when the world steps.
  engine::LogCapture log;
  int fired = 0;
  Timers::After(-3.0f, [&] { ++fired; });
  // NaN compares false with everything, so a plain check for less than zero would let it through.
  Timers::Every(std::nanf(""), [&] { ++fired; });
  EXPECT_TRUE(log.Contains("a timer's duration must be 0 s or more; got -3.000000, using 0", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("a timer's period must be 0 s or more; got nan, using 0", engine::LogLevel::Error));
  Step(2);
  EXPECT_EQ(fired, 3);  // the one-shot once, the zero period every frame
}

TEST_F(TimerTest, RemainingAndElapsedFollowTheClock) {
  TimerHandle once = Timers::After(1.0f, [] {});
  TimerHandle every = Timers::Every(0.75f, [] {}).SetRepeat(TimerRepeat::FixedDelay);
  Step(2);
  EXPECT_FLOAT_EQ(once.Elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(once.Remaining(), 0.5f);
  EXPECT_FLOAT_EQ(every.Remaining(), 0.25f);
  // This frame completes the 0.75 s period. Remaining goes back to a full period, while Elapsed
  // reads 0.75 and not 0, so on a repeating timer the two need not add up to the period.
  Step(1);
  EXPECT_FLOAT_EQ(every.Remaining(), 0.75f);
  EXPECT_FLOAT_EQ(every.Elapsed(), 0.75f);
}

TEST(TimerWorlds, HandleFromAnEarlierWorldReadsInactiveAndNoTimerStartsWithoutAWorld) {
  TimerHandle old;
  {
    engine::World first;
    // The handle outlives the world that ran its timer, so IsActive and Cancel must cope with that
    // world being gone.
    old = Timers::After(1.0f, [] {});
    EXPECT_TRUE(old.IsActive());
  }
  EXPECT_FALSE(old.IsActive());
  engine::LogCapture log;
  EXPECT_FALSE(Timers::Every(1.0f, [] {}).IsActive());
  EXPECT_TRUE(log.Contains("cannot start a timer: there is no world", engine::LogLevel::Error));
  engine::World next;
  Timers::After(1.0f, [] {});  // takes the same slot
  // A handle that knew only its slot would take the new timer for its own here, and the Cancel
  // below would end a stranger's timer.
  EXPECT_FALSE(old.IsActive());
  old.Cancel();
}

TEST_F(TimerTest, FinishedTimersHandTheirRecordsToNewOnes) {
  auto& sys = world.GetSystem<engine::TimerSystem>();
  for (int round = 0; round < 5; ++round) {
    // Each batch ends within the single step that follows, before the next batch starts. Fifty
    // timers therefore need only ten records, and a pool above 10 would mean that finished ones
    // are not reused.
    for (int i = 0; i < 10; ++i) Timers::After(0.25f, [] {});
    Step();
  }
  EXPECT_EQ(sys.poolSize(), 10u);
  EXPECT_EQ(sys.activeCount(), 0u);
}

}  // namespace
