#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "src/characters/Girl.h"
#include "tests/common/TestWorld.h"

namespace {

// The real rag-doll template thrown along the throw's path (up 1.3, 20 units on, down to the
// ground in 2 s) and left to land: she flies and lands as one body, every piece within a body's
// length of the others, none fallen through the ground.
TEST(RagDoll, ThrownSheFliesAndLandsAsOneFloppyBody) {
  testing_support::TestWorld w;
  auto t = engine::Resources::LoadTemplate("Player/girl_buwawa");
  ASSERT_TRUE(t);
  engine::GameObject* doll = t->Instantiate(nullptr);
  auto* rag = doll->GetComponent<Girlbuwawa>();
  ASSERT_NE(rag, nullptr);
  rag->Init();
  doll->transform().SetPosition({0, 1.2f, 0});
  doll->transform().SetRotation(engine::Quaternion::identity());
  w.Frames(30);  // hanging: the limbs dangle from the body
  std::vector<engine::CharacterJoint*> joints;
  doll->GetComponentsInChildren<engine::CharacterJoint>(joints, true);
  EXPECT_EQ(joints.size(), 5u);  // neck, shoulders, hips
  for (auto* j : joints) EXPECT_TRUE(j->IsJoined()) << j->gameObject().name();

  rag->SetState(false);
  engine::Transform& body = rag->flyer();
  float y0 = body.position().y;
  bool landed = false;
  engine::Sequence::Create()
      .Append(engine::Tween::MoveZ(body, 20, 2.0f).SetEase(engine::Ease::Linear))
      .Insert(0.0f, engine::Tween::MoveY(body, y0 + 1.3f, 1.0f).SetEase(engine::Ease::OutCirc))
      .Insert(1.0f, engine::Tween::MoveY(body, Girlbuwawa::kLandHeight, 1.0f).SetEase(engine::Ease::InCirc))
      .OnComplete([&] {
        rag->Land();
        landed = true;
      });
  rag->OpenKinematic();

  std::vector<engine::Rigidbody*> pieces;
  doll->GetComponentsInChildren<engine::Rigidbody>(pieces, true);
  ASSERT_EQ(pieces.size(), 6u);
  auto spread = [&] {
    float most = 0;
    for (auto* a : pieces)
      for (auto* b : pieces) most = std::max(most, (a->transform().position() - b->transform().position()).magnitude());
    return most;
  };
  float widest = 0;
  for (int i = 0; i < 5 * 60; ++i) {
    w.Frames(1);
    widest = std::max(widest, spread());
  }
  ASSERT_TRUE(landed);
  const float bodyLength = 1.3f;  // feet to the top of the head
  EXPECT_LT(widest, bodyLength) << "a piece came away in flight or on landing";
  EXPECT_GT(body.position().z, 18.0f);
  for (auto* p : pieces) {
    EXPECT_GT(p->transform().position().y, -0.2f) << p->gameObject().name() << " fell through the ground";
    EXPECT_LT(p->transform().position().y, 1.5f) << p->gameObject().name() << " did not come down";
  }
}

}  // namespace
