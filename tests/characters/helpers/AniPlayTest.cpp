/*
 * Tests a player for baked animations, where each animation is a child mesh and playing one means
 * showing that child and hiding its siblings. Play picks the mesh and a start time that may be
 * random; Update then moves the time on and writes progress and colours to the shown renderer.
 * Time comes from the engine's frame clock, so a world frame has to run before an Update for
 * progress to move.
 */
#include "src/characters/AniPlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "tests/common/TestWorld.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A target with one child per baked animation; each child's material gives its length.
struct Baked {
  // Member order matters: the world must exist before objects are created in it, and target before
  // run and idle, whose initialisers call Add and parent to it.
  testing_support::TestWorld w;
  engine::GameObject* target = engine::GameObject::Create("Hippo");
  engine::MeshRenderer* run = Add("run", 1.0f);
  engine::MeshRenderer* idle = Add("idle", 2.0f);

  engine::MeshRenderer* Add(const std::string& name, float length) {
    engine::GameObject* child = engine::GameObject::Create(name, &target->transform());
    auto* r = child->AddComponent<engine::MeshRenderer>();
    auto m = std::make_shared<engine::Material>(name);
    m->SetFloat("_AnimLen", length);
    r->SetSharedMaterial(m);
    return r;
  }
};

TEST(AniPlayTest, PlayingShowsOnlyThatAnimationsMesh) {
  Baked b;
  engine::GameObject* stray = engine::GameObject::Create("stray");  // not a child: never touched
  stray->AddComponent<engine::MeshRenderer>();
  // Constructing the player already hides the children, before anything is played.
  AniPlay ani(b.target->transform());
  EXPECT_TRUE(stray->activeSelf());
  EXPECT_FALSE(b.run->gameObject().activeSelf());
  EXPECT_FALSE(b.idle->gameObject().activeSelf());
  ani.Play("run", true);
  EXPECT_TRUE(b.run->gameObject().activeSelf());
  EXPECT_FALSE(b.idle->gameObject().activeSelf());
  EXPECT_EQ(ani.animLength(), 1.0f);
  ani.Play("idle", true);
  EXPECT_FALSE(b.run->gameObject().activeSelf());
  EXPECT_TRUE(b.idle->gameObject().activeSelf());
  EXPECT_EQ(ani.currentRenderer(), b.idle);
  EXPECT_EQ(ani.animLength(), 2.0f);
}

TEST(AniPlayTest, AnUnknownNameIsLoggedAndChangesNothingShown) {
  Baked b;
  AniPlay ani(b.target->transform());
  ani.Play("run", true);
  // The name is recorded even though no mesh matches it, so after this Play currentAniName and the
  // mesh on screen differ.
  engine::LogCapture log;
  ani.Play("jump", true);
  EXPECT_TRUE(log.Contains("没有这个动作 jump", engine::LogLevel::Error));
  EXPECT_TRUE(b.run->gameObject().activeSelf());
  EXPECT_EQ(ani.currentAniName(), "jump");
}

TEST(AniPlayTest, ProgressRunsOnFrameTimeLoopingOrStoppingAfterOnePass) {
  for (bool loop : {true, false}) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      Baked b;
      AniPlay ani(b.target->transform());
      // Seeding just before Play makes its random start repeatable, and several seeds cover
      // different starts.
      engine::Random::InitState(seed);
      ani.Play("run", loop);
      const float start = ani.time();
      EXPECT_GE(start, 0.0f);
      EXPECT_LE(start, 1.0f);
      b.w.Frames(1);
      ani.Update(123.0f);  // the argument is not read
      float expected = start + kFrame;
      // The clip is one second long, so time equals progress: a start of 0.99 plus a frame is
      // about 1.007 and wraps to 0.007.
      if (expected > 1) expected -= 1;
      EXPECT_NEAR(b.run->GetPropertyFloat("_Progress", -1), expected, 1e-4f) << seed;
      // Step well past one pass.
      for (int i = 0; i < 90; ++i) {
        // 90 frames are 1.5 s, past the end of the clip even from a start of 0.
        b.w.Frames(1);
        ani.Update(kFrame);
      }
      EXPECT_TRUE(ani.playedOnce());
      float p = b.run->GetPropertyFloat("_Progress", -1);
      b.w.Frames(1);
      ani.Update(kFrame);
      if (loop)
        EXPECT_NE(b.run->GetPropertyFloat("_Progress", -1), p) << "a loop keeps going";
      else
        EXPECT_EQ(b.run->GetPropertyFloat("_Progress", -1), p) << "one pass only";
    }
  }
}

TEST(AniPlayTest, SomeStartsBeginPartWayAndPlayingTheSameNameAgainKeepsItsTime) {
  int offset = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Baked b;
    AniPlay ani(b.target->transform());
    engine::Random::InitState(seed);
    ani.Play("idle", true);
    if (ani.time() > 0) ++offset;
    float t = ani.time();
    // The loop flag differs this time, yet the same name must not draw a new start time.
    ani.Play("idle", false);
    EXPECT_EQ(ani.time(), t);
  }
  // About 40% of the starts; both kinds must occur.
  EXPECT_GT(offset, 3);
  // 40% of 40 seeds is 16; the bounds accept 4 to 36, wide enough for chance but not for all or
  // nothing.
  EXPECT_LT(offset, 37);
}

TEST(AniPlayTest, ColoursGoToTheShownMeshWithTheNextUpdate) {
  Baked b;
  AniPlay ani(b.target->transform());
  ani.Play("run", true);
  ani.SetColor({1, 0, 0, 1}, {0, 1, 0, 1}, 0.5f);
  // SetColor only stores the values; the renderer has no colour property until Update writes it.
  EXPECT_FALSE(b.run->HasProperty("_Color"));
  b.w.Frames(1);
  ani.Update(kFrame);
  EXPECT_EQ(b.run->GetPropertyColor("_Color"), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(b.run->GetPropertyColor("_SpecularColor"), (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(b.run->GetPropertyFloat("_Gloss"), 0.5f);
}

TEST(AniPlayTest, NothingToPlayAndAMeshWithoutALengthAreHarmless) {
  Baked b;
  b.Add("pose", 0.0f);
  AniPlay ani(b.target->transform());
  ani.Update(kFrame);  // before any Play
  EXPECT_EQ(ani.currentRenderer(), nullptr);
  ani.Play("pose", true);
  b.w.Frames(1);
  ani.Update(kFrame);
  // The fallback of -1 tells a progress that was written as 0 from one never written.
  EXPECT_EQ(ani.currentRenderer()->GetPropertyFloat("_Progress", -1), 0.0f);
  // The target going away leaves the player inert.
  engine::DestroyImmediate(b.target);
  // DestroyImmediate takes effect at once, so both calls run with the target already gone and must
  // simply return.
  ani.Play("run", true);
  ani.Update(kFrame);
}

}  // namespace
