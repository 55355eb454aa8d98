/*
 * Checks the player by calling its setters or queuing input, running a number of frames and
 * reading back its data, visible form, animation name, log lines and fired events. Life picks one
 * of five forms and its run animation, and a change of form plays out over several frames.
 * Steering moves the player sideways inside its parent, and only while the run is on and not
 * paused. Animal skins replace the form and raise the speed until a timer ends them.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Input.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "src/core/Pool.h"
#include "tests/characters/CharacterFixture.h"

namespace {

TEST(PlayerForms, LifeChoosesTheFormAndRunAnimationWithNoUpperClamp) {
  // The rows sit on the band edges: each band ends on a multiple of ten, so 10 is still form 1 and
  // 11 is form 2. From 41 on the form stays 5, even at 130.
  struct Case {
    int life;
    int form;
    const char* run;
  } cases[] = {{0, 1, "Run"},   {10, 1, "Run"},  {11, 2, "Run2"}, {20, 2, "Run2"}, {21, 3, "Run3"}, {30, 3, "Run3"},
               {31, 4, "Run4"}, {40, 4, "Run4"}, {41, 5, "Run5"}, {45, 5, "Run5"}, {130, 5, "Run5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Player::FormOfLife(c.life), c.form) << c.life;
    EXPECT_STREQ(Player::RunAniOfLife(c.life), c.run) << c.life;
  }
}

TEST(PlayerTemplate, HasEveryAnimationStateFiveFormsAndTheMounts) {
  CharacterFixture f;
  ASSERT_NE(f.player, nullptr);
  engine::Animator* a = f.player->animator();
  ASSERT_NE(a, nullptr);
  for (const char* s : {"Idle", "TVClimbed", "Run", "Run2", "Run3", "Run4", "Run5", "Grab", "Drag", "Inhale", "Throw",
                        "Wait", "Win", "Fail"})
    EXPECT_TRUE(a->HasState(s)) << s;
  for (int i = 1; i <= 5; ++i) EXPECT_NE(f.player->Avatar(i), nullptr) << i;
  EXPECT_TRUE(f.player->Mount_R_Hand);
  EXPECT_NE(f.player->transform().Find("xishouEffectPos"), nullptr);
  EXPECT_EQ(f.player->gameObject().tag(), "Player");
  // Frozen and idle until the intro.
  EXPECT_EQ(a->speed, 0);
  EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST(PlayerForms, InitKeepsFormOneAndFadesTheOthersOut) {
  CharacterFixture f;
  // Half a second outlasts the 0.3 s fades, so only the form that stays is left.
  f.w.Frames(30);
  EXPECT_EQ(f.ActiveForms(), std::vector<int>{1});
}

TEST(PlayerForms, LifeNineToTwelveSwapsFormOneForTwoWithFlashes) {
  CharacterFixture f(9);
  f.w.Frames(30);
  f.StartRun();
  // 9 + 3 = 12 crosses the edge between forms 1 and 2.
  f.player->SetLife(3);
  f.w.Frames(6);  // 0.1 s: form 1 flashing out, form 2 not shown yet
  EXPECT_EQ(f.ActiveForms(), std::vector<int>{1});
  EXPECT_GT(f.player->Avatar(1)->GetPropertyColor("_EmissionColor").r, 0.1f);
  f.w.Frames(14);  // 0.33 s: form 1 gone, form 2 in, flashing white
  EXPECT_EQ(f.ActiveForms(), std::vector<int>{2});
  EXPECT_GT(f.player->Avatar(2)->GetPropertyColor("_EmissionColor").r, 0.5f);
  f.w.Frames(30);
  EXPECT_EQ(f.player->Avatar(2)->GetPropertyColor("_EmissionColor"), engine::Color(0, 0, 0, 0));
  EXPECT_EQ(f.player->oldAniName(), "Run2");
}

// A second change inside the 0.3 s fades: whatever ran before, the body shown at the end is
// the one the last life selects, alone.
TEST(PlayerForms, ASecondChangeDuringTheFadesLeavesOnlyTheChosenForm) {
  // All start from life 9. In the second row 9 + 13 = 22 asks for form 3, then 22 - 10 = 12 for
  // form 2; in the last, 41 asks for form 5 before 9 brings form 1 back.
  struct Case {
    int first, second;
    int form;
  } cases[] = {{+3, -3, 1}, {+13, -10, 2}, {+3, +10, 3}, {+32, -32, 1}};
  for (const auto& c : cases) {
    CharacterFixture f(9);
    f.w.Frames(30);
    f.StartRun();
    f.player->SetLife(c.first);
    f.w.Frames(3);  // 0.05 s
    f.player->SetLife(c.second);
    // Checked on every frame, because two bodies overlapping for a single frame would be gone by
    // the end. None at all is allowed, between one fading out and the next coming in.
    for (int i = 0; i < 60; ++i) {
      f.w.Frames(1);
      std::vector<int> shown = f.ActiveForms();
      EXPECT_LE(shown.size(), 1u) << c.first << " " << c.second << " frame " << i;
    }
    EXPECT_EQ(f.ActiveForms(), std::vector<int>{c.form}) << c.first << " " << c.second;
    EXPECT_EQ(f.player->Avatar(c.form)->GetPropertyColor("_EmissionColor"), engine::Color(0, 0, 0, 0));
  }
}

TEST(PlayerForms, HoldingTheGirlOnlySetsDragState) {
  CharacterFixture f(9);
  f.StartRun();
  f.player->Data->IsGrab = true;
  // Life 12 would normally start Run2; while the girl is held the animation name stays Run and
  // only the integer parameter changes.
  f.player->SetLife(3);
  EXPECT_EQ(f.player->oldAniName(), "Run");
  EXPECT_EQ(f.player->animator()->GetInteger("DragState"), 1);
}

TEST(PlayerLife, LossBelowZeroLogsTheRawValueAndFloorsIt) {
  CharacterFixture f(30);
  // The event list is static and shared between fixtures, so it is emptied to count only what this
  // SetLife fires.
  CharacterFixture::fired.clear();
  f.player->SetLife(-100);
  EXPECT_TRUE(f.Logged("SetLife   -70 change -100"));
  EXPECT_EQ(f.player->Data->Life, 0);
  ASSERT_EQ(CharacterFixture::fired.size(), 1u);
  const auto& e = CharacterFixture::fired[0];
  EXPECT_EQ(e.id, static_cast<int>(EventMsgID::Energy));
  EXPECT_FALSE(e.flag);
  EXPECT_EQ(e.value, 0);
  EXPECT_EQ(e.extra, 50);
}

TEST(PlayerSpeed, SpeedIsFlooredAtTheMinimumAndLogged) {
  // 7 - 3 = 4 and 6.55 - 0.1 = 6.45 both come up to 6.5; the last two rows show that gains are
  // added in full.
  struct Case {
    float start, delta, expect;
  } cases[] = {{7.0f, -3.0f, 6.5f}, {6.55f, -0.1f, 6.5f}, {6.5f, 0.8f, 7.3f}, {20.0f, 5.0f, 25.0f}};
  for (const auto& c : cases) {
    CharacterFixture f;
    f.player->Data->Speed = c.start;
    f.player->SetSpeed(c.delta);
    EXPECT_FLOAT_EQ(f.player->Data->Speed, c.expect) << c.start << " " << c.delta;
  }
  CharacterFixture f;
  f.player->Data->Speed = 7;
  f.player->SetSpeed(-3);
  // The log carries the floored speed, not the raw 4, whereas SetLife logs its value before
  // flooring.
  EXPECT_TRUE(f.Logged(" 当前速度移动  6.5"));
}

TEST(PlayerAnimation, MissingClipIsReportedAndChangesNothing) {
  CharacterFixture f;
  f.player->SetAni("Run2", false);
  // With no controller there is no state called Run, so the request fails and the name recorded by
  // the earlier Run2 must survive.
  f.player->animator()->SetController(std::shared_ptr<const engine::AnimatorController>());
  f.player->SetAni("Run", true);
  EXPECT_TRUE(f.Logged(" 请检查动作文件 Run"));
  EXPECT_EQ(f.player->oldAniName(), "Run2");
}

// ---- steering ----

struct Steer : CharacterFixture {
  Steer() { StartRun(); }
  void Pointer(engine::PointerPhase p, float x, float y = 300) {
    // The event is only queued here; the frame that follows lets the player react to it.
    engine::Input::QueuePointer(p, x, y);
    w.Frames(1);
  }
  float X() const { return player->transform().localPosition().x; }
};

TEST(PlayerSteering, DragFarRightStopsAtTheClampAndReleaseLeavesIt) {
  Steer s;
  s.Pointer(engine::PointerPhase::Down, 270);
  for (int i = 1; i <= 10; ++i) s.Pointer(engine::PointerPhase::Move, 270.0f + 60 * i);
  EXPECT_FLOAT_EQ(s.X(), 1.5f);
  s.Pointer(engine::PointerPhase::Up, 870);
  s.w.Frames(10);
  EXPECT_FLOAT_EQ(s.X(), 1.5f);
  EXPECT_EQ(s.player->transform().localPosition().y, 0);
  EXPECT_EQ(s.player->transform().localPosition().z, 0);
}

TEST(PlayerSteering, AStillFingerMovesNothingWhereverItTouched) {
  for (float at : {10.0f, 270.0f, 530.0f}) {
    Steer s;
    s.Pointer(engine::PointerPhase::Down, at);
    s.w.Frames(20);
    EXPECT_FLOAT_EQ(s.X(), 0) << at;
  }
}

TEST(PlayerSteering, DragIsRelativeAndScaledByOnePointTwo) {
  Steer s;
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  s.Pointer(engine::PointerPhase::Down, 270);
  // Under a perspective camera the same 20 pixels span more world units further away, so the drag
  // is measured at the player's own depth.
  float depth = cam->WorldToScreenPoint(s.player->transform().position()).z;
  float worldDx = cam->ScreenToWorldPoint({290, 300, depth}).x - cam->ScreenToWorldPoint({270, 300, depth}).x;
  s.Pointer(engine::PointerPhase::Move, 290);
  EXPECT_NEAR(s.X(), worldDx * 1.2f, 1e-4f);
}

TEST(PlayerSteering, PausedOrNotRunningIgnoresTheFinger) {
  // Each pass breaks one condition and leaves the other met: first paused while running, then
  // unpaused with the state None.
  for (bool paused : {true, false}) {
    Steer s;
    if (paused) {
      s.player->SetPause(true);
    } else {
      s.player->Data->State = PlayerState::None;
    }
    s.Pointer(engine::PointerPhase::Down, 270);
    s.Pointer(engine::PointerPhase::Move, 500);
    EXPECT_FLOAT_EQ(s.X(), 0) << paused;
  }
}

TEST(PlayerSteering, ArrowKeysMoveAtASteadyRateWithinTheClamp) {
  Steer s;
  engine::Input::QueueKey(engine::Key::Right, true);
  s.w.Frames(15);  // a quarter second at 4 units per second
  // 15 frames at 4 / 60 units each give 1.0; the tolerance is about one frame's step.
  EXPECT_NEAR(s.X(), 1.0f, 0.07f);
  s.w.Frames(60);
  EXPECT_FLOAT_EQ(s.X(), 1.5f);
  engine::Input::QueueKey(engine::Key::Right, false);
  engine::Input::QueueKey(engine::Key::Left, true);
  // Two seconds allow 8 units, more than the 3 between the two clamps.
  s.w.Frames(120);
  EXPECT_FLOAT_EQ(s.X(), -1.5f);
  // Input is reached through static calls, so the key is let go and a frame run to leave nothing
  // held down.
  engine::Input::QueueKey(engine::Key::Left, false);
  s.w.Frames(1);
}

// ---- animal skins ----

TEST(PlayerSkin, TwoPickupsTwoSecondsApartShareOneTimer) {
  CharacterFixture f;
  f.StartRun();
  f.player->ChangeSkin("animal_1");
  EXPECT_TRUE(f.player->Data->IsSkin);
  ASSERT_NE(f.player->skinGO(), nullptr);
  EXPECT_FALSE(f.player->Avatar(1)->enabled());
  f.w.Frames(120);
  f.player->ChangeSkin("animal_2");
  EXPECT_FLOAT_EQ(f.player->Data->Speed, 6.5f + 1.6f);
  // This is 6 s after the first pickup. Had that one's timer kept running, the skin would have
  // ended by now, so the second pickup must restart it.
  f.w.Frames(240);  // 4 s after the second pickup: still an animal
  EXPECT_TRUE(f.player->Data->IsSkin);
  f.w.Frames(70);
  EXPECT_FALSE(f.player->Data->IsSkin);
  // Each pickup added 0.8, and the end of the skin takes 0.8 off once: 8.1 becomes 7.3.
  EXPECT_FLOAT_EQ(f.player->Data->Speed, 6.5f + 0.8f);
  EXPECT_EQ(f.player->skinGO(), nullptr);
  EXPECT_TRUE(f.player->Avatar(1)->enabled());
}

TEST(PlayerSkin, EmptyNameDoesNothing) {
  CharacterFixture f;
  f.player->ChangeSkin("");
  EXPECT_FALSE(f.player->Data->IsSkin);
  EXPECT_FLOAT_EQ(f.player->Data->Speed, 6.5f);
}

TEST(PlayerSkin, AnimalTemplatesRun) {
  for (const char* name : {"Player/animal_1", "Player/animal_2", "Player/animal_3"}) {
    testing_support::TestWorld w;
    auto t = engine::Resources::LoadTemplate(name);
    ASSERT_TRUE(t) << name;
    engine::GameObject* go = t->Instantiate();
    auto* a = go->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(a, nullptr) << name;
    EXPECT_TRUE(a->HasState("run")) << name;
  }
}

TEST(PlayerClear, DropsTheDataAndStopsThePendingSkinTimer) {
  CharacterFixture f;
  f.StartRun();
  f.player->ChangeSkin("animal_3");
  f.player->Clear();
  EXPECT_FALSE(f.player->Data.has_value());
  // 400 frames are 6.7 s, longer than a skin lasts; a timer that survived Clear would fire here
  // with Data already empty.
  f.w.Frames(400);
  EXPECT_TRUE(f.player->Avatar(1)->enabled());
}

}  // namespace
