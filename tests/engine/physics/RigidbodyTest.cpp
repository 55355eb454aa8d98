/*
 * Checks rigid bodies from the outside: a scene is built, stepped with Frames, and then judged by
 * object positions, body state and the contacts a probe on the floor has noted. Each scenario
 * makes its own TestWorld before its first object, so nothing carries over from one pass of a loop
 * to the next. Floor and Crate supply the usual scene, and the table-driven suites take their
 * input and expected result from one struct per case. Frames are a sixtieth of a second, and the
 * fall distances worked out in the comments below take gravity as about 9.8 m/s².
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/physics/PhysicsProbe.h"

namespace {

using engine::BoxCollider;
using engine::ForceMode;
using engine::GameObject;
using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;
using physics_test::PhysicsProbe;

// A 20 x 1 x 20 floor whose top is at y = 0.
GameObject* Floor(int layer = 0) {
  GameObject* go = GameObject::Create("floor");
  go->SetLayer(layer);
  // The box is centred on its object and 1 high, so a centre at -0.5 puts the top at 0. It reaches
  // 10 each way in x and z; tests that want a miss place things beyond that.
  go->transform().SetPosition({0, -0.5f, 0});
  go->AddComponent<BoxCollider>()->size = {20, 1, 20};
  go->AddComponent<PhysicsProbe>();
  return go;
}

// A cube with a body, dynamic unless the caller changes it. Resting flat on Floor its centre is at
// half the edge, so the default size gives the 0.25 that many tests expect.
GameObject* Crate(const std::string& name, Vector3 pos, float size = 0.5f) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(pos);
  go->AddComponent<BoxCollider>()->size = {size, size, size};
  go->AddComponent<Rigidbody>();
  return go;
}

TEST(Rigidbody, KinematicBodySwitchedToDynamicFliesFromAnImpulseAtAPointAndLandsOnTheFloor) {
  testing_support::TestWorld t;
  GameObject* floor = Floor();
  GameObject* piece = Crate("piece", {0, 1, 0});
  auto* rb = piece->GetComponent<Rigidbody>();
  // So light that the small impulse further down is a large change of speed: {0.02, 0.05, 0.03} /
  // 0.01 gives {2, 5, 3} m/s.
  rb->mass = 0.01f;
  rb->isKinematic = true;
  rb->collisionDetectionMode = engine::CollisionDetectionMode::ContinuousSpeculative;
  piece->GetComponent<BoxCollider>()->isTrigger = true;
  t.Frames(30);
  EXPECT_EQ(piece->transform().position(), (Vector3{0, 1, 0})) << "kinematic bodies do not fall";

  // Must come before the push, since a force on a kinematic body is dropped. The trigger flag goes
  // too, so that the piece can rest on the floor instead of passing through it.
  rb->isKinematic = false;
  piece->GetComponent<BoxCollider>()->isTrigger = false;
  rb->AddForceAtPosition({0.02f, 0.05f, 0.03f}, piece->transform().position() + Vector3{0.2f, -0.2f, 0},
                         ForceMode::Impulse);
  // The peak is sampled frame by frame because the piece is back on the floor at the end. Rising
  // at 5 m/s it gains about 1.3 m, from 1 to roughly 2.3, which clears the 1.5 asked for.
  float highest = 0;
  for (int i = 0; i < 240; ++i) {
    t.Frames(1);
    highest = std::max(highest, piece->transform().position().y);
  }
  Vector3 p = piece->transform().position();
  EXPECT_GT(highest, 1.5f);
  EXPECT_GT(p.x, 0.5f);
  EXPECT_GT(p.z, 0.5f);
  EXPECT_NEAR(p.y, 0.25f, 0.05f) << "rests on the floor";
  EXPECT_NE(piece->transform().rotation(), Quaternion::identity()) << "the off-centre push spins it";
  // It may bounce and land again; every contact is with the piece.
  const auto& events = floor->GetComponent<PhysicsProbe>()->events;
  // Stops here when nothing was recorded; the loop below would otherwise pass without checking a
  // single contact.
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) EXPECT_EQ(e, "collide piece");
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

// Builds the same pile in a fresh world and returns its final state as 7 floats per crate,
// position then rotation, 84 in all. Crates are stored in creation order, so an index means the
// same value in two runs.
std::vector<float> RunPile() {
  testing_support::TestWorld t;
  Floor();
  std::vector<GameObject*> crates;
  for (int i = 0; i < 12; ++i) {
    // Neighbours start 0.6 apart in height with edges of 0.5, so none overlap at the start. The
    // sideways steps of 0.3 and 0.1 are smaller than an edge, so the crates land on one another
    // and the result depends on many contacts being solved in the same order.
    GameObject* c = Crate("c" + std::to_string(i), {0.3f * static_cast<float>(i % 3), 1.0f + 0.6f * static_cast<float>(i),
                                                    0.1f * static_cast<float>(i % 2)});
    c->GetComponent<Rigidbody>()->AddForceAtPosition({0.3f, 0, -0.2f}, c->transform().position() + Vector3{0, 0.2f, 0.1f},
                                                     ForceMode::Impulse);
    crates.push_back(c);
  }
  t.Frames(180);
  std::vector<float> out;
  for (GameObject* c : crates) {
    Vector3 p = c->transform().position();
    Quaternion q = c->transform().rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

// Compares with plain equality on purpose: a tolerance would hide a small drift between runs, such
// as one caused by a changed order of bodies or contacts. The sizes are asserted first because the
// loop indexes both vectors.
TEST(Rigidbody, SameInputsGiveExactlyTheSamePositions) {
  std::vector<float> first = RunPile();
  std::vector<float> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
}

// One set of constraint flags, the push applied under them, and what must stay put. A true flag
// means the value is exactly the starting one; a false flag means it must have changed.
struct FreezeCase {
  const char* name;
  int constraints;
  Vector3 impulse;
  bool xFixed, yFixed, zFixed, rotationFixed;
};
// By name: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class Constraints : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(Constraints, FreezeTheirAxes) {
  const FreezeCase& c = GetParam();
  testing_support::TestWorld t;
  // There is no floor here, so a free axis has nothing to stop it and any standstill comes from
  // the constraints.
  GameObject* go = Crate("crate", {0, 3, 0});
  auto* rb = go->GetComponent<Rigidbody>();
  rb->constraints = c.constraints;
  // Off-centre, so that free rotation would turn it.
  rb->AddForceAtPosition(c.impulse, go->transform().position() + Vector3{0.2f, -0.2f, 0}, ForceMode::Impulse);
  t.Frames(30);
  Vector3 p = go->transform().position();
  // Comparing two booleans tests both directions at once: a frozen axis that drifts fails, and so
  // does a free axis that fails to move. Exact equality works because a frozen coordinate should
  // never be written with a different value.
  EXPECT_EQ(p.x == 0, c.xFixed) << p.x;
  EXPECT_EQ(p.y == 3, c.yFixed) << p.y;
  EXPECT_EQ(p.z == 0, c.zFixed) << p.z;
  EXPECT_EQ(go->transform().rotation() == Quaternion::identity(), c.rotationFixed);
}

// The flags are bits and combine with |, as in PositionXZ. The names become part of the test
// names, so they must be unique and hold only characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Cases, Constraints,
    ::testing::Values(
        FreezeCase{"None", engine::kFreezeNone, {1, 1, 1}, false, false, false, false},
        FreezeCase{"PositionX", engine::kFreezePositionX, {1, 1, 1}, true, false, false, false},
        FreezeCase{"PositionYHoldsAgainstGravity", engine::kFreezePositionY, {1, 1, 1}, false, true, false, false},
        FreezeCase{
            "PositionXZ", engine::kFreezePositionX | engine::kFreezePositionZ, {1, 1, 1}, true, false, true, false},
        FreezeCase{"Rotation", engine::kFreezeRotation, {1, 1, 1}, false, false, false, true},
        FreezeCase{"All", engine::kFreezeAll, {1, 1, 1}, true, true, true, true}),
    [](const ::testing::TestParamInfo<FreezeCase>& info) { return info.param.name; });

TEST(Rigidbody, MovingTheTransformByHandMovesTheBody) {
  testing_support::TestWorld t;
  Floor();
  GameObject* crate = Crate("crate", {0, 0.25f, 0});
  t.Frames(60);
  // The crate has been resting for a second when it is moved, so the body has to take over the new
  // transform instead of writing its old position back. The new spot is still above the floor.
  crate->transform().SetPosition({5, 2, 1});
  t.Frames(1);
  EXPECT_NEAR(crate->transform().position().x, 5.0f, 1e-4f);
  // One frame of falling from 2 costs only a few millimetres, so 1.9 tells the new height from the
  // old 0.25.
  EXPECT_GT(crate->transform().position().y, 1.9f);
  t.Frames(90);
  EXPECT_NEAR(crate->transform().position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.05f) << "falls from where it was put";
}

TEST(Rigidbody, StaticColliderMovedByHandCarriesItsContacts) {
  testing_support::TestWorld t;
  GameObject* floor = Floor();
  GameObject* crate = Crate("crate", {8, 1, 0});
  // Lowers the floor's top from 0 to -20, so the crate should rest at -20 + 0.25 = -19.75. The
  // fall of about 21 m takes some 2.1 s, within the 180 frames.
  floor->transform().SetPosition({0, -20.5f, 0});
  t.Frames(180);
  EXPECT_NEAR(crate->transform().position().y, -19.75f, 0.05f) << "lands on the floor where it was moved";
}

// The object is built by a function and not stored ready-made, because the case table is evaluated
// when tests are registered, before the test's world exists. restY is the height of the returned
// object, which need not be the centre of its collider.
struct RestCase {
  const char* name;
  std::function<GameObject*()> make;
  float restY;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RestingHeight : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestingHeight, FollowsShapeAndScale) {
  testing_support::TestWorld t;
  Floor();
  GameObject* go = GetParam().make();
  t.Frames(150);
  EXPECT_NEAR(go->transform().position().y, GetParam().restY, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestingHeight,
                         ::testing::Values(RestCase{"ScaledBox",
                                                    [] {
                                                      // Edge 1 scaled by 2 is 2 high, so the centre rests
                                                      // at 1.
                                                      GameObject* go = Crate("box", {0, 3, 0}, 1.0f);
                                                      go->transform().SetLocalScale({2, 2, 2});
                                                      return go;
                                                    },
                                                    1.0f},
                                           RestCase{"SphereScaledByLargestAxis",
                                                    [] {
                                                      GameObject* go = GameObject::Create("ball");
                                                      go->transform().SetPosition({0, 3, 0});
                                                      // A sphere stays a sphere under uneven scale and
                                                      // takes the largest axis: 0.5 * 3 = 1.5. Using x or
                                                      // z would give 0.5.
                                                      go->transform().SetLocalScale({1, 3, 1});
                                                      go->AddComponent<engine::SphereCollider>()->radius = 0.5f;
                                                      auto* rb = go->AddComponent<Rigidbody>();
                                                      rb->constraints = engine::kFreezeRotation;
                                                      return go;
                                                    },
                                                    1.5f},
                                           RestCase{"HullOfAUnitCube",
                                                    [] {
                                                      GameObject* go = GameObject::Create("hull");
                                                      go->transform().SetPosition({0, 3, 0});
                                                      // A hull does follow each axis, unlike the sphere: a
                                                      // height of 1 * 0.4 puts the centre at 0.2.
                                                      go->transform().SetLocalScale({1, 0.4f, 1});
                                                      go->AddComponent<engine::MeshCollider>()->mesh = "cube";
                                                      go->AddComponent<Rigidbody>();
                                                      return go;
                                                    },
                                                    0.2f},
                                           RestCase{"ChildColliderBelowTheBody",
                                                    [] {
                                                      GameObject* go = GameObject::Create("body");
                                                      go->transform().SetPosition({0, 3, 0});
                                                      // Without the frozen rotation the body could topple
                                                      // off its foot, and its height would no longer tell
                                                      // where the child's collider is.
                                                      go->AddComponent<Rigidbody>()->constraints =
                                                          engine::kFreezeRotation;
                                                      GameObject* foot = GameObject::Create("foot", &go->transform());
                                                      // The foot's centre is 1 below the body and its
                                                      // underside another 0.25 lower, so the body rests at
                                                      // 1.25. The collider has no body of its own and
                                                      // counts as part of its parent's.
                                                      foot->transform().SetLocalPosition({0, -1, 0});
                                                      foot->AddComponent<BoxCollider>()->size = {1, 0.5f, 1};
                                                      return go;
                                                    },
                                                    1.25f}),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return info.param.name; });

// The colliding pass shows that the same scene does hold the crate, so the fall in the other pass
// can only come from the ignored pair. Two seconds of free fall are nearly 20 m, far past the
// limit of -5.
TEST(Rigidbody, IgnoredLayersPassThroughEachOther) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignored" : "colliding");
    testing_support::TestWorld t;
    if (ignore) engine::Physics::IgnoreLayerCollision(8, 9);
    GameObject* floor = Floor(9);
    GameObject* crate = Crate("crate", {0, 1, 0});
    crate->SetLayer(8);
    t.Frames(120);
    if (ignore) {
      EXPECT_LT(crate->transform().position().y, -5.0f);
      EXPECT_TRUE(floor->GetComponent<PhysicsProbe>()->events.empty());
    } else {
      EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.03f);
    }
  }
}

TEST(Rigidbody, IgnoringLayersLaterDropsATouchingBody) {
  testing_support::TestWorld t;
  Floor(9);
  GameObject* crate = Crate("crate", {0, 0.25f, 0});
  crate->SetLayer(8);
  t.Frames(60);
  engine::Physics::IgnoreLayerCollision(8, 9);
  // A body that has come to rest may be asleep and is then not simulated, so it could stay hanging
  // where it was although its support no longer counts.
  crate->GetComponent<Rigidbody>()->WakeUp();
  t.Frames(60);
  EXPECT_LT(crate->transform().position().y, -1.0f);
}

TEST(Rigidbody, SettlesToSleepAndWakesWhenPushed) {
  testing_support::TestWorld t;
  Floor();
  GameObject* crate = Crate("crate", {0, 0.25f, 0});
  auto* rb = crate->GetComponent<Rigidbody>();
  t.Frames(240);
  EXPECT_TRUE(rb->IsSleeping());
  // VelocityChange sets the speed without regard to mass, here 1 m/s. No WakeUp is called: the
  // push itself has to wake the body.
  rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  t.Frames(2);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_GT(crate->transform().position().x, 0.0f);
}

TEST(Rigidbody, ForcesOnAKinematicBodyAreDropped) {
  testing_support::TestWorld t;
  GameObject* crate = Crate("crate", {0, 1, 0});
  auto* rb = crate->GetComponent<Rigidbody>();
  rb->isKinematic = true;
  rb->AddForce({0, 100, 0}, ForceMode::Impulse);
  t.Frames(5);
  rb->isKinematic = false;
  // With gravity off nothing else acts on the body, so any movement after the switch would be the
  // earlier impulse, kept and applied late. That is why the position can be compared exactly.
  rb->useGravity = false;
  t.Frames(5);
  EXPECT_EQ(crate->transform().position(), (Vector3{0, 1, 0}));
}

// Scenery that has stood still for a while and then gets a body, on its own object or on a
// parent, belongs to that body from then on: it falls with it and lands on the floor.
TEST(Rigidbody, StillSceneryGivenABodyLaterFallsWithIt) {
  for (bool onParent : {false, true}) {
    SCOPED_TRACE(onParent ? "body on the parent" : "body on the collider's object");
    testing_support::TestWorld t;
    Floor();
    GameObject* holder = GameObject::Create("holder");
    holder->transform().SetPosition({0, 1, 0});
    GameObject* piece = GameObject::Create("piece", &holder->transform());
    piece->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    // Half a second without a body lets the collider settle in as scenery, which is the state the
    // later AddComponent has to undo.
    t.Frames(30);
    EXPECT_EQ(piece->transform().position().y, 1.0f);
    (onParent ? holder : piece)->AddComponent<Rigidbody>();
    t.Frames(120);
    EXPECT_NEAR(piece->transform().position().y, 0.25f, 0.05f) << "rests on the floor";
  }
}

// A body below a body that moves itself is written back where Bullet has it, although its
// parent moved in the same step: the parent is written after one of its children and before
// the other, which is the one checked.
TEST(Rigidbody, ABodyBelowAMovingBodyFallsWhereItWouldAlone) {
  testing_support::TestWorld t;
  GameObject* carrier = GameObject::Create("carrier");
  carrier->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  auto child = [&](const std::string& name, float x) {
    GameObject* go = GameObject::Create(name, &carrier->transform());
    go->transform().SetLocalPosition({x, 10, 0});
    go->AddComponent<engine::SphereCollider>()->radius = 0.5f;
    go->AddComponent<Rigidbody>();
    return go;
  };
  // The order of creation is the point: this child's body comes before the carrier's and "after"
  // comes behind it, giving the write order described above. Making both children first would no
  // longer cover it.
  child("before", -3);
  auto* rb = carrier->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({5, 0, 0});
  GameObject* after = child("after", 3);
  // In half a second the carrier moves 2.5 m and a free body falls about 1.2 m. "after" should
  // therefore be at x = 3 and near y = 8.8; if the carrier's motion were added to it, x would be
  // about 5.5.
  t.Frames(30);
  EXPECT_GT(carrier->transform().position().x, 2.0f) << "the carrier moved on";
  Vector3 p = after->transform().position();
  EXPECT_NEAR(p.x, 3.0f, 0.01f);
  EXPECT_LT(p.y, 9.0f) << "it fell";
}

// A falling body below a parent without a body: the parent stands still, is moved by hand,
// then stands still again. The body goes along with it once and falls on from there.
TEST(Rigidbody, ABodyBelowAParentMovedByHandGoesAlongOnce) {
  testing_support::TestWorld t;
  GameObject* holder = GameObject::Create("holder");
  GameObject* piece = GameObject::Create("piece", &holder->transform());
  piece->transform().SetLocalPosition({0, 10, 0});
  piece->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  piece->AddComponent<Rigidbody>();
  t.Frames(20);
  const float y = piece->transform().position().y;
  EXPECT_LT(y, 10.0f) << "it falls";
  // The shift must reach the body exactly once. If it were ignored the piece would stay at x = 0,
  // and if it were added again on later frames x would run past 10.
  holder->transform().SetPosition({10, 0, 0});
  t.Frames(20);
  Vector3 p = piece->transform().position();
  EXPECT_NEAR(p.x, 10.0f, 0.01f);
  EXPECT_LT(p.y, y);
  // The local offset is still 0, so the piece moved with its parent and did not end up displaced
  // relative to it.
  EXPECT_NEAR(piece->transform().localPosition().x, 0.0f, 0.01f);
}

// A fast ball with continuous collision detection and a plate too thin to stop it without.
// Once the ball is below everything its swept tests are left out; whatever is put below it
// later brings them back, and stops it.
struct FastFallCase {
  const char* name;
  int plateAfterFrames;  // the plate is put 30 m below the ball after this many frames
  bool sameBodyKind;     // the plate is a dynamic body held up without gravity, not scenery
};
void PrintTo(const FastFallCase& c, std::ostream* os) { *os << c.name; }

class FastFall : public ::testing::TestWithParam<FastFallCase> {};

TEST_P(FastFall, LandsOnAThinPlateBelow) {
  testing_support::TestWorld t;
  const FastFallCase& c = GetParam();
  GameObject* roof = GameObject::Create("roof");  // scenery above, so only the ball falls below
  roof->transform().SetPosition({0, 50, 0});
  roof->AddComponent<BoxCollider>()->size = {4, 0.02f, 4};
  GameObject* ball = GameObject::Create("ball");
  ball->AddComponent<engine::SphereCollider>()->radius = 0.1f;
  auto* rb = ball->AddComponent<Rigidbody>();
  rb->collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
  rb->SetVelocity({0, -60, 0});  // a metre a frame, five times the plate and ball together
  t.Frames(c.plateAfterFrames);
  GameObject* plate = GameObject::Create("plate");
  // Measured from where the ball is now, since it has already fallen 20 m or more. At 60 m/s the
  // remaining 30 m take about half a second, so 90 frames leave ample time to arrive and settle.
  float plateY = ball->transform().position().y - 30.0f;
  plate->transform().SetPosition({0, plateY, 0});
  plate->AddComponent<BoxCollider>()->size = {4, 0.02f, 4};
  if (c.sameBodyKind) {
    // Freezing all axes makes this plate as immovable as scenery while it remains a dynamic body,
    // so the two cases differ in the kind of object and not in how it behaves when hit.
    auto* held = plate->AddComponent<Rigidbody>();
    held->useGravity = false;
    held->mass = 1000;
    held->constraints = engine::kFreezeAll;
  }
  t.Frames(90);
  EXPECT_GT(ball->transform().position().y, plateY) << "passed through the plate";
  // The upper limit shows that the ball really arrived and stayed near the plate; being above it
  // alone would also hold for a ball stuck on the way.
  EXPECT_LT(ball->transform().position().y, plateY + 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FastFall,
                         ::testing::Values(FastFallCase{"PlatePutBelowAfterItFellPastEverything", 20, false},
                                           FastFallCase{"BodyPutBelowAfterItFellPastEverything", 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Below the kill plane a dynamic body leaves the world and its object is handed over (or
// deactivated when nobody takes it); resting bodies, kinematic ones and anything once the
// plane is cleared stay.
std::vector<std::string> fellNames;
// A plain function has nowhere to keep results, so it appends to the list above, which the test
// clears at the start of each pass.
void NoteFell(GameObject& go) { fellNames.push_back(go.name()); }

TEST(Rigidbody, ABodyBelowTheKillPlaneLeavesTheWorld) {
  for (bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "handed over" : "deactivated");
    testing_support::TestWorld t;
    fellNames.clear();
    Floor();
    engine::Physics::SetKillPlane(-5, handed ? &NoteFell : nullptr);
    GameObject* resting = Crate("resting", {0, 1, 0});
    // At x = 15 it is past the floor's edge at 10. It is near -0.2 after 30 frames and crosses -5
    // after about 66, so the first check sees it in the world and the second sees it gone.
    GameObject* over = Crate("over the edge", {15, 1, 0});
    // Starts well below the plane at -5, so only being kinematic keeps it.
    GameObject* held = Crate("kinematic", {0, -20, 0});
    held->GetComponent<Rigidbody>()->isKinematic = true;
    t.Frames(30);
    EXPECT_TRUE(over->activeSelf()) << "not yet below";
    int before = engine::World::Current().GetSystem<engine::PhysicsSystem>().worldObjectCount();
    t.Frames(60);
    EXPECT_FALSE(over->activeSelf());
    EXPECT_LT(over->transform().position().y, -5.0f);
    // Exactly one object fewer: the fallen crate is taken out of the physics world, and the floor,
    // the resting crate and the kinematic one remain.
    EXPECT_EQ(engine::World::Current().GetSystem<engine::PhysicsSystem>().worldObjectCount(), before - 1);
    EXPECT_TRUE(resting->activeSelf());
    EXPECT_TRUE(held->activeSelf());
    EXPECT_EQ(fellNames, handed ? std::vector<std::string>{"over the edge"} : std::vector<std::string>{});

    engine::Physics::ClearKillPlane();
    // Takes the same path as the crate that was removed, in the same world, so the cleared plane
    // is the only difference.
    GameObject* later = Crate("after the clear", {15, 1, 0});
    t.Frames(90);
    EXPECT_TRUE(later->activeSelf());
    EXPECT_LT(later->transform().position().y, -5.0f);
  }
}

}  // namespace
