#include <gtest/gtest.h>

#include <string>

#include "tests/characters/CharacterFixture.h"

namespace {

engine::Transform* FormPart(Player& p, int form, const std::string& part) {
  return p.transform().Find("Model/GR_Banshee_0" + std::to_string(form) + (part.empty() ? "" : "/" + part));
}

// The top of a primitive below its object: spheres are one unit across, capsules two high.
float TopOf(const engine::Transform& t, float halfHeight) { return t.position().y + halfHeight * t.lossyScale().y; }

// The chase camera sits behind and above the monster: every body's eyes must rise over the top
// of its head, or the camera sees none of them (they were once buried in the body's front).
TEST(MonsterLook, EveryFormsEyesRiseOverTheTopOfItsHead) {
  CharacterFixture f;
  ASSERT_TRUE(f.player);
  for (int form = 1; form <= 5; ++form) {
    engine::Transform* body = FormPart(*f.player, form, "");
    ASSERT_TRUE(body) << form;
    auto* r = body->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(r) << form;
    const float bodyTop = TopOf(*body, r->mesh == "sphere" ? 0.5f : 1.0f);
    for (const char* eye : {"EyeL", "EyeR"}) {
      engine::Transform* e = FormPart(*f.player, form, eye);
      ASSERT_TRUE(e) << form << " " << eye;
      EXPECT_GT(TopOf(*e, 0.5f), bodyTop + 0.03f) << "form " << form << " " << eye << " sinks into the head";
      engine::Transform* pupil = e->Find("Pupil");
      ASSERT_TRUE(pupil) << form << " " << eye;
      EXPECT_GT(pupil->position().y, e->position().y) << "form " << form << ": the pupil looks up, toward the camera";
    }
  }
}

// The mouth of the form shown opens while the monster inhales the girl and shuts again as it
// throws her.
TEST(MonsterLook, TheMouthOpensForTheInhaleAndShutsForTheThrow) {
  CharacterFixture f(25);  // the third form
  ASSERT_TRUE(f.player);
  engine::Transform* mouth = FormPart(*f.player, 3, "Mouth");
  ASSERT_TRUE(mouth);
  const float shut = mouth->localScale().y;
  f.StartRun();
  f.w.Frames(30);
  EXPECT_NEAR(mouth->localScale().y, shut, 1e-4f) << "running with its mouth shut";
  f.player->SetAni(AniDefine::Inhale, true);
  f.w.Frames(30);
  EXPECT_GT(mouth->localScale().y, 3 * shut) << "wide open while it inhales";
  f.player->SetAni(AniDefine::Throw, true);
  f.w.Frames(30);
  EXPECT_NEAR(mouth->localScale().y, shut, 0.01f) << "shut again for the throw";
}

}  // namespace
