/*
 * Checks small helpers of the characters and core code by running them for a known number of
 * frames or calling them directly, then comparing with values worked out by hand. The tests that
 * need objects or frames make their own world first, since components and the pool live in it.
 * Fields that steer a component are set before the first frame is stepped, because that frame
 * already uses them.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/render/MeshRenderer.h"
#include "src/characters/BezierTool.h"
#include "src/characters/EffectParam.h"
#include "src/characters/Extension.h"
#include "src/characters/UIRotate.h"
#include "src/characters/UVAnimation.h"
#include "src/core/Pool.h"
#include "src/core/User.h"
#include "tests/common/TestWorld.h"

TEST(UVAnimation, AnOffsetWrapsBackIntoRangeAsItScrolls) {
  testing_support::TestWorld w;
  engine::GameObject* go = engine::GameObject::Create("strip");
  go->AddComponent<engine::MeshRenderer>();
  auto* uv = go->AddComponent<UVAnimation>();
  uv->uvDefaultOffset = {0.95f, -0.95f};
  uv->uvOffsetSpeed = {0.1f, -0.1f};
  w.Frames(60);
  EXPECT_NEAR(uv->offset().x, 0.05f, 0.003f);
  EXPECT_NEAR(uv->offset().y, -0.05f, 0.003f);
}

TEST(UIZoom, TheBreathStaysBetweenMixScaleAndTheStartScale) {
  testing_support::TestWorld w;
  engine::GameObject* go = engine::GameObject::Create("icon");
  auto* zoom = go->AddComponent<UIZoom>();
  // Both start outside the possible scales, so the first sample replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 240; ++i) {
    w.Frames(1);
    lo = std::min(lo, zoom->currentScale());
    hi = std::max(hi, zoom->currentScale());
  }
  EXPECT_FLOAT_EQ(lo, 0.8f);
  EXPECT_FLOAT_EQ(hi, 1.0f);
}

// The formula is (1-t)²s + 2t(1-t)c + t²e. At t = 2 that is -4c + 4e = (-4, -8, 0) + (8, 0, 0) =
// (4, -8, 0), a point past the end that clamping would have turned into e.
TEST(BezierTool, ThePointFollowsTheQuadraticFormulaWithoutClamping) {
  struct Case {
    float t;
    engine::Vector3 want;
  };
  const engine::Vector3 s{0, 0, 0}, c{1, 2, 0}, e{2, 0, 0};
  for (Case k : {Case{0, s}, Case{1, e}, Case{0.5f, {1, 1, 0}}, Case{2, {4, -8, 0}}}) {
    EXPECT_LT((BezierTool::GetBezierPoint(k.t, s, c, e) - k.want).magnitude(), 1e-5f) << k.t;
  }
}

TEST(EffectParam, AnEffectWithNoDurationGoesBackToThePoolOnItsFirstFrame) {
  testing_support::TestWorld w;
  engine::GameObject* fx = Pool::Instance()->Get("Effect/effect_smoke");
  ASSERT_NE(fx, nullptr);
  fx->GetComponent<EffectParam>()->Duration = 0;
  w.Frames(1);
  EXPECT_FALSE(fx->activeSelf());
  // Being switched off is not enough; the idle count shows that the pool really has it back.
  EXPECT_EQ(Pool::Instance()->IdleCount("Effect/effect_smoke"), 1);
}

TEST(Extension, ShakeVibratesOnlyWithTheSwitchOn) {
  for (bool on : {true, false}) {
    testing_support::TestWorld w;
    User::Instance()->Data().OpenShake = on;
    // Compared as a difference, so vibrations recorded earlier do not matter.
    size_t before = engine::Device::vibrations().size();
    Extension::Shake(Vibrator::Instance(), Vibration::MEDIUM);
    EXPECT_EQ(engine::Device::vibrations().size() - before, on ? 1u : 0u) << on;
  }
}
