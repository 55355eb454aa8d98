/*
 * Checks what level parts share: road waypoints, the layer rule, set-up and removal, contact
 * sensors and the bridge's reveal. The objects are built by hand instead of from level templates,
 * so each hierarchy is visible in its test. A part sets itself up on its first update, so tests
 * fill in its fields and children before stepping a frame and look at the result afterwards. The
 * sensor cases call the contact callback themselves and need no physics step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "src/characters/ColliderCheck.h"
#include "src/core/User.h"
#include "src/parts/PartBase.h"
#include "src/parts/PartRoad.h"
#include "tests/common/TestWorld.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A part that counts its sensor calls.
class CountingPart : public PartBase {
  ENGINE_COMPONENT(CountingPart)
 public:
  // The two counters tell which callback a sensor chose, and how often.
  int floors = 0;
  int enters = 0;
  void TriggerFloor(engine::Collider&) override { ++floors; }
  void TriggerEnter(engine::Collider&) override { ++enters; }
};
ENGINE_REGISTER_COMPONENT(CountingPart, PartBase) {}

// The position is relative to the parent, so world positions add up along the hierarchy.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 pos = {}) {
  GameObject* go = GameObject::Create(name, &parent->transform());
  go->transform().SetLocalPosition(pos);
  return go;
}

}  // namespace

// Names match by containing the words, so xGhost_road_2 and myPoint1 count too. Offsets add up:
// the road stands at z 10, so Point_2 at (0, 3, 20) becomes (0, 0, 30) and myPoint1, under a
// parent at x 1, becomes (1, 0, 20). Points of both ghost roads are merged in one order by z.
TEST(PartRoad, WaypointsComeFromEveryGhostRoadChildSortedByZWithHeightsDropped) {
  testing_support::TestWorld w;
  GameObject* road = GameObject::Create("road");
  road->transform().SetPosition({0, 0, 10});
  GameObject* a = Child(road, "Ghost_road");
  GameObject* b = Child(road, "xGhost_road_2", {1, 0, 0});
  Child(a, "Point_2", {0, 3, 20});
  Child(a, "Point", {0, 0, 0});
  Child(a, "marker", {0, 0, 5});  // not a point
  Child(b, "myPoint1", {0, 0, 10});
  Child(b, "Point_far", {0, -1, 40});
  Child(road, "Point", {0, 0, 1});  // directly under the road: not a waypoint
  // Its name contains Point, but it is no child of a ghost road; it would have added a waypoint at
  // z 40.
  Child(road, "endPoint", {0, 0, 30});
  std::vector<Vector3> wps = PartRoad::CollectWaypoints(road->transform());
  std::vector<Vector3> want = {{0, 0, 10}, {1, 0, 20}, {0, 0, 30}, {1, 0, 50}};
  ASSERT_EQ(wps.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_LT((wps[i] - want[i]).magnitude(), 1e-5f) << i;
  // Collecting also switches the point objects off, while other children such as the marker stay
  // on.
  EXPECT_FALSE(a->transform().Find("Point_2")->gameObject().activeSelf());
  EXPECT_TRUE(a->transform().Find("marker")->gameObject().activeSelf());
}

// The enum value is turned into a layer name, with Skeleton ending up on Default. An inactive
// child stops the walk: neither it nor anything below it changes, even where the lower object is
// itself switched on.
TEST(PartBase, TheLayerRuleNamesTheLayerAndSparesInactiveChildren) {
  struct Case {
    LayerEnum layer;
    const char* name;
  };
  for (Case c : {Case{LayerEnum::Default, "Default"}, Case{LayerEnum::Obstacle, "Obstacle"},
                 Case{LayerEnum::Skeleton, "Default"}, Case{LayerEnum::Plane, "Plane"}}) {
    SCOPED_TRACE(c.name);
    testing_support::TestWorld w;
    GameObject* root = GameObject::Create("part");
    // Every object starts on layer 4, so an untouched one can be told from one that was set.
    root->SetLayer(4);
    PartBase* part = root->AddComponent<PartBase>();
    GameObject* on = Child(root, "on");
    GameObject* deep = Child(on, "deep");
    GameObject* off = Child(root, "off");
    GameObject* belowOff = Child(off, "below");
    for (GameObject* go : {on, deep, off, belowOff}) go->SetLayer(4);
    // Must happen before the first frame, because the layers are given out there.
    off->SetActive(false);
    part->layerEnum = c.layer;
    w.Frames(1);  // Init on the first update
    int want = engine::Layers::NameToLayer(c.name);
    // An unknown layer name would give a negative number; the check stops the case before that is
    // compared.
    ASSERT_GE(want, 0);
    EXPECT_EQ(root->layer(), want);
    EXPECT_EQ(on->layer(), want);
    EXPECT_EQ(deep->layer(), want);
    EXPECT_EQ(off->layer(), 4);
    EXPECT_EQ(belowOff->layer(), 4);
  }
}

TEST(PartBase, PartsSetUpOnceOnTheFirstUpdateAndHideWithoutLeavingTheLevel) {
  testing_support::TestWorld w;
  GameObject* go = GameObject::Create("part");
  PartBase* part = go->AddComponent<PartBase>();
  EXPECT_FALSE(part->initialized());
  w.Frames(1);
  EXPECT_TRUE(part->initialized());
  part->Hide();
  EXPECT_FALSE(go->activeSelf());
  // The reference turns false once the object is gone, which a raw pointer could not show.
  engine::Ref<GameObject> ref(go);
  part->Destroy();  // a hidden part is still destroyed
  w.Frames(1);
  EXPECT_FALSE(ref);
}

// Player and Monster let through just their own tag, while Player_Monster also reports Car and
// Untagged. TriggerFloor picks the callback, never both. CheckOnce ends after the first reported
// contact: three Player contacts make one floor call.
TEST(ColliderCheck, TheSensorFiltersByTagAndCallsTheFloorOrEnterCallback) {
  struct Case {
    ColliderCheck::CheckTagEnum check;
    bool floor;
    bool once;
    const char* tag;
    int contacts;
    int wantFloors;
    int wantEnters;
  };
  using T = ColliderCheck::CheckTagEnum;
  const Case cases[] = {
      {T::Player, false, false, "Player", 2, 0, 2},
      {T::Player, false, false, "Monster", 1, 0, 0},
      {T::Monster, false, false, "Monster", 1, 0, 1},
      {T::Monster, true, false, "Player", 1, 0, 0},
      {T::Player_Monster, false, false, "Car", 1, 0, 1},
      {T::Player_Monster, true, false, "Untagged", 1, 1, 0},
      {T::Player, true, true, "Player", 3, 1, 0},
      {T::Player, false, true, "Monster", 1, 0, 0},  // a filtered contact does not spend it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.floor ? " floor" : " enter") + (c.once ? " once" : ""));
    testing_support::TestWorld w;
    GameObject* partGO = GameObject::Create("part");
    CountingPart* part = partGO->AddComponent<CountingPart>();
    GameObject* sensorGO = Child(partGO, "trigger");
    ColliderCheck* sensor = sensorGO->AddComponent<ColliderCheck>();
    sensor->Own = part;
    sensor->CheckTag = c.check;
    sensor->TriggerFloor = c.floor;
    sensor->CheckOnce = c.once;
    GameObject* other = GameObject::Create("other");
    other->SetTag(c.tag);
    auto* col = other->AddComponent<engine::BoxCollider>();
    // Calls the sensor directly, so the number of contacts is exact.
    for (int i = 0; i < c.contacts; ++i) sensor->OnTriggerEnter(*col);
    EXPECT_EQ(part->floors, c.wantFloors);
    EXPECT_EQ(part->enters, c.wantEnters);
    // A once-sensor that reported nothing must still be ready for a contact that fits.
    if (c.once && c.wantFloors + c.wantEnters == 0) {
      EXPECT_FALSE(sensor->fired());
    }
  }
}

TEST(ColliderCheck, AHiddenFloorSensorHidesItsMarkerChildren) {
  testing_support::TestWorld w;
  GameObject* trigger = GameObject::Create("trigger");
  GameObject* marker = Child(trigger, "marker");
  auto* s = trigger->AddComponent<ColliderCheck>();
  s->TriggerFloor = true;
  s->TriggerShow = false;
  // The markers are hidden on the sensor's first frame, so both flags have to be set before it.
  w.Frames(1);
  EXPECT_FALSE(marker->activeSelf());
}

TEST(Bridge, ItShowsItsTwentyPlanksFromOneToTwentyOnePerFrameAtThirtyFps) {
  testing_support::TestWorld w;
  GameObject* root = GameObject::Create("bridge");
  std::vector<GameObject*> planks;
  // The planks are named 1 to 20, and the index into the vector is one less than the name.
  for (int i = 1; i <= 20; ++i) planks.push_back(Child(root, std::to_string(i)));
  Bridge* bridge = root->AddComponent<Bridge>();
  bridge->Show();
  for (GameObject* p : planks) EXPECT_FALSE(p->activeSelf());
  for (int frame = 1; frame <= 20; ++frame) {
    w.Frames(1, 1.0f / 30);
    // After frame n the first n planks are on: at frame 3, indices 0 to 2 are shown and index 3 is
    // still off.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(planks[static_cast<size_t>(i)]->activeSelf(), i < frame) << frame << " " << i;
  }
  EXPECT_EQ(bridge->count(), 0);
  // A new Show starts again from none.
  bridge->Show();
  EXPECT_FALSE(planks[0]->activeSelf());
  // count() is the number of planks still to come: 20 after Show, 0 when the bridge is complete.
  EXPECT_EQ(bridge->count(), 20);
}
