/*
 * These tests set the state of a player or camera rig by hand, step the world a number of frames
 * and compare the outcome. Frames stand for time at 60 a second, and a wait is checked shortly
 * before and shortly after it should end. Fixtures are made anew for each case, while the user's
 * money is global and is therefore set before it is compared. The slot test at the end needs no
 * world at all.
 */
#include <gtest/gtest.h>

#include "src/characters/FollowRole.h"
#include "src/core/User.h"
#include "tests/characters/CharacterFixture.h"

namespace {

// The expected multiples fit life / 10 + taps / 2 in whole numbers: 50 and 9 give 5 + 4 = 9. The
// distances fit 5 * multiple + 1 with the multiple held between 1 and 10, so 17 throws no farther
// than 10 would, 51, and 0 still gives 6. The reward is ten times the multiple, without that
// limit.
TEST(EndSequence, LifeAndTapsGiveTheMultiplierThrowAndReward) {
  struct Case {
    int life, taps;
    float multiple, distance;
    int reward;
  } cases[] = {{37, 10, 8, 41, 80}, {50, 9, 9, 46, 90}, {120, 10, 17, 51, 170}, {5, 0, 0, 6, 0}};
  for (const auto& c : cases) {
    CharacterFixture f(c.life);
    // The bonus of 7 is no multiple of ten, so it stands out in the sums: the first case must end
    // with 100 + 80 + 7 = 187.
    User::Instance()->Data().AddReward = 7;
    User::Instance()->Data().money = 100;
    f.player->Data->IsEnd = true;
    f.player->SetSuckCount(c.taps, 0);
    EXPECT_FLOAT_EQ(f.player->Data->Multiple, c.multiple) << c.life << "/" << c.taps;
    EXPECT_FLOAT_EQ(Player::ThrowDistance(c.multiple), c.distance) << c.life << "/" << c.taps;
    f.player->Clear();  // stop the throw; settle the reward on its own
    // The new UnitData starts without the multiple from the taps, so Multiple and IsEnd are set
    // again before Result reads them.
    f.player->SetData(UnitData{}, {}, {});
    f.player->Data->Multiple = c.multiple;
    f.player->Data->IsEnd = true;
    f.player->Result(1);
    EXPECT_EQ(f.player->Data->Diamond, c.reward + 7) << c.life << "/" << c.taps;
    EXPECT_EQ(User::Instance()->Data().money, 100 + c.reward + 7);
  }
}

TEST(EndSequence, WonResultFiresResultThenMoneyAfterItsWait) {
  CharacterFixture f;
  User::Instance()->Data().money = 10;
  f.player->Data->IsEnd = true;
  f.player->Data->Multiple = 3;
  CharacterFixture::fired.clear();
  // The money is paid within this call, as the test above shows by reading it without a frame in
  // between; only the messages wait, here for about 60 frames.
  f.player->Result(1);
  f.w.Frames(55);
  EXPECT_TRUE(CharacterFixture::fired.empty());
  f.w.Frames(10);
  ASSERT_EQ(CharacterFixture::fired.size(), 2u);
  EXPECT_EQ(CharacterFixture::fired[0].id, static_cast<int>(EventMsgID::Result));
  EXPECT_TRUE(CharacterFixture::fired[0].flag);
  EXPECT_EQ(CharacterFixture::fired[0].value, 30);
  EXPECT_EQ(CharacterFixture::fired[1].id, static_cast<int>(EventMsgID::Money));
  EXPECT_EQ(CharacterFixture::fired[1].value, 40);  // already holds the reward
  EXPECT_TRUE(f.Logged(".......win"));
}

TEST(EndSequence, LostResultFiresAFailAfterFourSeconds) {
  CharacterFixture f;
  CharacterFixture::fired.clear();
  f.player->Result(4);
  // Four seconds are 240 frames, so nothing may have fired at 235 and the message must be there at
  // 245.
  f.w.Frames(235);
  EXPECT_TRUE(CharacterFixture::fired.empty());
  f.w.Frames(10);
  ASSERT_EQ(CharacterFixture::fired.size(), 1u);
  EXPECT_FALSE(CharacterFixture::fired[0].flag);
  EXPECT_EQ(CharacterFixture::fired[0].value, 0);
  EXPECT_EQ(f.player->oldAniName(), "Fail");
}

TEST(EndSequence, ArrivalStopsTheRunAndTheCamera) {
  CharacterFixture f;
  f.StartRun();
  f.player->StartFollow(nullptr);
  // Makes sure the rig had a target to begin with; otherwise finding none after MoveEnd would
  // prove nothing.
  ASSERT_TRUE(f.rig->m_target);
  f.player->MoveEnd(2.0f);
  EXPECT_TRUE(f.Logged(" 主角移动到终点 "));
  EXPECT_EQ(f.player->Data->State, PlayerState::None);
  EXPECT_FALSE(f.player->Data->Touch);
  EXPECT_TRUE(f.player->Data->IsEnd);
  EXPECT_FALSE(f.rig->m_target);
  f.w.Frames(3);
  EXPECT_FLOAT_EQ(f.player->transform().position().x, 2.0f);
}

// ---- camera ----

struct Rig : CharacterFixture {
  engine::GameObject* carrier = nullptr;
  Rig() {
    carrier = StartRun();
    player->StartFollow(nullptr);
  }
};

// A single frame has to bring the camera to the carrier's 2 plus the rig's height of 8, with no
// easing on the way.
TEST(CameraFollowRig, HeightSnapsAtYDampingHundred) {
  Rig r;
  r.carrier->transform().SetPosition({0, 2, 10});
  r.w.Frames(1);
  EXPECT_NEAR(r.rig->transform().position().y, 2 + 8, 1e-3f);
}

TEST(CameraFollowRig, LookPointFollowsHalfTheSteering) {
  Rig r;
  r.player->transform().SetLocalPosition({1.5f, 0, 0});
  r.player->Data->State = PlayerState::None;  // keep the offset put
  r.w.Frames(1);
  // Yaw 0: the rig sits straight behind the look point, distance 6.
  EXPECT_NEAR(r.rig->transform().position().x, 0.75f, 1e-3f);
  EXPECT_NEAR(r.rig->transform().position().z, -6, 1e-3f);
}

// From 350 to 10 is 20 degrees through zero but 340 the other way. At half the rest per frame, 20
// becomes 10, then 5, and after ten frames about 0.02, well inside the final tolerance. Steps are
// measured with DeltaAngle because a plain subtraction would read the jump from 360 to 0 as a
// large turn back.
TEST(CameraFollowRig, YawTurnsTheShortWayThroughZero) {
  Rig r;
  r.rig->rotationDamping = 30;  // factor 0.5 per frame
  r.rig->transform().SetEulerAngles({0, 350, 0});
  r.rig->TargetEulerAnglesY = 10;
  float before = 350;
  for (int i = 0; i < 10; ++i) {
    r.w.Frames(1);
    float yaw = r.rig->transform().eulerAngles().y;
    float step = engine::Mathf::DeltaAngle(before, yaw);
    EXPECT_GE(step, -1e-3f) << "turned back at frame " << i;
    before = yaw;
  }
  EXPECT_NEAR(engine::Mathf::DeltaAngle(before, 10), 0, 0.1f);
}

// The test leaves rotationDamping at its default, and half a second with a target of 90 must not
// turn the rig.
TEST(CameraFollowRig, NoDampingKeepsTheYaw) {
  Rig r;
  r.rig->TargetEulerAnglesY = 90;
  r.w.Frames(30);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(r.rig->transform().eulerAngles().y, 0), 0, 1e-3f);
}

TEST(CameraFollowRig, PitchIsTheSceneOffset) {
  Rig r;
  r.rig->offestRotationX = 30;
  r.w.Frames(1);
  EXPECT_NEAR(r.rig->transform().eulerAngles().x, 30, 1e-2f);
}

TEST(CameraFollowRig, ResetInitPosKeepsTweenedHeightResetCameraRestoresIt) {
  Rig r;
  r.rig->HeightTween(8, 12, 0.1f);
  // The tween needs 6 frames; 20 leave ample room for it to finish.
  r.w.Frames(20);
  EXPECT_FLOAT_EQ(r.rig->height, 12);
  r.rig->ResetInitPos();
  EXPECT_FLOAT_EQ(r.rig->height, 12);
  r.rig->ResetCamera();
  EXPECT_FLOAT_EQ(r.rig->height, 8);
}

// ---- followers ----

TEST(FollowerSlots, TwoColumnsHalfAUnitApart) {
  struct Case {
    int index;
    engine::Vector3 slot;
  } cases[] = {{1, {-0.3f, 0, -0.5f}},
               {2, {0.3f, 0, -0.5f}},
               {3, {-0.3f, 0, -1.0f}},
               {6, {0.3f, 0, -1.5f}},
               {7, {-0.3f, 0, -2.0f}}};
  for (const auto& c : cases) {
    engine::Vector3 s = FollowRole::SlotOf(c.index);
    EXPECT_FLOAT_EQ(s.x, c.slot.x) << c.index;
    EXPECT_FLOAT_EQ(s.y, c.slot.y) << c.index;
    EXPECT_FLOAT_EQ(s.z, c.slot.z) << c.index;
  }
}

}  // namespace
