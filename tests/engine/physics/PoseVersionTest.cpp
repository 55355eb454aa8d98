// Physics skips the pieces whose transform's pose version did not change, so every way a
// world pose can change must change it, and nothing else may be needed to see a move.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// The three levels a move can come from. The version is always read on the child, so changes to
// the upper two have to reach it.
struct Family {
  Transform* grand;
  Transform* parent;
  Transform* child;
};

struct MoveCase {
  const char* name;
  std::function<void(Family&)> move;
};
// Found by GoogleTest through the argument's type, so a failing case is shown by its name instead
// of its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PoseVersion : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PoseVersion, ChangesForEveryWayTheWorldPoseChanges) {
  testing_support::TestWorld t;
  GameObject* g = GameObject::Create("grand");
  GameObject* p = GameObject::Create("parent");
  GameObject* c = GameObject::Create("child");
  GameObject* other = GameObject::Create("other");
  other->transform().SetPosition({5, 0, 0});
  p->transform().SetParent(&g->transform(), false);
  c->transform().SetParent(&p->transform(), false);
  c->transform().SetLocalPosition({0, 1, 0});
  Family f{&g->transform(), &p->transform(), &c->transform()};
  // Puts the child at {1, 3, 3}. The offset matters for the two reparenting cases: cut off from
  // the grandparent, the child lands at {0, 1, 0} and so really moves.
  f.grand->SetLocalPosition({1, 2, 3});

  // Read after the set-up, so the moves that built the family are not mistaken for the tested one.
  uint32_t before = f.child->poseVersion();
  EXPECT_EQ(f.child->poseVersion(), before) << "reading alone changes nothing";
  (void)f.child->position();
  (void)f.grand->rotation();
  // Asking for a world pose, on the child or above it, must not count as a change either.
  EXPECT_EQ(f.child->poseVersion(), before);

  Vector3 pos = f.child->position();
  Quaternion rot = f.child->rotation();
  Vector3 scale = f.child->lossyScale();
  GetParam().move(f);
  uint32_t after = f.child->poseVersion();
  // Asks only for a different value, so nothing here relies on versions growing or on the size of
  // a step.
  EXPECT_NE(after, before) << GetParam().name;
  // One changed part is enough, and some cases change just one. The child sits straight above the
  // grandparent, so turning that about y alters only its rotation, and scaling it by {3, 1, 1}
  // alters only its scale.
  EXPECT_FALSE(pos == f.child->position() && rot == f.child->rotation() && scale == f.child->lossyScale())
      << "the case must really move the child";
  EXPECT_EQ(f.child->poseVersion(), after) << "settled after the move was seen";
}

INSTANTIATE_TEST_SUITE_P(
    AllMoves, PoseVersion,
    ::testing::Values(
        MoveCase{"SetLocalPosition", [](Family& f) { f.child->SetLocalPosition({0, 2, 0}); }},
        MoveCase{"SetLocalRotation", [](Family& f) { f.child->SetLocalRotation(Quaternion::Euler({0, 30, 0})); }},
        MoveCase{"SetLocalScale", [](Family& f) { f.child->SetLocalScale({2, 2, 2}); }},
        MoveCase{"SetPosition", [](Family& f) { f.child->SetPosition({4, 4, 4}); }},
        MoveCase{"SetRotation", [](Family& f) { f.child->SetRotation(Quaternion::Euler({10, 0, 0})); }},
        MoveCase{"Rotate", [](Family& f) { f.child->Rotate({0, 0, 15}); }},
        MoveCase{"Translate", [](Family& f) { f.child->Translate({0, 0, 1}); }},
        MoveCase{"LookAt", [](Family& f) { f.child->LookAt(Vector3{9, 0, 9}); }},
        MoveCase{"ParentMoves", [](Family& f) { f.parent->SetLocalPosition({1, 0, 0}); }},
        MoveCase{"GrandparentTurns", [](Family& f) { f.grand->SetLocalRotation(Quaternion::Euler({0, 90, 0})); }},
        MoveCase{"GrandparentScales", [](Family& f) { f.grand->SetLocalScale({3, 1, 1}); }},
        // The child is dirty already when its parent moves: the parent's walk stops there.
        MoveCase{"ChildThenParent",
                 [](Family& f) {
                   // Nothing reads the child between the two moves. Both must show in the end, at
                   // {1, 2, 3} + {0, 0, 1} + {0, 2, 0} = {1, 4, 4}.
                   f.child->SetLocalPosition({0, 2, 0});
                   f.parent->SetLocalPosition({0, 0, 1});
                 }},
        MoveCase{"ReparentedWithoutKeepingPlace", [](Family& f) { f.child->SetParent(nullptr, false); }},
        MoveCase{"ParentReparented", [](Family& f) { f.parent->SetParent(nullptr, false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The opposite check: a version that changed without a move would make physics look again at
// pieces that stayed where they were.
TEST(PoseVersionOrder, SiblingOrderAndAnotherObjectsMoveLeaveItAlone) {
  testing_support::TestWorld t;
  GameObject* p = GameObject::Create("parent");
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform().SetParent(&p->transform(), false);
  b->transform().SetParent(&p->transform(), false);
  uint32_t va = a->transform().poseVersion();
  // Moves a behind b in the parent's order, which has no effect on its place in the world.
  a->transform().SetAsLastSibling();
  // The sibling shares the parent but is no ancestor of a, so its move must not spread to it.
  b->transform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(a->transform().poseVersion(), va);
}

}  // namespace
