/*
 * Checks which enter, exit and collide events objects hear when triggers, solids, bodies and
 * character controllers meet, move apart or leave the world. Box gives an object a collider and a
 * probe that records events as strings such as "enter mover", and tests compare whole lists, so a
 * repeated, extra or misordered event fails. SweepThrough carries an object through the origin by
 * hand, one small move per frame. Later tests let objects rest inside a gate, then move, remove or
 * switch them and look at what the gate heard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/physics/PhysicsProbe.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using physics_test::PhysicsProbe;

using Strings = std::vector<std::string>;

// Unit box without a body, which makes it scenery until the caller adds one. The name matters,
// because it is what the other side's probe records.
GameObject* Box(const std::string& name, Vector3 pos, bool trigger) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(pos);
  go->AddComponent<BoxCollider>()->isTrigger = trigger;
  go->AddComponent<PhysicsProbe>();
  return go;
}

// Slides `go` by hand along +z from z = -3 to z = 3 in small steps, then waits a little.
void SweepThrough(testing_support::TestWorld& t, GameObject* go) {
  // Moves 0.1 a frame over 61 positions, with z = 0 at i = 30. Two unit boxes overlap while their
  // centres are less than 1 apart, so the object spends many frames inside and cannot skip over
  // the gate between two steps.
  for (int i = 0; i <= 60; ++i) {
    go->transform().SetPosition({0, 0, -3.0f + 0.1f * static_cast<float>(i)});
    t.Frames(1);
  }
  // Leaves time for a late or repeated event to arrive before the lists are compared.
  t.Frames(10);
}

// The mover is inside for many frames, so a list of exactly two entries also shows that staying
// inside reports nothing further.
TEST(Trigger, KinematicBodyMovingThroughReportsEnterOnceAndExitOnceToBothObjects) {
  testing_support::TestWorld t;
  GameObject* gate = Box("gate", {0, 0, 0}, true);
  GameObject* mover = Box("mover", {0, 0, -3}, false);
  mover->AddComponent<Rigidbody>()->isKinematic = true;
  SweepThrough(t, mover);
  EXPECT_EQ(gate->GetComponent<PhysicsProbe>()->events, (Strings{"enter mover", "exit mover"}));
  EXPECT_EQ(mover->GetComponent<PhysicsProbe>()->events, (Strings{"enter gate", "exit gate"}));
}

// Who meets whom: the sweeping object is set up by `makeMover`, the fixed one is a box at
// the origin set up by `makeFixed`; `expected` is what the fixed object hears.
struct PairCase {
  const char* name;
  std::function<GameObject*()> makeFixed;
  std::function<GameObject*()> makeMover;
  Strings expected;
};

GameObject* StaticTrigger() { return Box("fixed", {0, 0, 0}, true); }
GameObject* StaticSolid() { return Box("fixed", {0, 0, 0}, false); }
// Starts at z = -3, where SweepThrough begins, so its first move changes nothing. Callers that
// want it inside the gate from the start move it to the origin themselves.
GameObject* KinematicWith(bool trigger) {
  GameObject* go = Box("mover", {0, 0, -3}, trigger);
  go->AddComponent<Rigidbody>()->isKinematic = true;
  return go;
}

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

// The fixed object is created first and the mover second, and the sweep acts on whatever makeMover
// returned. That may be a parent without a collider, while the expected events carry the name of
// the child that has one.
TEST_P(TriggerPairs, FollowTheBodyRule) {
  testing_support::TestWorld t;
  const PairCase& c = GetParam();
  GameObject* fixed = c.makeFixed();
  GameObject* mover = c.makeMover();
  SweepThrough(t, mover);
  EXPECT_EQ(fixed->GetComponent<PhysicsProbe>()->events, c.expected);
}

// The rows spell out the rule: an event needs a trigger on at least one side and a body or a
// character controller on at least one side. Two static objects stay silent even if both are
// triggers, and a kinematic solid against a static solid gives neither trigger nor collide events.
// Layers that ignore each other silence a pair that would otherwise report.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerPairs,
    ::testing::Values(PairCase{"StaticSolidThroughStaticTrigger",
                               StaticTrigger,
                               [] {
                                 return Box("mover", {0, 0, -3}, false);
                               },
                               {}},
                      PairCase{"StaticTriggerThroughStaticTrigger",
                               StaticTrigger,
                               [] {
                                 return Box("mover", {0, 0, -3}, true);
                               },
                               {}},
                      PairCase{"KinematicTriggerThroughStaticSolid",
                               StaticSolid,
                               [] { return KinematicWith(true); },
                               {"enter mover", "exit mover"}},
                      PairCase{"KinematicTriggerThroughStaticTrigger",
                               StaticTrigger,
                               [] { return KinematicWith(true); },
                               {"enter mover", "exit mover"}},
                      PairCase{"KinematicSolidThroughStaticSolid", StaticSolid, [] { return KinematicWith(false); }, {}},
                      PairCase{"ControllerThroughStaticTrigger",
                               StaticTrigger,
                               [] {
                                 GameObject* go = GameObject::Create("mover");
                                 go->transform().SetPosition({0, 0, -3});
                                 // There is no Rigidbody here; the controller alone is enough to
                                 // make the static trigger report.
                                 go->AddComponent<engine::CharacterController>()->height = 1.0f;
                                 return go;
                               },
                               {"enter mover", "exit mover"}},
                      PairCase{"ChildColliderOfKinematicBodyThroughStaticTrigger",
                               StaticTrigger,
                               [] {
                                 GameObject* body = GameObject::Create("body");
                                 body->transform().SetPosition({0, 0, -3});
                                 body->AddComponent<Rigidbody>()->isKinematic = true;
                                 // The child takes the name "mover" because events name the object
                                 // that holds the collider, not the body that is swept.
                                 GameObject* child = GameObject::Create("mover", &body->transform());
                                 child->AddComponent<BoxCollider>();
                                 return body;
                               },
                               {"enter mover", "exit mover"}},
                      PairCase{"KinematicBodyOnIgnoredLayer",
                               StaticTrigger,
                               [] {
                                 // Called from the factory, so it runs inside the test after the
                                 // world has been created, and before the first frame in which the
                                 // pair could meet.
                                 engine::Physics::IgnoreLayerCollision(0, 9, true);
                                 GameObject* go = KinematicWith(false);
                                 go->SetLayer(9);
                                 return go;
                               },
                               {}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(Trigger, ColliderOnAChildAlsoReportsToTheBodyObject) {
  testing_support::TestWorld t;
  Box("gate", {0, 0, 0}, true);
  GameObject* body = GameObject::Create("body");
  body->transform().SetPosition({0, 0, -3});
  body->AddComponent<Rigidbody>()->isKinematic = true;
  auto* bodyProbe = body->AddComponent<PhysicsProbe>();
  // Created at the body's own position and parented afterwards, so the part sits on the body's
  // origin and goes through the gate with it.
  GameObject* child = Box("part", {0, 0, -3}, false);
  child->transform().SetParent(&body->transform());
  SweepThrough(t, body);
  // Both lists are the same: the event goes to the object with the collider and also to the one
  // with the body, once each.
  EXPECT_EQ(bodyProbe->events, (Strings{"enter gate", "exit gate"}));
  EXPECT_EQ(child->GetComponent<PhysicsProbe>()->events, (Strings{"enter gate", "exit gate"}));
}

TEST(Trigger, BodyThatLeavesTheWorldGetsNoMoreCallbacks) {
  // The flag bodyLeaves says whether the physics world must lose an object; disabling or
  // destroying just the collider makes no such demand. The flag atFrameEnd marks the deferred
  // Destroy, which needs a frame to finish before anything can be checked.
  struct LeaveCase {
    const char* name;
    std::function<void(GameObject*)> leave;
    bool bodyLeaves;
    bool atFrameEnd = false;
  };
  const LeaveCase cases[] = {
      {"destroyed", [](GameObject* go) { engine::Destroy(go); }, true, true},
      {"destroyed at once", [](GameObject* go) { engine::DestroyImmediate(go); }, true},
      {"deactivated", [](GameObject* go) { go->SetActive(false); }, true},
      {"collider disabled", [](GameObject* go) { go->GetComponent<BoxCollider>()->SetEnabled(false); }, false},
      {"collider destroyed", [](GameObject* go) { engine::DestroyImmediate(go->GetComponent<BoxCollider>()); }, false},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestWorld t;
    GameObject* gate = Box("gate", {0, 0, 0}, true);
    GameObject* mover = KinematicWith(false);
    mover->transform().SetPosition({0, 0, 0});
    t.Frames(3);
    auto* gateProbe = gate->GetComponent<PhysicsProbe>();
    // Proves that the mover was inside and had been reported. Without that, silence afterwards
    // would mean nothing.
    ASSERT_EQ(gateProbe->events, (Strings{"enter mover"}));
    auto& physics = t.world.GetSystem<engine::PhysicsSystem>();
    // Taken after the enter event, when the gate and the mover are both in the world.
    int before = physics.worldObjectCount();
    c.leave(mover);
    if (c.atFrameEnd) t.Frames(1);
    if (c.bodyLeaves) {
      EXPECT_LT(physics.worldObjectCount(), before) << "at once, not at the next step";
    }
    // Triggers are left out, so the gate itself cannot be hit and a hit could only be the mover.
    // Apart from the deferred row no frame has run since it left, so queries must forget it
    // immediately.
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, engine::Physics::kAllLayers, false));
    t.Frames(10);
    // Removal ends the overlap without an exit event, unlike moving out. Ten more frames show that
    // none arrives late.
    EXPECT_EQ(gateProbe->events, (Strings{"enter mover"}));
  }
}

// Objects at rest keep their overlaps step after step without a new test of the pair; any
// way either side can move must still end the overlap. The moves keep the bounding boxes
// overlapping (diagonal, off the round gate), so the pair itself stays and must be tested.
TEST(Trigger, AtRestStaysInsideUntilEitherSideMoves) {
  // Each row pairs a way to set up the body with one way to end the overlap, moving the body, a
  // part of it, the gate, a parent or just the collider's centre.
  struct RestCase {
    const char* name;
    std::function<GameObject*()> makeBody;  // put at the origin, inside the gate
    std::function<void(GameObject* gate, GameObject* body)> move;
    bool gateHeld = false;  // the gate is the child of a "holder" at the origin
  };
  // Seen from the gate, a unit box moved here has its nearest corner at (0.4, 0.4), about 0.57
  // away and so outside the radius of 0.5. On each axis 0.4 is still less than 0.5, so the
  // bounding boxes keep overlapping.
  const Vector3 off{0.9f, 0.9f, 0};
  auto kinematic = [](bool trigger) {
    GameObject* go = KinematicWith(trigger);
    go->transform().SetPosition({0, 0, 0});
    return go;
  };
  // A body whose two parts lie apart: only the one named "mover" is inside the gate.
  auto twoParts = [] {
    GameObject* body = GameObject::Create("body");
    body->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* part = GameObject::Create("mover", &body->transform());
    part->AddComponent<BoxCollider>();
    GameObject* far = GameObject::Create("far", &body->transform());
    far->transform().SetLocalPosition({0, 0, 20});
    far->AddComponent<BoxCollider>();
    return part;
  };
  auto controller = [] {
    GameObject* go = GameObject::Create("mover");
    go->AddComponent<engine::CharacterController>()->height = 1.0f;
    return go;
  };
  auto heldBody = [] {
    GameObject* holder = GameObject::Create("holder");
    GameObject* go = KinematicWith(false);
    go->transform().SetParent(&holder->transform(), false);
    // KinematicWith left the object at z = -3 and the parenting does not keep the world position,
    // so the local offset is cleared to bring it into the gate.
    go->transform().SetLocalPosition({0, 0, 0});
    return go;
  };
  auto holderOf = [](GameObject* go) { return go->transform().parent(); };
  // The lambdas refer to off and the helpers above by reference, which works because these locals
  // outlive the loop that calls them.
  const RestCase cases[] = {
      {"body moved", [&] { return kinematic(false); },
       [&](GameObject*, GameObject* body) { body->transform().SetPosition(off); }},
      {"gate moved", [&] { return kinematic(false); },
       [&](GameObject* gate, GameObject*) { gate->transform().SetPosition(off); }},
      {"trigger body moved", [&] { return kinematic(true); },
       [&](GameObject*, GameObject* body) { body->transform().SetPosition(off); }},
      {"gate moved off a trigger body", [&] { return kinematic(true); },
       [&](GameObject* gate, GameObject*) { gate->transform().SetPosition(off); }},
      {"part moved inside its still body", twoParts,
       // the far part keeps the body's box over the gate
       [](GameObject*, GameObject* part) {
         part->transform().SetLocalPosition({0, 0, 5});
       }},
      {"controller moved", controller,
       [&](GameObject*, GameObject* cc) { cc->GetComponent<engine::CharacterController>()->Move(off); }},
      {"controller's centre moved", controller,
       [&](GameObject*, GameObject* cc) { cc->GetComponent<engine::CharacterController>()->center = off; }},
      {"body's holder moved", heldBody, [&](GameObject*, GameObject* body) { holderOf(body)->SetPosition(off); }},
      {"gate's holder moved", [&] { return kinematic(false); },
       [&](GameObject* gate, GameObject*) { holderOf(gate)->SetPosition(off); }, true},
      {"gate's centre moved", [&] { return kinematic(false); },
       [&](GameObject* gate, GameObject*) { gate->GetComponent<engine::SphereCollider>()->center = off; }},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestWorld t;
    GameObject* gate = GameObject::Create("gate");
    if (c.gateHeld) gate->transform().SetParent(&GameObject::Create("holder")->transform(), false);
    auto* round = gate->AddComponent<engine::SphereCollider>();
    round->radius = 0.5f;
    round->isTrigger = true;
    auto* probe = gate->AddComponent<PhysicsProbe>();
    GameObject* body = c.makeBody();
    // Two seconds at rest. The single enter checked next shows that the overlap neither ended nor
    // was reported again in that time.
    t.Frames(120);
    EXPECT_EQ(probe->events, (Strings{"enter mover"}));
    c.move(gate, body);
    // A few frames are enough for the exit; the full list is compared, so a second enter would
    // fail too.
    t.Frames(3);
    EXPECT_EQ(probe->events, (Strings{"enter mover", "exit mover"}));
  }
}

// A part moved inside a body that stays where it is reaches a gate its old place was far from.
TEST(Trigger, PartMovedInsideItsStillBodyEntersAFarGate) {
  testing_support::TestWorld t;
  GameObject* gate = Box("gate", {0, 0, 5}, true);
  GameObject* body = GameObject::Create("body");
  body->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* part = GameObject::Create("part", &body->transform());
  // Puts the part 10 away from the gate, which spans z = 4.5 to 5.5, with the body halfway between
  // at the origin.
  part->transform().SetLocalPosition({0, 0, -5});
  part->AddComponent<BoxCollider>();
  t.Frames(30);
  // Only the child's local position changes; the body's transform stays untouched. The new place
  // lies right on the gate, so the physics side has to notice the child's move by itself.
  part->transform().SetLocalPosition({0, 0, 5});
  t.Frames(3);
  EXPECT_EQ(gate->GetComponent<PhysicsProbe>()->events, (Strings{"enter part"}));
}

// Deactivating drops the overlap without an exit, so coming back at the same spot counts as a
// fresh entry and the list holds two enters in a row.
TEST(Trigger, ReactivatedBodyInsideEntersAgain) {
  testing_support::TestWorld t;
  GameObject* gate = Box("gate", {0, 0, 0}, true);
  GameObject* mover = KinematicWith(false);
  mover->transform().SetPosition({0, 0, 0});
  t.Frames(3);
  mover->SetActive(false);
  t.Frames(3);
  mover->SetActive(true);
  t.Frames(3);
  EXPECT_EQ(gate->GetComponent<PhysicsProbe>()->events, (Strings{"enter mover", "enter mover"}));
}

TEST(Trigger, SwitchingTriggerOffAtRunTimeMakesAPushingBody) {
  testing_support::TestWorld t;
  GameObject* floor = Box("floor", {0, -0.5f, 0}, false);
  // Stretches the unit box to 10 x 1 x 10 with its top at y = 0, so a solid piece of side 1 rests
  // at y = 0.5.
  floor->transform().SetLocalScale({10, 1, 10});
  GameObject* piece = Box("piece", {0, 2, 0}, true);
  auto* rb = piece->AddComponent<Rigidbody>();
  // Long enough for the piece to fall through the floor and out below it, which leaves "enter
  // piece" and "exit piece" in the floor's list.
  t.Frames(90);
  EXPECT_LT(piece->transform().position().y, -1.0f) << "a falling trigger passes through the floor";
  // Jumps from below the floor to above it without a frame in between, so the way back adds no
  // second enter and exit.
  piece->transform().SetPosition({0, 2, 0});
  // The piece has been falling for a second and a half; without this it would hit the floor at
  // that speed on top of the new fall.
  rb->SetVelocity({});
  // Changed while the piece is clear of the floor, so the next meeting is a plain collision from
  // above and is recorded as "collide piece".
  piece->GetComponent<BoxCollider>()->isTrigger = false;
  t.Frames(120);
  EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(floor->GetComponent<PhysicsProbe>()->events, (Strings{"enter piece", "exit piece", "collide piece"}));
}

}  // namespace
