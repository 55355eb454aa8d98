/*
 * Plays the chase between girl and player frame by frame and checks positions, animations and
 * fired events. Chase instantiates the girl's template and registers her and the player with the
 * GameLevelMgr singleton; a test then sets positions and states by hand and lets the world run.
 * The gap between the two decides a catch, while MoveEnd starts the escape that ends in a loss.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "src/characters/Girl.h"
#include "src/game/GameLevelMgr.h"
#include "tests/characters/CharacterFixture.h"

namespace {

struct Chase : CharacterFixture {
  Girl* girl = nullptr;
  Chase() {
    GameLevelMgr::Instance()->Own = player;
    GameLevelMgr::Instance()->Girl_buwawaRes = engine::Resources::LoadTemplate("Player/girl_buwawa");
    auto t = engine::Resources::LoadTemplate("Player/girl");
    // Without the template girl stays null and the run never starts, so a test has to check the
    // pointer before using it.
    if (!t) return;
    girl = t->Instantiate()->GetComponent<Girl>();
    GameLevelMgr::Instance()->girl = girl;
    girl->Init();
    StartRun();
  }
  // The girl standing at z, the player `behind` units behind her.
  void Place(float z, float behind) {
    girl->transform().SetPosition({0, 0, z});
    // The parent carries the player along the road, so it is the one moved: Place(20, 0.5f) puts
    // it at z 19.5.
    player->transform().parent()->SetPosition({0, 0.1f, z - behind});
  }
};

TEST(GirlTemplate, IsTaggedAndHasEveryState) {
  Chase c;
  ASSERT_NE(c.girl, nullptr);
  EXPECT_EQ(c.girl->gameObject().tag(), "Monster");
  for (const char* s : {"Idle", "Run_1", "Run_2", "TurnRound", "Jump", "GetCaught", "Dead"})
    EXPECT_TRUE(c.girl->animator()->HasState(s)) << s;
  EXPECT_FLOAT_EQ(c.girl->speed(), 7);
}

TEST(GirlCatch, WithinOneUnitBehindIsACatch) {
  struct Case {
    float behind;
    bool caught;
  } cases[] = {{0.99f, true}, {1.0f, false}, {5.0f, false}, {-3.0f, false}};
  // With the girl at 20, a gap of 0.99 puts the player's parent at 19.01 and catches; exactly 1
  // does not, nor does -3, which puts it at 23, past her.
  for (const auto& k : cases) {
    Chase c;
    c.Place(20, k.behind);
    c.girl->m_GirlState = GirlState::None;  // standing: the distance stays put
    c.girl->m_isEnd = true;
    c.player->Data->State = PlayerState::None;
    c.w.Frames(1);
    EXPECT_EQ(c.player->Data->IsGrab, k.caught) << k.behind;
  }
}

TEST(GirlRun, RunsAtSevenAlongTheRoad) {
  Chase c;
  c.girl->transform().SetPosition({0, 0, 10});
  c.girl->transform().SetEulerAngles({0, 0, 0});
  c.player->Data->State = PlayerState::None;
  c.player->transform().parent()->SetPosition({0, 0, -50});
  c.girl->m_GirlState = GirlState::Move;
  // 60 frames are one second, so 10 + 7 gives 17; the player, 60 units back, is too far away to
  // catch her.
  c.w.Frames(60);
  EXPECT_NEAR(c.girl->transform().position().z, 17, 0.05f);
}

TEST(GirlEscape, AfterOneAndAHalfSecondsTheCameraRisesAndThePlayerLoses) {
  Chase c;
  c.Place(100, 20);
  c.player->Data->State = PlayerState::None;
  c.girl->MoveEnd({0, 0, 105}, {-6, 0, 105});
  // 85 frames are 1.42 s, just short of the escape; the next 10 reach 1.58 s.
  c.w.Frames(85);
  EXPECT_TRUE(CharacterFixture::fired.empty() || CharacterFixture::fired.back().id != int(EventMsgID::Result));
  EXPECT_NE(c.player->oldAniName(), "Fail");
  c.w.Frames(10);  // past 1.5 s: the escape and the failure start
  EXPECT_EQ(c.player->oldAniName(), "Fail");
  c.w.Frames(35);  // the rig's 0.5 s move
  EXPECT_NEAR(c.rig->transform().position().y, 14.6f, 1e-3f);
  EXPECT_NEAR(c.rig->transform().position().x, 4.5f, 1e-2f);
  c.w.Frames(60 * 5);
  EXPECT_NEAR(c.girl->transform().position().x, -6, 1e-2f);
  // Result(4): the fail event four seconds after the escape.
  bool lost = false;
  // The last Result event decides, so a win fired after the loss would fail the test.
  for (const auto& e : CharacterFixture::fired)
    if (e.id == int(EventMsgID::Result)) lost = !e.flag;
  EXPECT_TRUE(lost);
}

TEST(GirlAnimation, JumpReplaysEvenAfterJump) {
  Chase c;
  c.girl->Jump();
  c.w.Frames(5);
  c.girl->Jump();
  EXPECT_EQ(c.girl->animator()->currentStateName(), "Jump");
  EXPECT_EQ(c.girl->oldAniName(), "Jump");
}

}  // namespace

namespace {

TEST(GirlCatch, TheCatchHangsARagDollAtTheHand) {
  Chase c;
  c.Place(20, 0.5f);
  c.girl->m_GirlState = GirlState::Move;
  c.player->Data->State = PlayerState::None;
  // The gap of 0.5 is inside the catch range, so one frame is enough.
  c.w.Frames(1);
  EXPECT_TRUE(GameLevelMgr::Instance()->IsBeGrab);
  EXPECT_EQ(c.player->oldAniName(), "Grab");
  EXPECT_EQ(c.player->animator()->GetInteger("DragState"), 1);
  c.w.Frames(20);  // 0.3 s later: the doll, and the girl out of sight
  Girlbuwawa* doll = c.player->girlbuwawa();
  ASSERT_NE(doll, nullptr);
  EXPECT_TRUE(doll->isFollow());
  c.w.Frames(1);
  engine::Vector3 want = c.player->Mount_R_Hand->position() + engine::Vector3{0, 0, -0.4f};
  EXPECT_LT((doll->transform().position() - want).magnitude(), 0.2f);
  EXPECT_FLOAT_EQ(c.girl->transform().position().y, 1000);
}

}  // namespace
