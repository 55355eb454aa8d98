/*
 * Checks what physics queries and collider setup give back: rays, sphere overlaps, bounds, fields
 * read from a template, and mesh shapes chosen by name. Each test builds its scene in a local
 * TestWorld, often out of boxes made by Block, and compares the answer with a value worked out
 * from positions and sizes. Hit reduces a ray to the name of the object it met, which keeps the
 * filter checks to one line. The ray and overlap scenes are queried without running a frame, while
 * the mesh tests run frames first so that a new mesh name has been taken up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

// The box keeps its default size, which the expected distances treat as 1 on a side: a block at z
// = 5 has its near face at 4.5.
GameObject* Block(const std::string& name, Vector3 pos, bool trigger = false, int layer = 0) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->transform().SetPosition(pos);
  go->AddComponent<BoxCollider>()->isTrigger = trigger;
  return go;
}

// A miss comes back as "none", so hits and misses compare the same way; a block with that name
// would be mistaken for a miss. The reach of 100 is well past the blocks of the tests that call
// it.
std::string Hit(Vector3 origin, Vector3 dir, int mask = Physics::kDefaultRaycastLayers, bool triggers = true) {
  RaycastHit hit;
  if (!Physics::Raycast(origin, dir, 100, hit, mask, triggers)) return "none";
  return hit.collider->gameObject().name();
}

TEST(Raycast, ReturnsTheNearestColliderWithPointAndDistance) {
  testing_support::TestWorld t;
  // The far block is created first, so returning the first one created would fail the test.
  Block("far", {0, 0, 10});
  Block("near", {0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "near");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_EQ(hit.point, (Vector3{0, 0, 4.5f}));
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  // The near face is 4.5 away, so a ray of length 4 must stop short of it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
}

// Along +z the near faces are at 2.5 (trigger, layer 0), 3.5 (layer 2) and 4.5 (layer 5), so
// dropping one by a filter uncovers the next. The default mask skips layer 2, which is why
// "layer5" answers once triggers are off; the mask ~(1 << 5) lets layer 2 back in and "ignored"
// answers.
TEST(Raycast, HonoursLayerMaskTriggersAndMovedTransforms) {
  testing_support::TestWorld t;
  Block("trigger", {0, 0, 3}, true);
  Block("ignored", {0, 0, 4}, false, 2);
  Block("layer5", {0, 0, 5}, false, 5);
  GameObject* mover = Block("mover", {10, 0, 0});
  EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "trigger");
  EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, Physics::kDefaultRaycastLayers, false), "layer5");
  EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, ~(1 << 5), false), "ignored");
  // Layer 0 holds the trigger, which is switched off here, and the mover, which is still off to
  // the side at x = 10.
  EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, 1 << 0, false), "none");
  // The mover now spans z = 0.5 to 1.5, in front of everything else. The query has to pick up the
  // changed transform by itself.
  mover->transform().SetPosition({0, 0, 1});  // no step in between
  EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "mover");
}

// Both boxes belong to one body, yet the hit must name the child whose box was struck and not
// "body". Two rays in different directions show that the children are told apart.
TEST(Raycast, FindsTheChildColliderOfABody) {
  testing_support::TestWorld t;
  GameObject* body = GameObject::Create("body");
  body->AddComponent<engine::Rigidbody>()->isKinematic = true;
  GameObject* a = Block("a", {0, 0, 3});
  GameObject* b = Block("b", {0, 3, 0});
  a->transform().SetParent(&body->transform());
  b->transform().SetParent(&body->transform());
  EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "a");
  EXPECT_EQ(Hit({0, 0, 0}, {0, 1, 0}), "b");
}

// The same ray with direction {0, 0, 1} would meet the block after 2.5 units, so the miss comes
// from the direction alone.
TEST(Raycast, RejectsAZeroDirection) {
  testing_support::TestWorld t;
  Block("block", {0, 0, 0});
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 0, 0}, 10));
}

// A sphere of radius 1 reaches the box at x = 1.4, whose near face is at 0.9, and the trigger at y
// = 1.2, whose face is at 0.7. The box at x = 3 starts at 2.5 and stays out.
TEST(OverlapSphere, ListsTheCollidersItTouches) {
  testing_support::TestWorld t;
  Block("inside", {0, 0, 0});
  Block("edge", {1.4f, 0, 0});
  Block("outside", {3, 0, 0});
  Block("trigger", {0, 1.2f, 0}, true);
  // Sorted by name, because the test makes no demand on the order in which overlaps are listed.
  auto names = [](const std::vector<engine::Collider*>& cs) {
    std::vector<std::string> n;
    for (auto* c : cs) n.push_back(c->gameObject().name());
    std::sort(n.begin(), n.end());
    return n;
  };
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"edge", "inside", "trigger"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, Physics::kAllLayers, false)),
            (std::vector<std::string>{"edge", "inside"}));
  EXPECT_TRUE(Physics::OverlapSphere({0, -10, 0}, 1.0f).empty());
}

// The centre offset is scaled before the position is added: x = 1 + 2 * 0.5 = 2. The size {1, 2,
// 4} becomes {2, 2, 4} under the scale, so the extents, which are half sizes, are {1, 1, 2} and
// the box ends at {3, 3, 5}.
TEST(Colliders, BoundsFollowShapeAndTransform) {
  testing_support::TestWorld t;
  GameObject* go = GameObject::Create("go");
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetLocalScale({2, 1, 1});
  auto* box = go->AddComponent<BoxCollider>();
  box->center = {0.5f, 0, 0};
  box->size = {1, 2, 4};
  engine::Bounds b = box->bounds();
  EXPECT_EQ(b.center, (Vector3{2, 2, 3}));
  EXPECT_EQ(b.extents, (Vector3{1, 1, 2}));
  EXPECT_TRUE(b.Contains({2.9f, 2.9f, 4.9f}));
  EXPECT_FALSE(b.Contains({3.1f, 2, 3}));

  GameObject* cap = GameObject::Create("cap");
  auto* capsule = cap->AddComponent<engine::CapsuleCollider>();
  // Direction 2 lays the capsule along z. The height includes the round ends, so the half length
  // is 4 / 2 = 2 with no radius added.
  capsule->direction = 2;
  capsule->height = 4;
  capsule->radius = 0.5f;
  EXPECT_EQ(capsule->bounds().extents, (Vector3{0.5f, 0.5f, 2}));
}

// The enum and flag fields are given as plain numbers in the JSON; the checks below tie 14 to
// kFreezePosition and 3 to ContinuousSpeculative.
TEST(Colliders, TemplatesSetTheirFields) {
  testing_support::TestWorld t;
  std::string error;
  auto tpl = engine::Template::Parse(R"({"name": "piece", "components": [
      {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 3, 4]},
      {"type": "Rigidbody", "mass": 0.01, "isKinematic": true, "constraints": 14, "collisionDetectionMode": 3},
      {"type": "MeshCollider", "mesh": "cylinder"},
      {"type": "CharacterController", "radius": 0.3, "height": 1.5, "center": [0, 0.75, 0]}]})",
                                     "piece.prefab.json", false, &error);
  // Stops the test here with the parser's message, since the next line dereferences the template.
  ASSERT_TRUE(tpl) << error;
  GameObject* go = tpl->Instantiate();
  auto* box = go->GetComponent<BoxCollider>();
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, (Vector3{2, 3, 4}));
  auto* rb = go->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(rb->mass, 0.01f);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->constraints, engine::kFreezePosition);
  EXPECT_EQ(rb->collisionDetectionMode, engine::CollisionDetectionMode::ContinuousSpeculative);
  EXPECT_EQ(go->GetComponent<engine::MeshCollider>()->mesh, "cylinder");
  EXPECT_EQ(go->GetComponent<engine::CharacterController>()->radius, 0.3f);
  t.Frames(2);
}

TEST(Colliders, UnknownMeshIsReportedAndLeftOut) {
  testing_support::TestWorld t;
  // Must exist before the frames run, or the error would be logged with nobody listening.
  engine::LogCapture log;
  GameObject* go = GameObject::Create("odd");
  go->AddComponent<engine::MeshCollider>()->mesh = "teapot";
  t.Frames(2);
  const char* line = "MeshCollider on 'odd': unknown mesh 'teapot'";
  EXPECT_TRUE(log.Contains(line, engine::LogLevel::Error));
  EXPECT_EQ(log.Count(line), 1) << "reported once, not every step";
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 0, 1}, 10));
}

TEST(Colliders, ARenamedMeshTakesTheNewPrimitivesShape) {
  testing_support::TestWorld t;
  engine::LogCapture log;
  auto* mesh = GameObject::Create("renamed")->AddComponent<engine::MeshCollider>();
  // Where a ray coming down meets the top: a unit cube's at 0.5, a cylinder's (height 2) at 1.
  struct Case {
    const char* name;
    float top;  // none for an unknown name
  };
  // One collider goes through the whole list, so a shape left over from the previous name shows up
  // as a wrong height or an unexpected hit. The order covers unknown to known, known to known and
  // known to unknown; a negative top marks the names for which the ray must miss.
  for (Case c : {Case{"teapot", -1}, Case{"cube", 0.5f}, Case{"cylinder", 1}, Case{"cube", 0.5f}, Case{"teapot", -1}}) {
    mesh->mesh = c.name;
    t.Frames(2);
    RaycastHit hit;
    bool got = Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit);
    if (c.top < 0) {
      EXPECT_FALSE(got) << c.name;
    } else {
      ASSERT_TRUE(got) << c.name;
      EXPECT_NEAR(hit.point.y, c.top, 0.01f) << c.name;
    }
  }
}

}  // namespace
