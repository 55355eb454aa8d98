/*
 * Builds sequences of tweens, waits and callbacks and steps a world to check when each item runs
 * and what value it leaves. Append places an item at the end of the timeline, Join beside the item
 * added last, and Insert at a given time. A sequence starts playing with the next step after it is
 * made, so it has to be fully built before that. Callbacks write to locals captured by reference,
 * often with the frame number, which ties their order to the timeline.
 */
#include "engine/tween/Sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Sequence;
using engine::Time;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::Vector3;

struct SequenceTest : ::testing::Test {
  engine::World world;
  Transform& Make(const char* name = "obj") { return GameObject::Create(name)->transform(); }
  void Step(int n = 1, float dt = 0.25f) { world.StepFrames(n, dt); }
};

// A throw: forward along z for 2 s while y rises for 1 s and falls for the next; the camera
// rides along from the sequence's OnUpdate.
TEST_F(SequenceTest, InsertsAtZeroAndOneShareTheTimelineAndOnUpdateSeesEveryStep) {
  // The frame counts are the fewest that reach the 2 s end: 8 × 0.25 = 2.0, and 7 × 0.3 = 2.1,
  // which overshoots.
  struct Case {
    float dt;
    int frames;
  };
  // 0.3 s frames jump over the hand-over at 1 s (0.9 -> 1.2): the rise must end at its top
  // before the fall takes its start value.
  for (const Case c : {Case{0.25f, 8}, Case{0.3f, 7}}) {
    Transform& doll = Make("doll");
    Transform& cam = Make("cam");
    doll.SetPosition({1, 0.5f, 10});
    cam.SetPosition({-3, 4, 2});
    const float y0 = 0.5f, top = y0 + 1.3f, z0 = 10, z1 = 21;
    const Vector3 camStart = cam.position();
    struct Seen {
      int frame;
      float z;
    };
    std::vector<Seen> seen;
    int completed = 0;
    // The append fills 0 to 2 s and both inserts lie inside it, so the sequence still lasts 2 s.
    // The fall has no start value of its own and takes y as the rise left it, 1.8.
    Sequence::Create()
        .Append(Tween::MoveZ(doll, z1, 2.0f).SetEase(Ease::Linear))
        .Insert(0.0f, Tween::MoveY(doll, top, 1.0f).SetEase(Ease::OutCirc))
        .Insert(1.0f, Tween::MoveY(doll, 0.0f, 1.0f).SetEase(Ease::InCirc))
        .SetLoops(1)
        .OnUpdate([&] {
          seen.push_back({Time::frameCount, doll.position().z});
          cam.SetPosition(camStart + Vector3(0, 0, doll.position().z - z0));
        })
        .OnComplete([&] { ++completed; });
    // Both rounds share the fixture's world, so the frame counter runs on and the second round has
    // to count from here.
    const int base = Time::frameCount;
    for (int i = 1; i <= c.frames + 2; ++i) {
      Step(1, c.dt);
      // Clamped because the last 0.3 s frame reaches 2.1 while the tweens stop at 2.
      const float s = std::min(2.0f, i * c.dt);
      // The rise eases from 0.5 to 1.8 and the fall from 1.8 to 0. At 1.2 s InCirc(0.2) is about
      // 0.020, so y is about 1.8 × 0.98 = 1.76.
      const float y = s <= 1.0f ? y0 + (top - y0) * engine::ease::OutCirc(s) : top * (1 - engine::ease::InCirc(s - 1));
      const float z = z0 + (z1 - z0) * s / 2;
      // The two frames past the end are still stepped, so that a late OnUpdate or a second
      // completion would show in the counts below.
      if (i > c.frames) continue;
      EXPECT_NEAR(doll.position().y, y, 1e-4f) << "dt " << c.dt << " t " << s;
      EXPECT_NEAR(doll.position().z, z, 1e-4f) << "dt " << c.dt << " t " << s;
      EXPECT_NEAR(cam.position().z, camStart.z + (z - z0), 1e-4f);
    }
    EXPECT_EQ(doll.position(), Vector3(1, 0, z1)) << "dt " << c.dt;
    ASSERT_EQ(seen.size(), static_cast<size_t>(c.frames)) << "dt " << c.dt;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].frame, base + static_cast<int>(i) + 1);
      EXPECT_NEAR(seen[i].z, z0 + (z1 - z0) * std::min(2.0f, (i + 1) * c.dt) / 2, 1e-4f);
    }
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(SequenceTest, CallbacksFireWhenTheTimelineReachesThem) {
  std::vector<std::string> log;
  // Makes a callback that logs its label with the frame it ran on. The label is kept as a pointer,
  // which is fine for the string literals passed here.
  auto mark = [&](const char* what) {
    return [&log, what] { log.push_back(what + std::string("@") + std::to_string(Time::frameCount)); };
  };
  Transform& t = Make();
  Sequence::Create()
      .InsertCallback(0.0f, mark("zero"))
      .Append(Tween::MoveX(t, 1.0f, 0.5f))
      .AppendCallback(mark("after-move"))
      .AppendInterval(1.0f)
      .AppendCallback(mark("after-wait"))
      .InsertCallback(0.6f, mark("inserted"))
      .OnComplete(mark("complete"));
  // The move ends at 0.5 s, frame 2, and the wait at 1.5 s, frame 6. The callback at 0.6 s runs on
  // the first frame to reach it, frame 3 at 0.75 s, although it was added last. On frame 6 the
  // timeline's own callback comes before OnComplete.
  Step(8);
  EXPECT_EQ(log, (std::vector<std::string>{"zero@1", "after-move@2", "inserted@3", "after-wait@6", "complete@6"}));
}

TEST_F(SequenceTest, IntervalThenCallbackWorksAsAOneShotTimer) {
  int fired = 0;
  Sequence s = Sequence::Create().AppendInterval(2.0f).AppendCallback([&] { ++fired; });
  // 2 s is 8 frames, so nothing may fire on the seventh. The callback sits at the very end of the
  // timeline and must still run before the sequence is over.
  Step(7);
  EXPECT_EQ(fired, 0);
  Step();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, JoinStartsWithTheItemAddedLast) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  Sequence::Create()
      .AppendInterval(0.5f)
      .Append(Tween::MoveX(a, 1.0f, 0.5f).SetEase(Ease::Linear))
      .Join(Tween::MoveX(b, 1.0f, 0.5f).SetEase(Ease::Linear));
  // At 0.75 s both moves, which start at 0.5 s, are halfway. Had the joined one started at 0 or
  // after the first move, it would read 1 or 0.
  Step(3);
  EXPECT_NEAR(a.position().x, 0.5f, 1e-5f);
  EXPECT_NEAR(b.position().x, 0.5f, 1e-5f);
}

TEST_F(SequenceTest, LoopingSequenceReplaysItsTimeline) {
  // A hint finger: out to −240 in 1 s, back in 1 s, forever.
  Transform& finger = Make();
  int loopsSeen = 0;
  Sequence s = Sequence::Create()
                   .Append(Tween::LocalMoveX(finger, -240.0f, 1.0f).SetEase(Ease::Linear))
                   .Append(Tween::LocalMoveX(finger, 0.0f, 1.0f).SetEase(Ease::Linear))
                   .InsertCallback(0.5f, [&] { ++loopsSeen; })
                   .SetLoops(-1);
  // A pass takes four of these 0.5 s frames, and the fourth, on the loop boundary, reads 0. The
  // callback at 0.5 s runs on frames 1, 5 and 9, hence three times.
  const float expected[] = {-120, -240, -120, 0, -120, -240, -120, 0, -120};
  for (float x : expected) {
    Step(1, 0.5f);
    EXPECT_NEAR(finger.localPosition().x, x, 1e-3f);
  }
  EXPECT_EQ(loopsSeen, 3);
  EXPECT_TRUE(s.IsActive());
}

TEST_F(SequenceTest, CountedLoopsRunTheirCallbacksEachTimeAndCompleteOnce) {
  Transform& text = Make();
  int pulses = 0, completed = 0;
  Sequence::Create()
      .Append(Tween::Scale(text, 1.3f, 0.1f))
      .Append(Tween::Scale(text, 1.0f, 0.1f))
      .InsertCallback(0.0f, [&] { ++pulses; })
      .SetLoops(5)
      .OnComplete([&] { ++completed; });
  // A pass lasts 0.2 s, or four frames, so 20 frames hold exactly five. The callback at time 0
  // must run once at the start of each pass and not a sixth time at the end.
  Step(20, 0.05f);
  EXPECT_EQ(pulses, 5);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(text.localScale(), Vector3(1, 1, 1));
}

TEST_F(SequenceTest, YoyoSequenceRewindsLaterItemsFirst) {
  Transform& t = Make();
  Sequence::Create()
      .Append(Tween::MoveY(t, 1.0f, 1.0f).SetEase(Ease::Linear))
      .Append(Tween::MoveY(t, 3.0f, 1.0f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  // Going back, the second move is undone first, 3 to 1, and then the first, 1 to 0. Each tween
  // has to return to the start it took on the way out.
  const float expected[] = {0.5f, 1.0f, 2.0f, 3.0f, 2.0f, 1.0f, 0.5f, 0.0f};
  for (float y : expected) {
    Step(1, 0.5f);
    EXPECT_NEAR(t.position().y, y, 1e-5f);
  }
}

TEST_F(SequenceTest, KillingASequenceEndsItsTweensOrCompletesThemAll) {
  for (bool complete : {false, true}) {
    Transform& t = Make();
    int seqDone = 0, callbackRuns = 0;
    TweenHandle inner = Tween::MoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear);
    Sequence s = Sequence::Create()
                     .Append(inner)
                     .AppendCallback([&] { ++callbackRuns; })
                     .Append(Tween::MoveY(t, 2.0f, 1.0f))
                     .OnComplete([&] { ++seqDone; });
    // After 0.5 s x is at 2 of 4 and the y move has not begun. A plain kill leaves that state,
    // while a completing kill also takes the unstarted move to its end, giving (4, 2, 0).
    Step(2);
    EXPECT_TRUE(inner.IsActive());
    s.Kill(complete);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(inner.IsActive());
    // Three more seconds outlast the 2 s timeline, so anything still alive would show up in the
    // counts or the position.
    Step(12);
    EXPECT_EQ(seqDone, complete ? 1 : 0);
    EXPECT_EQ(callbackRuns, 0);  // completing jumps to the end without the callbacks on the way
    EXPECT_EQ(t.position(), complete ? Vector3(4, 2, 0) : Vector3(2, 0, 0));
  }
}

TEST_F(SequenceTest, ChangesAfterItBeganAndForeignTweensAreRefused) {
  engine::LogCapture log;
  Transform& t = Make();
  TweenHandle running = Tween::MoveX(t, 1.0f, 5.0f);
  Sequence s = Sequence::Create().AppendInterval(1.0f);
  // This step sets both the tween and the sequence playing, which is what makes the next two
  // additions invalid. The later sequences and the inner tween are made after it, so they have not
  // begun when they are used.
  Step();
  s.Append(Tween::MoveY(t, 1.0f, 1.0f));
  EXPECT_TRUE(log.Contains("cannot add a tween to a sequence: the sequence is already playing"));

  Sequence fresh = Sequence::Create().Append(running);
  EXPECT_TRUE(log.Contains("cannot add a tween to a sequence: it is already playing"));
  TweenHandle inner = Tween::MoveZ(t, 1.0f, 1.0f);
  fresh.Append(inner);
  // The inner tween already belongs to the sequence above, and a tween can have only one, which
  // would otherwise drive it twice a frame.
  Sequence::Create().Append(inner);
  EXPECT_TRUE(log.Contains("cannot add a tween to a sequence: it already belongs to one"));
  inner.Kill();
  EXPECT_TRUE(log.Contains("a tween inside a sequence cannot be killed on its own; kill the sequence"));
  EXPECT_TRUE(inner.IsActive());
  fresh.InsertCallback(-1.0f, [] {});
  EXPECT_TRUE(log.Contains("cannot add a callback to a sequence at time -1.000000"));
}

TEST_F(SequenceTest, TweenOfADestroyedObjectInsideASequenceIsSkippedAndTheRestPlaysOn) {
  GameObject* gone = GameObject::Create("gone");
  Transform& kept = Make("kept");
  int completed = 0;
  Sequence::Create()
      .Append(Tween::MoveX(gone->transform(), 1.0f, 0.5f))
      .Join(Tween::MoveX(kept, 1.0f, 1.0f).SetEase(Ease::Linear))
      .OnComplete([&] { ++completed; });
  Step();
  // Destroyed halfway through its 0.5 s move. The joined move still has 0.75 s to go, and the
  // sequence must neither touch the lost transform nor end early.
  engine::DestroyImmediate(gone);
  Step(3);
  EXPECT_EQ(kept.position().x, 1.0f);
  EXPECT_EQ(completed, 1);
}

}  // namespace
