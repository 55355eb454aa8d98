/*
 * Checks how a character controller meets colliders, both when told to Move and when its transform
 * is carried along by other code. Block builds the obstacles and Walker builds a capsule with a
 * probe beside it. The tests then compare positions with distances worked out from the block
 * sizes, and the probe's events with the expected hits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/physics/PhysicsProbe.h"

namespace {

using engine::BoxCollider;
using engine::CharacterController;
using engine::GameObject;
using engine::Vector3;
using physics_test::PhysicsProbe;
using Strings = std::vector<std::string>;

// The position is the block's centre and the size its full edge lengths, so a depth of 1 at z = 3
// spans 2.5 to 3.5.
GameObject* Block(const std::string& name, Vector3 pos, Vector3 size) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(pos);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

// A capsule of radius 0.5 and height 2 whose bottom is at its object's origin.
CharacterController* Walker(Vector3 pos, engine::Transform* parent = nullptr) {
  GameObject* go = GameObject::Create("walker", parent);
  go->transform().SetPosition(pos);
  auto* cc = go->AddComponent<CharacterController>();
  // Half the height of 2, which lifts the capsule so that its bottom lies at y = 0.
  cc->center = {0, 1, 0};
  go->AddComponent<PhysicsProbe>();
  return cc;
}

TEST(CharacterController, MoveStopsAtAWallAndReportsIt) {
  testing_support::TestWorld t;
  Block("wall", {0, 1, 3}, {4, 2, 1});
  CharacterController* cc = Walker({0, 0, 0});
  t.Frames(1);
  int flags = cc->Move({0, 0, 5});
  Vector3 p = cc->transform().position();
  EXPECT_NEAR(p.z, 2.0f, 0.02f) << "front of the wall at 2.5, minus the radius";
  // The line above allows an error both ways; this one rules out ending inside the wall.
  EXPECT_LE(p.z, 2.0f);
  EXPECT_EQ(flags, engine::kCollidedSides);
  auto* probe = cc->GetComponent<PhysicsProbe>();
  EXPECT_EQ(probe->events, (Strings{"hit wall"}));
  EXPECT_NEAR(probe->lastHit.normal.z, -1.0f, 1e-3f);
  // The direction is of unit length: a motion of {0, 0, 5} is reported as {0, 0, 1}.
  EXPECT_EQ(probe->lastHit.moveDirection, (Vector3{0, 0, 1}));
  EXPECT_EQ(probe->lastHit.controller, cc);
}

TEST(CharacterController, SlidesAlongAWall) {
  testing_support::TestWorld t;
  Block("wall", {0, 1, 3}, {10, 2, 1});
  CharacterController* cc = Walker({0, 0, 1.5f});
  t.Frames(1);
  // Unhindered, the walker would reach z = 3.5, but it has only 0.5 of room before the wall. The
  // wall spans x from -5 to 5, so the slide to x = 2 stays along it.
  cc->Move({2, 0, 2});
  Vector3 p = cc->transform().position();
  EXPECT_LE(p.z, 2.0f);
  EXPECT_GT(p.x, 1.9f) << "the sideways part of the motion is kept";
}

TEST(CharacterController, IsGroundedAfterMovingOntoTheFloor) {
  testing_support::TestWorld t;
  Block("floor", {0, -0.5f, 0}, {10, 1, 10});
  CharacterController* cc = Walker({0, 0.5f, 0});
  t.Frames(1);
  // The floor's top is at y = 0, so a step down of 1 from 0.5 is cut short halfway. The step up
  // afterwards must clear the grounded state.
  cc->Move({0, -1, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.02f);
  cc->Move({0, 1, 0});
  EXPECT_FALSE(cc->isGrounded());
}

TEST(CharacterController, CarriedThroughAColliderReportsItAndIsNotStopped) {
  testing_support::TestWorld t;
  GameObject* car = Block("car", {0, 1, 5}, {1, 1, 1});
  car->AddComponent<engine::Rigidbody>()->isKinematic = true;
  GameObject* carrier = GameObject::Create("carrier");
  CharacterController* cc = Walker({0, 0, 0}, &carrier->transform());
  auto* probe = cc->GetComponent<PhysicsProbe>();
  // The car fills z from 4.5 to 5.5, so the capsule overlaps it while its centre goes from about 4
  // to 6, some ten frames. They must yield a single hit, and the walker must still end at 59 * 0.2
  // = 11.8.
  for (int i = 0; i < 60; ++i) {
    carrier->transform().SetPosition({0, 0, 0.2f * static_cast<float>(i)});
    t.Frames(1);
  }
  EXPECT_EQ(probe->events, (Strings{"hit car"}));
  EXPECT_NEAR(cc->transform().position().z, 11.8f, 1e-4f);
  EXPECT_NEAR(probe->lastHit.normal.z, -1.0f, 0.05f);
}

TEST(CharacterController, DrivesARigidbodyOnItsObject) {
  testing_support::TestWorld t;
  CharacterController* cc = Walker({0, 2, 0});
  auto* rb = cc->gameObject().AddComponent<engine::Rigidbody>();
  t.Frames(30);
  EXPECT_EQ(cc->transform().position(), (Vector3{0, 2, 0})) << "the controller holds it";
  cc->SetEnabled(false);
  t.Frames(30);
  EXPECT_LT(cc->transform().position().y, 1.0f) << "without the controller it falls";
  (void)rb;
}

TEST(CharacterController, PushesADynamicBodyItIsCarriedInto) {
  testing_support::TestWorld t;
  Block("floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject* crate = Block("crate", {0, 0.25f, 3}, {0.5f, 0.5f, 0.5f});
  crate->SetTag("Car");
  crate->AddComponent<engine::Rigidbody>()->mass = 0.1f;
  CharacterController* cc = Walker({0, 0.01f, 0});
  // The walker is placed by hand, without Move. Its front reaches the crate's near side at 2.75
  // when z is about 2.25, and it goes on to 5.9, so the crate has to be pushed out of its way.
  for (int i = 0; i < 60; ++i) {
    cc->transform().SetPosition({0, 0.01f, 0.1f * static_cast<float>(i)});
    t.Frames(1);
  }
  EXPECT_GT(crate->transform().position().z, 3.5f);
  auto& events = cc->GetComponent<PhysicsProbe>()->events;
  EXPECT_FALSE(events.empty());
  // The walker hovers 0.01 above the floor, and the first event has to be the crate. Later events
  // are left open.
  EXPECT_EQ(events.front(), "hit crate");
}

}  // namespace
