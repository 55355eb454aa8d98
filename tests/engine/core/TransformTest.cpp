/*
 * Exercises the transform hierarchy: conversion between world and local values, turning and
 * look-at conventions, reparenting, sibling order, path lookup and component searches up and down
 * the tree. Objects come from the fixture's Make and live in a World that lasts for one test, so
 * checks on root order can count on a scene with nothing else in it. Placement is compared within
 * a tolerance because rotation and scale leave rounding error. Two tests compare raw bytes
 * instead, as their results must equal a directly computed product exactly.
 */
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  // Measures the distance between the two points, not the difference per axis. Used on Euler
  // angles it does not wrap, so 0 and 360 count as far apart. A NaN on either side makes the
  // comparison false and fails.
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Carries no data, since the search tests only ask which instance was found.
class CoreTag : public engine::Component {
  ENGINE_COMPONENT(CoreTag)
};
ENGINE_REGISTER_COMPONENT(CoreTag, engine::Component) {}

struct TransformTest : ::testing::Test {
  engine::World world;
  // Without a parent the object becomes a root, placed after the existing roots.
  static GameObject* Make(const char* name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent ? &parent->transform() : nullptr);
  }
  // Lists direct children only, in sibling order.
  static std::vector<std::string> Names(const Transform& t) {
    std::vector<std::string> out;
    for (Transform* c : t.children()) out.push_back(c->gameObject().name());
    return out;
  }
};

TEST_F(TransformTest, WorldAndLocalValuesRoundTripThroughAMovedRotatedScaledParent) {
  GameObject* parent = Make("parent");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* child = Make("child", parent);
  child->transform().SetLocalPosition({0, 0, 1});
  // One unit ahead of a parent facing +x, scaled twice: two units to the right.
  EXPECT_TRUE(Near(child->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(Near(child->transform().forward(), Vector3::right()));

  child->transform().SetPosition({10, 4, -6});
  EXPECT_TRUE(Near(child->transform().position(), {10, 4, -6}));
  // Relative to the parent at (10, 0, 0) the world offset is (0, 4, -6). Undoing the 90 degree
  // turn gives (6, 4, 0), and dividing by the scale of 2 gives (3, 2, 0).
  EXPECT_TRUE(Near(child->transform().localPosition(), {3, 2, 0}));
  child->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  // The world turn of 180 less the parent's 90 leaves 90 as the local one.
  EXPECT_TRUE(child->transform().localRotation() == Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(Near(child->transform().eulerAngles(), {0, 180, 0}, 1e-3f));
  EXPECT_TRUE(Near(child->transform().lossyScale(), {2, 2, 2}));

  Vector3 p{1, 2, 3};
  const Transform& t = child->transform();
  // The round trip only returns p if the inverse undoes translation, rotation and scale in the
  // opposite order to the way they were applied.
  EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(p)), p));
  EXPECT_TRUE(Near(t.InverseTransformDirection(t.TransformDirection(p)), p));

  // Moving the parent moves the child (cached world values are refreshed).
  parent->transform().SetPosition({0, 0, 0});
  // The child's position was already read above, so a stale cached value would still show x as 10.
  // The parent moved by -10 along x and the child must follow.
  EXPECT_TRUE(Near(child->transform().position(), {0, 4, -6}));
}

TEST_F(TransformTest, ForwardLookAtAndRotateAgreeWithTheConventions) {
  GameObject* go = Make("go");
  Transform& t = go->transform();
  t.SetForward({1, 0, 0});
  EXPECT_TRUE(Near(t.eulerAngles(), {0, 90, 0}, 1e-3f));
  t.SetPosition({0, 0, 0});
  // The target lies below and ahead at equal distances, and looking down is a positive turn about
  // x, hence 45. The position was set to the origin first because the direction depends on it.
  t.LookAt(Vector3{0, -5, 5});
  EXPECT_TRUE(Near(t.eulerAngles(), {45, 0, 0}, 1e-3f));
  t.SetRotation(Quaternion::identity());
  t.Rotate({0, 30, 0});
  t.Rotate({0, 60, 0});
  // The two turns add up to 30 + 60 = 90 degrees about y, which brings forward onto +x.
  EXPECT_TRUE(Near(t.forward(), Vector3::right()));
  t.Translate({0, 0, 2});  // along its own forward
  EXPECT_TRUE(Near(t.position(), {2, 0, 0}));
  // In world space the turn is ignored, so this adds 2 along z to the (2, 0, 0) reached before.
  t.Translate({0, 0, 2}, engine::Space::World);
  EXPECT_TRUE(Near(t.position(), {2, 0, 2}));
}

// Rotate keeps the quaternion of its last turn: repeated, alternated and sign-of-zero inputs must
// give the very bits a fresh Euler product gives, in both spaces.
TEST_F(TransformTest, RotateGivesTheSameBitsWhetherItsTurnRepeatsOrNot) {
  // The order matters: a turn is repeated at once, comes back after others, and 0 sits next to
  // -0.0. Those two compare equal as floats but differ in their bits, so a reuse check based on ==
  // could return the wrong quaternion.
  const Vector3 turns[] = {{0, 1.5f, 0},  {0, 1.5f, 0},       {0, -0.0f, 0},     {0, 0, 0},      {0, 0, 0},
                           {0, 1.5f, 0},  {30, 0, -0.0f},     {30, 0, 0},        {30, 0, 0},     {0, 1.5f, 0},
                           {-45, 90, 180}, {12.5f, -0.75f, 3}, {359.9f, 1e-3f, 0}, {-720, 0, 90}, {0, 0, -17.5f}};
  for (engine::Space space : {engine::Space::Self, engine::Space::World}) {
    Transform& t = Make("turner")->transform();
    t.SetLocalRotation(Quaternion::Euler(10, 20, 30));
    // Starts from the stored rotation read back, so any change made when setting it is not counted
    // as a difference.
    Quaternion expected = t.localRotation();
    for (Vector3 e : turns) {
      t.Rotate(e, space);
      Quaternion q = Quaternion::Euler(e);
      // A turn about the object's own axes multiplies on the right, one about the world axes on
      // the left. The object has no parent, so its local rotation can be checked in both spaces.
      // Normalizing at each step matters, since the next product builds on the rounded result.
      expected = (space == engine::Space::Self ? expected * q : q * expected).normalized();
      Quaternion got = t.localRotation();
      // Stops at the first mismatch, because later turns build on this rotation and would fail as
      // well.
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << e.x << "," << e.y << "," << e.z;
    }
  }
}

// Below a parent the world matrix and rotation are the general products of the parent's and the
// local ones, to the bit (signs of zeros and zero scales included).
TEST_F(TransformTest, AChildsWorldPoseIsExactlyTheProductOfItsParentsAndItsOwn) {
  const Vector3 angles[] = {{0, 0, 0}, {0, -0.0f, 0}, {0, 30, 0}, {-45, 90, 180}, {12.5f, -0.75f, 3}, {90, 0, 0}};
  // Covers no scaling, a mirrored uneven scale, and one with a zero and a tiny axis.
  const Vector3 scales[] = {{1, 1, 1}, {2, 0.5f, -3}, {0, 1, 1e-6f}};
  // Compares bytes, which tells 0 from -0.0 where == would not.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  Transform& parent = Make("parent")->transform();
  Transform& child = Make("child", &parent.gameObject())->transform();
  int i = 0;
  for (Vector3 pa : angles)
    for (Vector3 ca : angles) {
      parent.SetLocalPosition({1, -2, 3});
      parent.SetLocalEulerAngles(pa);
      // Parent and child take neighbouring entries, so they never share a scale: when i is 2 the
      // parent gets the one with the zero and the child gets (1, 1, 1).
      parent.SetLocalScale(scales[i % 3]);
      child.SetLocalPosition({-0.0f, 0.5f, 4});
      child.SetLocalEulerAngles(ca);
      child.SetLocalScale(scales[(i + 1) % 3]);
      // Counted before the checks, so failure messages number the pairs from 1.
      ++i;
      // Built from the values read back from the child, so only the combination with the parent is
      // under test.
      engine::Matrix4x4 expected =
          parent.localToWorldMatrix() *
          engine::Matrix4x4::TRS(child.localPosition(), child.localRotation(), child.localScale());
      EXPECT_TRUE(same(child.localToWorldMatrix(), expected)) << i;
      EXPECT_TRUE(same(child.rotation(), (parent.rotation() * child.localRotation()).normalized())) << i;
    }
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValuesAsAsked) {
  GameObject* parent = Make("parent");
  parent->transform().SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 1, 1});

  GameObject* keep = Make("keep");
  keep->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
  // The default keeps the world placement, so the local values are recomputed against the parent.
  keep->transform().SetParent(&parent->transform());
  EXPECT_TRUE(Near(keep->transform().position(), {1, 2, 3}));
  EXPECT_LT(Quaternion::Angle(keep->transform().rotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
  EXPECT_TRUE(Near(keep->transform().eulerAngles(), {0, 45, 0}, 1e-3f));
  // The local turn is 45 - 90 = -45 degrees, reported in the 0 to 360 range as 315.
  EXPECT_TRUE(Near(keep->transform().localEulerAngles(), {0, 315, 0}, 1e-3f));

  GameObject* local = Make("local");
  local->transform().SetLocalPosition({1, 0, 0});
  local->transform().SetParent(&parent->transform(), false);
  EXPECT_TRUE(Near(local->transform().localPosition(), {1, 0, 0}));
  // Local values were kept, so the world position changes: (1, 0, 0) is stretched to (2, 0, 0),
  // turned 90 degrees about y to (0, 0, -2), then moved by 5 along x.
  EXPECT_TRUE(Near(local->transform().position(), {5, 0, -2}));

  // Back to the root, keeping the world placement.
  keep->transform().SetParent(nullptr);
  EXPECT_TRUE(Near(keep->transform().position(), {1, 2, 3}));
  // An object that returns to the root level goes to the end of the root list.
  EXPECT_EQ(world.roots().back(), keep);
}

TEST_F(TransformTest, SetParentRefusesCycles) {
  GameObject* a = Make("a");
  GameObject* b = Make("b", a);
  GameObject* c = Make("c", b);
  // Would make a the child of its own grandchild, and the next call its own child. Both must leave
  // the tree as it was, or the objects in the loop would have no root.
  a->transform().SetParent(&c->transform());
  a->transform().SetParent(&a->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(c->transform().root(), &a->transform());
  EXPECT_EQ(c->transform().GetPath(), "a/b/c");
}

TEST_F(TransformTest, SiblingOrderFollowsCreationAndCanBeChanged) {
  GameObject* p = Make("p");
  for (const char* n : {"a", "b", "c", "d"}) Make(n, p);
  Transform& t = p->transform();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"a", "b", "c", "d"}));
  t.Find("a")->SetAsLastSibling();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"b", "c", "d", "a"}));
  t.Find("d")->SetAsFirstSibling();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"d", "b", "c", "a"}));
  // The index counts after the object has been taken out: d, b, c remain, and a goes in at 1.
  t.Find("a")->SetSiblingIndex(1);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"d", "a", "b", "c"}));
  // An index past the end means the last place.
  t.Find("d")->SetSiblingIndex(99);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(t.Find("c")->GetSiblingIndex(), 2);
  EXPECT_EQ(t.GetChild(1)->gameObject().name(), "b");
  // With four children the valid indices are 0 to 3; outside them the answer is null on either
  // side.
  EXPECT_EQ(t.GetChild(4), nullptr);
  EXPECT_EQ(t.GetChild(-1), nullptr);
  // Reparenting appends at the end.
  Make("e")->transform().SetParent(&t);
  EXPECT_EQ(Names(t).back(), "e");
  // Roots have an order too.
  GameObject* other = Make("other");
  // The only other root is p, since e was moved under it, so the new one stands at 1.
  EXPECT_EQ(other->transform().GetSiblingIndex(), 1);
  other->transform().SetAsFirstSibling();
  EXPECT_EQ(world.roots().front(), other);
}

TEST_F(TransformTest, FindByPathWalksInactiveChildrenButGameObjectFindDoesNot) {
  GameObject* root = Make("UI");
  GameObject* game = Make("Game", root);
  GameObject* top = Make("Top", game);
  GameObject* label = Make("Label", top);
  // Only Game is switched off, but Top and Label below it become inactive in the hierarchy too.
  game->SetActive(false);
  EXPECT_EQ(root->transform().Find("Game/Top/Label"), &label->transform());
  EXPECT_EQ(root->transform().Find("Game"), &game->transform());
  EXPECT_EQ(root->transform().Find(""), &root->transform());
  // In turn: a wrong last name, a grandchild named without its parent, an empty step, a path
  // running past a leaf, and a name in the wrong case. Find matches exact names one level at a
  // time.
  for (const char* missing : {"Game/Nope", "Top", "Game//Top", "Game/Top/Label/More", "game"})
    EXPECT_EQ(root->transform().Find(missing), nullptr) << missing;
  EXPECT_EQ(GameObject::Find("UI/Game/Top/Label"), nullptr);
  game->SetActive(true);
  EXPECT_EQ(GameObject::Find("UI/Game/Top/Label"), label);
  EXPECT_EQ(GameObject::Find("UI"), root);
  EXPECT_EQ(GameObject::Find("Game"), nullptr) << "a path starts at a root";
}

TEST_F(TransformTest, ComponentsInChildrenAndParentsHonourInactiveObjects) {
  GameObject* root = Make("root");
  GameObject* off = Make("off", root);
  GameObject* deep = Make("deep", off);
  auto* deepTag = deep->AddComponent<CoreTag>();
  off->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<CoreTag>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<CoreTag>(true), deepTag);
  EXPECT_EQ(deep->GetComponentInParent<CoreTag>(), nullptr) << "deep itself is inactive in the hierarchy";
  EXPECT_EQ(deep->GetComponentInParent<CoreTag>(true), deepTag);

  auto* rootTag = root->AddComponent<CoreTag>();
  // The upward search passes over the inactive deep and off and goes on to the active root instead
  // of giving up.
  EXPECT_EQ(deep->GetComponentInParent<CoreTag>(), rootTag);
  EXPECT_EQ(root->GetComponentInChildren<CoreTag>(true), rootTag) << "the object itself comes first";
  std::vector<CoreTag*> all;
  root->GetComponentsInChildren(all, true);
  EXPECT_EQ(all, (std::vector<CoreTag*>{rootTag, deepTag}));
  // Cleared so that entries from the first search cannot be mistaken for results of the second.
  all.clear();
  root->GetComponentsInChildren(all);
  EXPECT_EQ(all, (std::vector<CoreTag*>{rootTag}));
}

}  // namespace
