/*
 * Drives animators through controllers loaded from fixtures or parsed in place, and checks the
 * state they report and the poses they write into transforms. Calls such as Play change the
 * reported state at once, while triggers, integer conditions and poses take effect when the world
 * steps a frame. Most timings use the fixture's one-second Idle and Run clips, so 60 frames are
 * one pass and 15 frames are a quarter. The last tests need no animator: they feed text to the
 * controller parser and check the error it returns.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;
using engine::Vector3;

// gtest builds a new fixture object for each test, so every test here starts with a fresh world
// and no animators left from the one before.
class AnimatorTest : public ::testing::Test {
 protected:
  // Resource roots are global to the process. They point at the fixture folder during a test and
  // must go back afterwards, or later tests would look for their resources there.
  void SetUp() override { engine::Resources::SetRoots({testing_support::ProjectRoot() / "tests/fixtures/anim"}); }
  void TearDown() override { engine::Resources::SetRoots({engine::Resources::DefaultRoot()}); }

  // The runner template: an animator over Body/Arm, whose rest position is (5, 5, 5).
  GameObject* Runner() {
    auto t = engine::Resources::LoadTemplate("Anim/runner");
    EXPECT_TRUE(t);
    return t ? t->Instantiate() : nullptr;
  }
  // This and Arm dereference what they find without a check, so they need a runner whose template
  // loaded and has the expected children.
  static Animator& Anim(GameObject* go) { return *go->GetComponent<Animator>(); }
  static engine::Transform& Arm(GameObject* go) { return *go->transform().Find("Body/Arm"); }

  testing_support::TestWorld w;
};

// Whether some line of the log holds `fragment`.
bool Logged(const engine::LogCapture& log, std::string_view fragment) {
  for (const auto& l : log.lines())
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// A controller path too long for the string's inline buffer, set from the animator's own field.
TEST_F(AnimatorTest, AControllerSetFromItsOwnFieldLoadsWhateverThePathLength) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  engine::LogCapture log;
  a.controller = "Anim/runner_with_a_long_resource_name";
  // The argument is a view into the very field that holds the controller path. Were that field
  // reassigned before the view had been read for the last time, a long path would leave the view
  // pointing at freed heap memory.
  a.SetController(std::string_view(a.controller));
  EXPECT_FALSE(Logged(log, "cannot load controller"));
  EXPECT_TRUE(a.HasState("Idle"));
}

TEST_F(AnimatorTest, StartsInTheDefaultStateWithItsClipOnLayerZero) {
  // No frame is stepped, so instantiating the template must already have entered the default
  // state.
  Animator& a = Anim(Runner());
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(a.currentClipName(), "Idle");
  EXPECT_FALSE(a.IsInTransition());
}

TEST_F(AnimatorTest, ClipOnLayerZeroCarriesTheStateName) {
  Animator& a = Anim(Runner());
  // Both names are checked right after Play, without a frame in between, so code that asks for the
  // clip in the same frame sees the new state.
  for (const char* state : {"Run", "Attack", "Drag", "Burst", "Idle"}) {
    a.Play(state);
    EXPECT_EQ(a.currentStateName(), state);
    EXPECT_EQ(a.currentClipName(), state);
  }
  a.Play("Still");  // a state without motion
  EXPECT_EQ(a.currentStateName(), "Still");
  EXPECT_EQ(a.currentClipName(), "");
}

TEST_F(AnimatorTest, WithoutAControllerThereIsNoClipAndCallsAreHarmless) {
  GameObject* go = GameObject::Create("Bare");
  Animator* a = go->AddComponent<Animator>();
  a->SetTrigger("Attack");
  a->SetInteger("DragState", 1);
  a->Play("Run");
  a->CrossFade("Run", 0.2f);
  // Stepping the world matters too: the per-frame update must cope with an animator that has no
  // controller. The integer set above is not kept, so it reads back as 0.
  w.Frames(3);
  EXPECT_EQ(a->currentClipName(), "");
  EXPECT_EQ(a->currentStateName(), "");
  EXPECT_FALSE(a->HasState("Run"));
  EXPECT_EQ(a->GetInteger("DragState"), 0);
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
  Animator& a = Anim(Runner());
  a.SetTrigger("Attack");
  // Until a frame is stepped the trigger is only pending, and it is listed by name.
  EXPECT_EQ(a.SetTriggers(), std::vector<std::string>{"Attack"});
  w.Frames(1);
  EXPECT_EQ(a.currentStateName(), "Attack");
  EXPECT_FALSE(a.GetTrigger("Attack"));
  EXPECT_TRUE(a.SetTriggers().empty());
  // Attack (0.5 s) returns to Idle on its exit time and does not start again.
  w.Frames(40);
  EXPECT_EQ(a.currentStateName(), "Idle");
  // Another full second in Idle would show a second Attack if the trigger had survived the first
  // transition.
  w.Frames(60);
  EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTrigger) {
  Animator& a = Anim(Runner());
  a.SetTrigger("Attack");
  // Both calls come before the first frame, so no transition sees the trigger.
  a.ResetTrigger("Attack");
  w.Frames(2);
  EXPECT_EQ(a.currentStateName(), "Idle");
}

// The exit time is a mark within each pass of the loop, not a moment that stays passed. A trigger
// set after the mark has to wait for the same mark in the next pass, and it stays set while it
// waits.
TEST_F(AnimatorTest, TriggerWaitsForItsExitTimeOnALoopingState) {
  Animator& a = Anim(Runner());
  w.Frames(40);  // Idle past 0.5 of its first pass
  a.SetTrigger("Hop");
  w.Frames(45);  // at 1.42, inside the second pass, before its 0.5 mark
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_TRUE(a.GetTrigger("Hop"));
  // 91 frames in all are 1.517 passes, just beyond the mark at 1.5, so the transition is taken and
  // the trigger consumed.
  w.Frames(6);
  EXPECT_EQ(a.currentStateName(), "Burst");
  EXPECT_FALSE(a.GetTrigger("Hop"));
}

TEST_F(AnimatorTest, IntegerConditionsDecideTransitions) {
  struct Case {
    const char* mode;
    int threshold;
    int value;
    bool taken;
  };
  // The comparisons greater and less are strict, so a value equal to the threshold does not pass:
  // 3 against 3 fails both.
  const Case cases[] = {
      {"equals", 1, 1, true},  {"equals", 1, 2, false},  {"notEquals", 1, 2, true}, {"notEquals", 1, 1, false},
      {"greater", 3, 4, true}, {"greater", 3, 3, false}, {"less", 3, 2, true},      {"less", 3, 3, false},
  };
  for (const Case& c : cases) {
    // The states have no clips and the transition has no exit time, so the condition alone
    // decides. No default state is named either, and A, the first in the list, is where the
    // animator starts.
    std::string text = R"({"parameters":[{"name":"N","type":"int"}],"states":[{"name":"A"},{"name":"B"}],
      "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"N","mode":")" +
                       std::string(c.mode) + R"(","value":)" + std::to_string(c.threshold) + "}]}]}";
    std::string error;
    auto ctl = AnimatorController::Parse(text, "int.controller.json", &error);
    ASSERT_TRUE(ctl) << error;
    Animator* a = GameObject::Create("A")->AddComponent<Animator>();
    a->SetController(ctl);
    a->SetInteger("N", c.value);
    EXPECT_EQ(a->GetInteger("N"), c.value);
    w.Frames(1);
    EXPECT_EQ(a->currentStateName(), c.taken ? "B" : "A") << c.mode << " " << c.threshold << " with " << c.value;
  }
}

TEST_F(AnimatorTest, DragStateTransitionsBothWays) {
  Animator& a = Anim(Runner());
  a.Play("Run");
  a.SetInteger("DragState", 1);
  w.Frames(1);
  EXPECT_EQ(a.currentStateName(), "Drag");
  // The new state is reported from the first frame of the blend, while the transition is still
  // running.
  EXPECT_TRUE(a.IsInTransition());
  // 20 frames, a third of a second, outlast the blend in the fixture.
  w.Frames(20);
  EXPECT_FALSE(a.IsInTransition());
  a.SetInteger("DragState", 0);
  w.Frames(1);
  EXPECT_EQ(a.currentStateName(), "Run");
}

TEST_F(AnimatorTest, KeyframedChildMovesRotatesAndScales) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  engine::Transform& body = *go->transform().Find("Body");
  a.Play("Run");
  w.Frames(15);  // 0.25 s into a 1 s clip
  // The arm rises to y = 2 at half a second, so a quarter second gives y = 1. Rotation and the
  // body's scale are sampled at the same time from tracks on their own objects.
  ExpectNear(Arm(go).localPosition(), {0, 1, 0});
  ExpectNear(Arm(go).localEulerAngles(), {0, 22.5f, 0});
  ExpectNear(body.localScale(), {1.5f, 1, 1});
  w.Frames(15);
  ExpectNear(Arm(go).localPosition(), {0, 2, 0});
  w.Frames(60);  // loops: 1.5 s reads as 0.5 s
  ExpectNear(Arm(go).localPosition(), {0, 2, 0});
  // Normalized time keeps counting across loops: 90 frames read as 1.5 although the pose is that
  // of 0.5.
  EXPECT_NEAR(a.normalizedTime(), 1.5f, 1e-3f);
}

TEST_F(AnimatorTest, PropertiesAClipDoesNotAnimateReturnToTheirRestValue) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  engine::Transform& body = *go->transform().Find("Body");
  a.Play("Run");
  w.Frames(30);
  a.Play("Attack");  // animates nothing
  w.Frames(1);
  // Run had moved the arm away from its rest position of (5, 5, 5). Without the return to rest it
  // would keep the last pose of a clip that no longer plays.
  ExpectNear(Arm(go).localPosition(), {5, 5, 5});
  ExpectNear(body.localScale(), {1, 1, 1});
}

// A pose held still is still written every frame: what turned the bone in between is undone,
// and going back and forth between two held angles gives each one exactly.
TEST_F(AnimatorTest, AHeldRotationIsWrittenAgainEveryFrame) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  a.Play("Run");
  w.Frames(15);
  // Speed 0 freezes the clip at 0.25, but the animator still writes its pose, which the next steps
  // depend on.
  a.speed = 0;
  w.Frames(1);
  const engine::Quaternion held = Arm(go).localRotation();
  ExpectNear(Arm(go).localEulerAngles(), {0, 22.5f, 0});
  Arm(go).SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
  w.Frames(1);
  ExpectNear(Arm(go).localEulerAngles(), {0, 22.5f, 0});
  a.Play("Attack");  // animates nothing: the rest angle
  w.Frames(1);
  ExpectNear(Arm(go).localEulerAngles(), {0, 0, 0});
  // Starting at normalized time 0.25 lands where 15 frames had led, and the speed is still 0, so
  // the frame below does not advance it. The comparison is exact, so rounding that built up on the
  // way between the two angles would show.
  a.Play("Run", 0.25f);
  w.Frames(1);
  const engine::Quaternion again = Arm(go).localRotation();
  EXPECT_EQ(again.x, held.x);
  EXPECT_EQ(again.y, held.y);
  EXPECT_EQ(again.z, held.z);
  EXPECT_EQ(again.w, held.w);
}

// Bit for bit, so -0 and +0 differ.
bool SameBits(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(engine::Quaternion a, engine::Quaternion b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Any other write over a held pose (position, rotation or scale) is undone in the next frame,
// to the bit: -0 where the clip holds +0 is written over too.
TEST_F(AnimatorTest, AHeldPoseUndoesOtherWritesToTheBit) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  engine::Transform& body = *go->transform().Find("Body");
  a.Play("Run");
  w.Frames(15);
  a.speed = 0;
  w.Frames(1);
  // These are taken after the frozen frame, so they are the values that each later frame must
  // write again.
  const Vector3 pos = Arm(go).localPosition();
  const engine::Quaternion rot = Arm(go).localRotation();
  const Vector3 scale = body.localScale();
  struct Case {
    const char* what;
    std::function<void()> write;
  };
  // The world position case changes the local position by way of the parent, a different route to
  // the same stored value.
  const Case cases[] = {
      {"position", [&] { Arm(go).SetLocalPosition(pos + Vector3{0, 1, 0}); }},
      {"rotation", [&] { Arm(go).SetLocalRotation(engine::Quaternion::Euler(0, 90, 0)); }},
      {"scale", [&] { body.SetLocalScale({1, 1, 1}); }},
      {"world position", [&] { Arm(go).SetPosition({0, 0, 0}); }},
  };
  // One property is disturbed at a time but all three are compared, so a repair of one that alters
  // another fails as well.
  for (const Case& c : cases) {
    c.write();
    w.Frames(1);
    EXPECT_TRUE(SameBits(Arm(go).localPosition(), pos)) << c.what;
    EXPECT_TRUE(SameBits(Arm(go).localRotation(), rot)) << c.what;
    EXPECT_TRUE(SameBits(body.localScale(), scale)) << c.what;
  }
  a.speed = 1;
  a.Play("Idle");  // holds the arm at +0
  w.Frames(2);
  ASSERT_TRUE(SameBits(Arm(go).localPosition(), {0, 0, 0}));
  // -0 equals +0 under ordinary comparison. A write skipped because the old and new values compare
  // equal would leave -0 in place, and the bitwise check below would fail.
  Arm(go).SetLocalPosition({-0.0f, 0, -0.0f});
  w.Frames(1);
  EXPECT_TRUE(SameBits(Arm(go).localPosition(), {0, 0, 0}));
}

TEST_F(AnimatorTest, CrossFadeReportsTheNewStateAndBlendsThePoses) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  w.Frames(1);
  // The fade starts from Idle's pose, which puts the arm at the origin and not at its rest
  // position.
  ExpectNear(Arm(go).localPosition(), {0, 0, 0});
  a.CrossFade("Run", 0.5f);  // half of Idle's 1 s
  EXPECT_EQ(a.currentStateName(), "Run");
  EXPECT_EQ(a.currentClipName(), "Run");
  EXPECT_TRUE(a.IsInTransition());
  // The fade lasts 0.5 * 1 s = 30 frames, so at frame 15 both poses weigh half: 0 * 0.5 + 1 * 0.5
  // = 0.5.
  w.Frames(15);  // halfway: Run's arm is at y 1 (0.25 s in), Idle's at 0
  EXPECT_TRUE(a.IsInTransition());
  ExpectNear(Arm(go).localPosition(), {0, 0.5f, 0});
  w.Frames(16);  // Run at 31/60: its arm comes down from y 2
  EXPECT_FALSE(a.IsInTransition());
  // At frame 31 the fade is over and Run alone counts. It is 1/60 s past its peak, so y = 2 * (1 -
  // 0.0333), about 1.933.
  ExpectNear(Arm(go).localPosition(), {0, 2.0f * (1 - (31.0f / 60 - 0.5f) / 0.5f), 0});
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroFreezesIt) {
  Animator& a = Anim(Runner());
  a.Play("Burst");  // 0.5 s, not looping
  a.speed = 0;
  w.Frames(30);
  // At speed 0 half a second passes without moving the clip off its first frame.
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
  a.speed = 2;
  w.Frames(15);  // 0.25 s at double speed covers the whole clip
  EXPECT_NEAR(a.normalizedTime(), 1.0f, 1e-3f);
  w.Frames(15);  // a clip that has played once reads above 1
  EXPECT_GT(a.normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, AnimationRunsOnGameTime) {
  Animator& a = Anim(Runner());
  a.Play("Run");
  // The time scale is static and outlives the world of this test, so it is put back at the end.
  // The check in between is an EXPECT, which does not return early and skip that.
  engine::Time::timeScale = 0;
  w.Frames(30);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
  engine::Time::timeScale = 1;
}

TEST_F(AnimatorTest, InactiveAnimatorsAreNotStepped) {
  GameObject* go = Runner();
  Animator& a = Anim(go);
  a.Play("Run");
  go->SetActive(false);
  w.Frames(30);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
  go->SetActive(true);
  w.Frames(30);
  // Time continues from 0 after the object comes back: only the 30 active frames count, half of
  // the one-second clip.
  EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-3f);
  // Going inactive and active again must leave the animator registered once, or it would be
  // stepped twice in a frame.
  EXPECT_EQ(w.world.GetSystem<engine::AnimationSystem>().count(), 1u);
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreReportedAndIgnored) {
  Animator& a = Anim(Runner());
  // The capture starts after the runner has loaded, so it holds what the calls below report.
  engine::LogCapture log;
  a.Play("Flying");
  a.CrossFade("Flying", 0.2f);
  a.SetTrigger("DragState");  // an int, not a trigger
  a.SetInteger("Nothing", 3);
  // None of the refused calls moves the animator out of the state it was in.
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_TRUE(Logged(log, "no state 'Flying'"));
  EXPECT_TRUE(Logged(log, "no trigger parameter 'DragState'"));
  EXPECT_TRUE(Logged(log, "no int parameter 'Nothing'"));
}

TEST_F(AnimatorTest, AMissingOrBrokenControllerFileIsNamedInTheLog) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"Anim/none", "cannot load controller 'Anim/none'"},
      {"Anim/broken", "broken.controller.json: /states/0/clip: no clip named 'Nowhere'"},
  };
  for (const Case& c : cases) {
    // Each case has its own capture, so a message from an earlier case cannot satisfy a later one.
    engine::LogCapture log;
    Animator* a = GameObject::Create("A")->AddComponent<Animator>();
    a->SetController(std::string_view(c.path));
    EXPECT_TRUE(Logged(log, c.expected)) << c.path;
    // After a failed load the animator is left without a clip, as if no controller had been set.
    EXPECT_EQ(a->currentClipName(), "");
  }
}

TEST(AnimatorControllerTest, BadControllersAreRefusedWithTheJsonPath) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Paths count from zero and lead to the offending value. For the keys at 0.5 and 0.2 the error
  // is at keys/1/0, the time of the second key. The speed of 1e300 is valid JSON but too large for
  // a float, so it is refused by range and not by type.
  const Case cases[] = {
      {R"([])", "c.json: /: expected an object"},
      {R"({})", "c.json: /states: a controller needs a list of states"},
      {R"({"states":[]})", "/states: a controller needs at least one state"},
      {R"({"states":[{"name":"A"}],"extra":1})", "/extra: unknown key"},
      {R"({"states":[{"name":"A"},{"name":"A"}]})", "/states/1/name: duplicate state 'A'"},
      {R"({"states":[{"name":"*"}]})", "/states/0/name: '*' is reserved"},
      {R"({"states":[{}]})", "/states/0/name: missing name"},
      {R"({"states":[{"name":"A","speed":"fast"}]})", "/states/0/speed: expected a number"},
      {R"({"states":[{"name":"A"}],"defaultState":"B"})", "/defaultState: no state named 'B'"},
      {R"({"clips":[{"name":"A"}],"states":[{"name":"A"}]})", "/clips/0/length: missing length"},
      {R"({"clips":[{"name":"A","length":0}],"states":[{"name":"A"}]})", "/clips/0/length: length must be above 0"},
      {R"({"clips":[{"name":"A","length":1,"tracks":[{"property":"colour","keys":[[0,0,0,0]]}]}],"states":[{"name":"A"}]})",
       "/clips/0/tracks/0/property: unknown property 'colour'"},
      {R"({"clips":[{"name":"A","length":1,"tracks":[{"property":"position","keys":[[0,0,0]]}]}],"states":[{"name":"A"}]})",
       "/clips/0/tracks/0/keys/0: a key is [time, x, y, z]"},
      {R"({"clips":[{"name":"A","length":1,"tracks":[{"property":"scale","keys":[[0.5,1,1,1],[0.2,1,1,1]]}]}],"states":[{"name":"A"}]})",
       "/clips/0/tracks/0/keys/1/0: key times must not decrease"},
      {R"({"clips":[{"name":"A","length":1,"tracks":[{"property":"scale","keys":[]}]}],"states":[{"name":"A"}]})",
       "/clips/0/tracks/0/keys: a track needs at least one key"},
      {R"({"parameters":[{"name":"P","type":"float"}],"states":[{"name":"A"}]})",
       "/parameters/0/type: unknown parameter type 'float'"},
      {R"({"parameters":[{"name":"P","type":"trigger","default":1}],"states":[{"name":"A"}]})",
       "/parameters/0/default: only int parameters have a default"},
      {R"({"states":[{"name":"A"}],"transitions":[{"from":"A","to":"Z","exitTime":1}]})",
       "/transitions/0/to: no state named 'Z'"},
      {R"({"states":[{"name":"A"}],"transitions":[{"to":"A","exitTime":1}]})",
       "/transitions/0/from: missing source state"},
      {R"({"states":[{"name":"A"},{"name":"B"}],"transitions":[{"from":"A","to":"B"}]})",
       "/transitions/0: a transition needs conditions or an exit time"},
      {R"({"states":[{"name":"A"},{"name":"B"}],"transitions":[{"from":"*","to":"B","exitTime":1}]})",
       "/transitions/0: a transition from any state needs conditions"},
      {R"({"parameters":[{"name":"T","type":"trigger"}],"states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"T","mode":"equals","value":1}]}]})",
       "/transitions/0/conditions/0/mode: 'T' is a trigger"},
      {R"({"parameters":[{"name":"N","type":"int"}],"states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"N","mode":"equals"}]}]})",
       "/transitions/0/conditions/0/value: missing value"},
      {R"({"parameters":[{"name":"N","type":"int"}],"states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"M","mode":"less","value":1}]}]})",
       "/transitions/0/conditions/0/parameter: no parameter named 'M'"},
      {R"({"parameters":[{"name":"N","type":"int"}],"states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"N","mode":"about","value":1}]}]})",
       "/transitions/0/conditions/0/mode: unknown mode 'about'"},
      {R"({"states":[{"name":"A"}],"transitions":[{"from":"A","to":"A","exitTime":-1}]})",
       "/transitions/0/exitTime: exit time below 0"},
      {R"({"states":[{"name":"A","speed":1e300}]})", "/states/0/speed: number out of range"},
      {R"({"states":[{"name":"A"}],)", "c.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Parse(c.json, "c.json", &error)) << c.json;
    // The expected text may be any part of the message, which lets a case leave out the leading
    // file name.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

TEST(AnimatorControllerTest, MalformedJsonOfThePublicCorpusIsRefused) {
  namespace fs = std::filesystem;
  // Counts the files really tested, since a folder without matching names would otherwise pass
  // with nothing checked.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(testing_support::JsonTestSuiteDir())) {
    const std::string name = entry.path().filename().string();
    // In this corpus the prefix n_ marks texts that a JSON parser must reject. Searching backwards
    // from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("n_", 0) != 0) continue;
    std::string text;
    ASSERT_TRUE(engine::Resources::ReadFile(entry.path(), text));
    std::string error;
    EXPECT_FALSE(AnimatorController::Parse(text, name, &error)) << name;
    // The error has to open with the name given to Parse, so that a log line tells which file was
    // refused.
    EXPECT_EQ(error.rfind(name + ": ", 0), 0u) << name << " gave: " << error;
    ++files;
  }
  EXPECT_GT(files, 0) << "the corpus is missing";
}

}  // namespace
