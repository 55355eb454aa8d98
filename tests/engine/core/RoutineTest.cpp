/*
 * Checks when coroutine routines start, resume, end and are freed, with frame numbers as the
 * measure. A test starts a routine on a host component, steps the world at 1/60 s a frame, and
 * compares the frames the routine noted in a Trace or a string log. StartRoutine runs the body at
 * once up to its first unfinished wait; later parts run while the world steps. The routines hold
 * plain pointers to traces, logs and flags, so those must outlive them.
 */
#include "engine/core/Routine.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

using engine::GameObject;
using engine::Routine;
using engine::Time;

// StartRoutine is called on a component, so the tests need one that does nothing else.
class CoreRoutineHost : public engine::Component {
  ENGINE_COMPONENT(CoreRoutineHost)
};
ENGINE_REGISTER_COMPONENT(CoreRoutineHost, engine::Component) {}

// Records frames at which a routine passed its waits, and whether its frame was freed.
struct Trace {
  std::vector<int> frames;
  bool finished = false;
  bool freed = false;
};

// Lives as a local inside a coroutine frame. Its destructor runs when the routine ends, and also
// when a suspended frame is destroyed, so the flag shows that the frame was let go even if the
// body never finished.
struct FreedFlag {
  bool* flag;
  ~FreedFlag() { *flag = true; }
};

// Leaves two entries in the trace: the frame in which it started and the frame in which the wait
// let it go on.
Routine WaitThen(Trace* t, engine::WaitAwaiter wait) {
  FreedFlag guard{&t->freed};
  t->frames.push_back(Time::frameCount);
  co_await wait;
  t->frames.push_back(Time::frameCount);
  t->finished = true;
}

// Has no end of its own, so if its frame is freed, something outside must have stopped it.
Routine EveryFrame(Trace* t) {
  FreedFlag guard{&t->freed};
  for (;;) {
    t->frames.push_back(Time::frameCount);
    co_await engine::NextFrame();
  }
}

Routine UntilFlag(Trace* t, const bool* flag) {
  co_await engine::WaitUntil([flag] { return *flag; });
  t->frames.push_back(Time::frameCount);
}

Routine Child(std::vector<std::string>* log) {
  log->push_back("child begins@" + std::to_string(Time::frameCount));
  co_await engine::Wait(0.1f);
  log->push_back("child waited@" + std::to_string(Time::frameCount));
  co_await engine::Wait(0.1f);
  log->push_back("child ends@" + std::to_string(Time::frameCount));
}

Routine Parent(std::vector<std::string>* log) {
  log->push_back("parent begins@" + std::to_string(Time::frameCount));
  co_await Child(log);
  log->push_back("parent resumes@" + std::to_string(Time::frameCount));
  co_await Child(log);
  log->push_back("parent ends@" + std::to_string(Time::frameCount));
}

Routine Instant(std::vector<std::string>* log) {
  log->push_back("instant");
  co_return;
}

Routine ParentOfInstant(std::vector<std::string>* log) {
  co_await Instant(log);
  log->push_back("parent goes on@" + std::to_string(Time::frameCount));
}

// Waits a frame first, so the exception is thrown while the world steps and not inside
// StartRoutine.
Routine Throws() {
  co_await engine::NextFrame();
  throw std::runtime_error("boom");
}

struct RoutineTest : ::testing::Test {
  // Traces outlive the world, which frees the routines still running when the test ends.
  std::deque<Trace> traces;
  // A deque keeps references to its elements valid when more are added at the end. A vector could
  // move them and leave running routines with dangling pointers.
  Trace& NewTrace() { return traces.emplace_back(); }
  engine::World world;
  // Initialised after world, because members are built in the order they are declared and Create
  // needs a world to put the object in.
  CoreRoutineHost* host = GameObject::Create("host")->AddComponent<CoreRoutineHost>();
  void Step(int n = 1) { world.StepFrames(n, 1.0f / 60.0f); }
};

TEST(RoutineTiming, GameTimeWaitResumesOnTheFirstFrameItsTimeHasPassed) {
  struct Case {
    int startFrame;
    float seconds;
    int resumeFrame;
  };
  // 1.2 s at 1/60 s is 72 frames; a wait never ends in the frame it starts.
  const Case cases[] = {{0, 1.2f, 72}, {10, 1.2f, 82}, {5, 0.5f, 35}, {3, 0.0f, 4}, {3, 0.001f, 4}};
  for (const Case& c : cases) {
    // Declared before the world, so it is still there if the world has to free an unfinished
    // routine.
    Trace t;
    engine::World w;  // one world at a time: each case starts from frame 0
    auto* h = GameObject::Create("h")->AddComponent<CoreRoutineHost>();
    w.StepFrames(c.startFrame, 1.0f / 60.0f);
    h->StartRoutine(WaitThen(&t, engine::Wait(c.seconds)));
    while (!t.finished && Time::frameCount < 500) w.Step(1.0f / 60.0f);
    // The wait counts from the frame it began in: 0.5 s is 30 frames, so a start at frame 5
    // resumes at 35. Waits of 0 and 0.001 s both resume on the next frame.
    EXPECT_EQ(t.frames, (std::vector<int>{c.startFrame, c.resumeFrame})) << c.seconds << " s from frame " << c.startFrame;
  }
}

TEST_F(RoutineTest, RealtimeWaitRunsWhileGameTimeIsFrozen) {
  Time::timeScale = 0;
  Trace& real = NewTrace();
  Trace& game = NewTrace();
  host->StartRoutine(WaitThen(&real, engine::WaitRealtime(0.5f)));
  host->StartRoutine(WaitThen(&game, engine::Wait(0.5f)));
  // 29 frames are about 0.483 s, just short of the wait; the next step reaches 0.5 s.
  Step(29);
  EXPECT_FALSE(real.finished);
  Step();
  EXPECT_TRUE(real.finished);
  EXPECT_EQ(real.frames.back(), 30);
  Step(100);
  EXPECT_FALSE(game.finished);
  EXPECT_EQ(Time::time, 0.0f);
  // At double speed 0.5 s of game time takes 15 frames. The count stands at 130 after 30 + 100
  // steps, so the game wait ends at 145.
  Time::timeScale = 2;
  Step(15);
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(game.frames.back(), 145);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  Trace& t = NewTrace();
  host->StartRoutine(EveryFrame(&t));
  EXPECT_EQ(t.frames, (std::vector<int>{0})) << "a routine runs at once up to its first wait";
  Step(3);
  EXPECT_EQ(t.frames, (std::vector<int>{0, 1, 2, 3}));
}

// Starts its routine from Update, before this frame's routines run.
class CoreStartsInUpdate : public engine::Component {
  ENGINE_COMPONENT(CoreStartsInUpdate)
 public:
  Trace* trace = nullptr;
  engine::WaitAwaiter wait = engine::NextFrame();
  int startAt = 0;
  void Update() override {
    // The equality lets only one frame start the routine, though Update runs on each of them.
    if (Time::frameCount == startAt) StartRoutine(WaitThen(trace, wait));
  }
};
ENGINE_REGISTER_COMPONENT(CoreStartsInUpdate, engine::Component) {}

TEST_F(RoutineTest, WaitStartedDuringUpdateNeverEndsInThatSameFrame) {
  // The two zero waits have nothing left to wait for, yet they must still hold until the next
  // frame.
  const engine::WaitAwaiter waits[] = {engine::NextFrame(), engine::Wait(0), engine::WaitRealtime(0)};
  for (const auto& w : waits) {
    Trace& t = NewTrace();
    auto* c = GameObject::Create("starter")->AddComponent<CoreStartsInUpdate>();
    c->trace = &t;
    c->wait = w;
    // Three steps cover one frame before the start, the start itself and one after it. From frame
    // 0 the routine starts at 2 and resumes at 3.
    c->startAt = Time::frameCount + 2;
    Step(3);
    EXPECT_EQ(t.frames, (std::vector<int>{c->startAt, c->startAt + 1}));
    // Removes the starter so that the next pass begins with only its own.
    engine::DestroyImmediate(&c->gameObject());
  }
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameThePredicateHolds) {
  bool flag = false;
  Trace& t = NewTrace();
  host->StartRoutine(UntilFlag(&t, &flag));
  Step(5);
  EXPECT_TRUE(t.frames.empty());
  // Set between frames 5 and 6, so the predicate first holds when frame 6 checks it.
  flag = true;
  Step();
  EXPECT_EQ(t.frames, (std::vector<int>{6}));
  // Already true: no wait at all.
  Trace& now = NewTrace();
  // There is no step after this, so the routine has to run through to its end inside StartRoutine.
  host->StartRoutine(UntilFlag(&now, &flag));
  EXPECT_EQ(now.frames, (std::vector<int>{6}));
}

TEST_F(RoutineTest, AwaitedChildRunsToItsEndBeforeTheParentGoesOn) {
  std::vector<std::string> log;
  host->StartRoutine(Parent(&log));
  // rfind with position 0 matches only at the start of the string, so this loops until the newest
  // entry is the parent's last one. The frame limit inside keeps a stuck routine from looping
  // forever.
  while (log.empty() || log.back().rfind("parent ends", 0) != 0) {
    ASSERT_LT(Time::frameCount, 100);
    Step();
  }
  // 0.1 s = 6 frames; the parent goes on in the frame its child ends.
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins@0", "child begins@0", "child waited@6", "child ends@12",
                                           "parent resumes@12", "child begins@12", "child waited@18", "child ends@24",
                                           "parent ends@24"}));
  Step();
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, ChildThatNeverWaitsDoesNotHoldTheParent) {
  std::vector<std::string> log;
  host->StartRoutine(ParentOfInstant(&log));
  // Both entries are there without a single step: the parent goes on within the same StartRoutine
  // call.
  EXPECT_EQ(log, (std::vector<std::string>{"instant", "parent goes on@0"}));
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndIsFreed) {
  Trace& a = NewTrace();
  Trace& b = NewTrace();
  engine::RoutineHandle ha = host->StartRoutine(EveryFrame(&a));
  host->StartRoutine(EveryFrame(&b));
  ASSERT_TRUE(ha);
  Step(2);
  // Called after frame 2, so 2 is the last frame in trace a, while b on the same host goes on to
  // 4.
  host->StopRoutine(ha);
  Step(2);
  EXPECT_EQ(a.frames, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(a.freed);
  EXPECT_EQ(b.frames.back(), 4);
  host->StopAllRoutines();
  Step();
  EXPECT_EQ(b.frames.back(), 4);
  EXPECT_TRUE(b.freed);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, RoutinesOfADeactivatedObjectStopForGood) {
  GameObject* parent = GameObject::Create("parent");
  auto* child = GameObject::Create("child", &parent->transform())->AddComponent<CoreRoutineHost>();
  Trace& t = NewTrace();
  child->StartRoutine(EveryFrame(&t));
  Step();
  // Only the parent is switched off, but that makes the child inactive too. Switching it on again
  // does not bring the routine back, so the trace ends at frame 1.
  parent->SetActive(false);
  Step();
  parent->SetActive(true);
  Step(2);
  EXPECT_EQ(t.frames, (std::vector<int>{0, 1}));
  EXPECT_TRUE(t.freed);

  engine::LogCapture log;
  parent->SetActive(false);
  Trace& never = NewTrace();
  // The body has not run when the Routine is passed in. A refused start returns a handle that
  // tests false, and the trace stays empty.
  EXPECT_FALSE(child->StartRoutine(EveryFrame(&never)));
  EXPECT_TRUE(never.frames.empty());
  EXPECT_TRUE(log.Contains("routine not started: child is inactive", engine::LogLevel::Error));
}

TEST_F(RoutineTest, RoutineOfADestroyedOwnerIsFreed) {
  Trace& t = NewTrace();
  host->StartRoutine(EveryFrame(&t));
  // Destroy does not act at once: the routine still gets its turn in frame 1 and is gone after
  // that.
  engine::Destroy(&host->gameObject());
  Step(3);
  EXPECT_EQ(t.frames, (std::vector<int>{0, 1}));
  EXPECT_TRUE(t.freed);
}

TEST_F(RoutineTest, ExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  engine::LogCapture log;
  Trace& other = NewTrace();
  host->StartRoutine(Throws());
  host->StartRoutine(EveryFrame(&other));
  Step(3);
  EXPECT_TRUE(log.Contains("routine stopped by an exception: boom", engine::LogLevel::Error));
  EXPECT_EQ(other.frames.back(), 3);
  // The one left is EveryFrame; the routine that threw no longer counts.
  EXPECT_EQ(world.routineCount(), 1u);
}

}  // namespace
