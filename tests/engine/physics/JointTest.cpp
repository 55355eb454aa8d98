/*
 * Checks that a character joint holds two bodies together, and when it lets go. Shoulder builds a
 * body and an arm, joined or free. The tests throw or carry the body and measure how far the
 * centres drift apart, then change which sides are kinematic and destroy the pieces one by one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::BoxCollider;
using engine::CharacterJoint;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

GameObject* Piece(const std::string& name, Vector3 pos) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(pos);
  go->AddComponent<BoxCollider>()->size = {0.2f, 0.4f, 0.2f};
  // Without gravity, the pieces move only through what a test or the joint does to them.
  go->AddComponent<Rigidbody>()->useGravity = false;
  return go;
}

// An upper arm hanging from a shoulder at the top of a body: the anchor is the arm's top.
struct Shoulder {
  GameObject* body = Piece("body", {0, 1, 0});
  GameObject* arm = Piece("arm", {0.3f, 1, 0});
  CharacterJoint* joint = nullptr;
  explicit Shoulder(bool joined) {
    if (!joined) return;
    joint = arm->AddComponent<CharacterJoint>();
    joint->connectedBody = body->GetComponent<Rigidbody>();
    // In the arm's own space: x is 0.3 - 0.15 = 0.15, the middle of the gap between the pieces,
    // and y is 1.2, level with both tops.
    joint->anchor = {-0.15f, 0.2f, 0};
  }
  float Apart() const { return (arm->transform().position() - body->transform().position()).magnitude(); }
};

TEST(CharacterJoint, AThrownPieceDragsItsJoinedPartnerAlongAndAFreeOneFliesOff) {
  // The free run is the control: it shows that the same throw parts the pieces when no joint holds
  // them.
  for (bool joined : {true, false}) {
    SCOPED_TRACE(joined);
    testing_support::TestWorld t;
    Shoulder s(joined);
    t.Frames(2);
    if (joined) {
      EXPECT_TRUE(s.joint->IsJoined());
    }
    s.body->GetComponent<Rigidbody>()->SetVelocity({0, 2, 8});
    float farthest = 0;
    for (int i = 0; i < 120; ++i) {
      t.Frames(1);
      // Keeps the largest distance of all frames, so a joint that stretches and recovers is
      // noticed too.
      farthest = std::max(farthest, s.Apart());
    }
    if (joined) {
      // Each centre is 0.25 from the anchor (0.15 across, 0.2 up), so a rigid joint allows at most
      // 0.5.
      EXPECT_LT(farthest, 0.7f);  // the two half-lengths and a little give
      EXPECT_GT(s.arm->transform().position().z, 5.0f) << "the arm came along";
    } else {
      EXPECT_GT(farthest, 10.0f);
    }
  }
}

TEST(CharacterJoint, AKinematicSideLeadsTwoKinematicOnesRestAndADestroyedBodyLetsGo) {
  testing_support::TestWorld t;
  Shoulder s(true);
  t.Frames(2);
  ASSERT_TRUE(s.joint->IsJoined());
  auto* bodyRb = s.body->GetComponent<Rigidbody>();
  bodyRb->isKinematic = true;
  for (int i = 1; i <= 60; ++i) {  // carried 3 units to the side by hand
    s.body->transform().SetPosition({0, 1, 0.05f * static_cast<float>(i)});
    t.Frames(1);
  }
  EXPECT_TRUE(s.joint->IsJoined());
  EXPECT_GT(s.arm->transform().position().z, 2.5f) << "the arm hangs from the carried body";
  EXPECT_LT(s.Apart(), 0.7f);
  // With both sides kinematic, the joint has nothing it could move and must report itself as not
  // joined.
  s.arm->GetComponent<Rigidbody>()->isKinematic = true;
  t.Frames(2);
  EXPECT_FALSE(s.joint->IsJoined());
  s.arm->GetComponent<Rigidbody>()->isKinematic = false;
  // No frame runs between freeing the arm and destroying the body, so the next step meets a joint
  // whose partner is already gone.
  engine::DestroyImmediate(s.body);
  t.Frames(5);  // stepping on with the partner gone must not touch it
  EXPECT_FALSE(s.joint->IsJoined());
  // Removes the joint's own object after its partner; the last frames must run without either.
  engine::DestroyImmediate(s.arm);
  t.Frames(2);
}

}  // namespace
