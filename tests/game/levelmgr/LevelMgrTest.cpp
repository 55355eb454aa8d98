/*
 * Boots the real game headless and drives it through its level manager: a level is loaded, frames
 * are stepped, the run is perhaps started, and then the object tree, the part list or the carrier
 * is examined. Loading is not finished when the call returns, because parts set up on the next
 * frame, so tests step the world before looking. Some tests lay small tables over the shipped
 * content, the others use that content as it is. The start of a run is observed through a handler
 * registered with GameMain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Device.h"
#include "src/characters/Player.h"
#include "src/core/EventMsg.h"
#include "src/core/Pool.h"
#include "src/core/TableDataMgr.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/game/PartKinds.h"
#include "src/parts/PartBase.h"
#include "src/parts/PartEnd.h"
#include "src/parts/PartPreStart.h"
#include "src/parts/PartRoad.h"
#include "src/services/Ads.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"
#include "tests/common/BootedGame.h"

namespace {

// The real game booted headless; `overlay` (searched first) may replace the tables or the
// level file.
struct BootedGame : testing_support::BootedGame {
  explicit BootedGame(const std::filesystem::path& overlay = {}) : testing_support::BootedGame(Overlaid(overlay)) {
    Seconds(1.5f);  // start-up waits, then the first level loads
  }
  // Static because it makes the argument of the base constructor, before any member of this object
  // exists. An empty path adds no root, so a plain BootedGame runs on the shipped content.
  static GameConfig Overlaid(const std::filesystem::path& overlay) {
    GameConfig c;
    c.nft = false;
    if (!overlay.empty()) c.resources.push_back(overlay);
    return c;
  }
  GameLevelMgr& mgr() const { return *GameLevelMgr::Instance(); }
};

// Counts the GameStartRun events and when the first came.
struct RunWatch {
  int count = 0;
  // Stays at -1 until the first event arrives.
  float at = -1;
  void On(EventMsgArgs*) {
    // The old count is compared before it goes up, so the time is that of the first event and
    // later ones are only counted.
    if (count++ == 0) at = engine::Time::time;
  }
  // Kept as a member because the destructor must unregister the same handler that was registered.
  // It is bound to this object's address, so the watch must not be copied or moved while
  // registered.
  GameMain::Handler handler = GameMain::Handler::Bind<RunWatch, &RunWatch::On>(this);
  RunWatch() { GameMain::Instance()->RegisterMessage(EventMsgID::GameStartRun, handler); }
  ~RunWatch() {
    // The game may already be gone when a watch outlives it, in which case there is nothing to
    // unregister from.
    if (GameMain::HasInstance()) GameMain::Instance()->UnregisterMessage(EventMsgID::GameStartRun, handler);
  }
};

// Lists direct children only, in sibling order, so comparing the result also checks the order in
// which the objects were attached.
std::vector<std::string> ChildNames(engine::Transform& t) {
  std::vector<std::string> out;
  for (engine::Transform* c : t.children()) out.push_back(c->gameObject().name());
  return out;
}

// The overlays supply no ParamTable; it is still found in the game's own content, since the
// overlay is only searched first.
const char* kTables = R"({"tables": ["LevelTable", "ParamTable"]})";

// `groups` is pasted in just before the closing brace, so it must be empty or begin with a comma,
// as in ,"Group1":["g_a"].
std::string Row(int id, const std::string& groups) {
  return R"({"ID":)" + std::to_string(id) +
         R"(,"DecorateRes":"","SkyColor":"a6c8ff","FogColor":"d6e2ff","FogColorCamera":"eaf0ff","RoadRes":"road_straight_140")" +
         groups + "}";
}

}  // namespace

TEST(LevelManager, ALevelWithEveryGroupSlotEmptyHasOnlyTheRoadAndTheTwoStretches) {
  testing_support::TempDir overlay;
  overlay.Write("Cfg/MappingTable.json", kTables);
  overlay.Write("Cfg/LevelTable.json", R"({"tables":[)" + Row(1, "") + "]}");
  BootedGame g(overlay.path());
  GameLevelMgr& m = g.mgr();
  ASSERT_TRUE(m.LevelRoot);
  EXPECT_EQ(m.LevelRoot->name(), "Level_1");
  EXPECT_EQ(ChildNames(m.LevelRoot->transform()), (std::vector<std::string>{"road_straight_140", "prestart", "end_1"}));
  // Asserted because the next lines index the first three entries.
  ASSERT_EQ(m.allPart().size(), 3u);
  EXPECT_NE(dynamic_cast<PartRoad*>(m.allPart()[0].get()), nullptr);
  // Pointers are compared, so the accessors must hand out the very parts in the list and not
  // second instances.
  EXPECT_EQ(m.allPart()[1].get(), m.partPreStart());
  EXPECT_EQ(m.allPart()[2].get(), m.partEnd());
  EXPECT_FLOAT_EQ(m.partPreStart()->transform().localPosition().z, GameLevelMgr::kPreStartZ);
}

TEST(LevelManager, AGroupMissingFromTheLevelFileStopsTheBuildThere) {
  testing_support::TempDir overlay;
  overlay.Write("Cfg/MappingTable.json", kTables);
  overlay.Write("Cfg/LevelTable.json",
                R"({"tables":[)" + Row(1, R"(,"Group1":["g_a"],"Group2":["nowhere"],"Group3":["g_b"])") + "]}");
  overlay.Write("LevelConfig/LevelGroup.txt", R"({"lst":[
    {"GroupName":"g_a","Length":30,"PartGoldLst":[{"Pos":{"x":0,"y":0.5,"z":4},"ResName":"gold","Site":2}]},
    {"GroupName":"g_b","Length":30,"PartBallLst":[{"Pos":{"x":0,"y":0,"z":4},"ResName":"ball_kulu","Value":3}]}]})");
  BootedGame g(overlay.path());
  GameLevelMgr& m = g.mgr();
  // The logged text says that there is no such group, followed by the name.
  EXPECT_TRUE(g.Logged(" 没有这个组 nowhere"));
  ASSERT_TRUE(m.LevelRoot);
  // The first group is built, the one after the missing one is not.
  EXPECT_EQ(ChildNames(m.LevelRoot->transform()),
            (std::vector<std::string>{"road_straight_140", "prestart", "end_1", "g_a"}));
  // Road, prestart and end make three, and the one gold piece of g_a is the fourth. The fourth
  // child above is a different object, the group that holds that piece.
  EXPECT_EQ(m.allPart().size(), 4u);
}

TEST(LevelManager, AMissingTableRowBuildsNothing) {
  BootedGame g;
  // Boot has already loaded a first level, so this also shows that its parts are cleared although
  // nothing replaces them. The log line says the level data is empty.
  g.mgr().LoadLevel(999);
  g.Seconds(0.1f);
  EXPECT_TRUE(g.Logged("关卡数据为空 levelID:999"));
  EXPECT_TRUE(g.mgr().allPart().empty());
  ASSERT_TRUE(g.mgr().LevelRoot);
  EXPECT_EQ(g.mgr().LevelRoot->transform().childCount(), 0);
}

TEST(LevelManager, GameStartRunComesAfterTheIntroOfTheLevel) {
  struct Case {
    int level;
    float seconds;
  };
  // Levels 1 and 2 have the long intro, the other two the short one. Each case boots its own game,
  // so no intro carries over into the next.
  for (Case c : {Case{1, 4.5f}, Case{2, 4.5f}, Case{3, 2.8f}, Case{17, 2.8f}}) {
    SCOPED_TRACE(c.level);
    BootedGame g;
    g.mgr().LoadLevel(c.level);
    g.Seconds(0.1f);
    RunWatch watch;
    float start = engine::Time::time;
    g.mgr().GameStart();
    g.Seconds(c.seconds + 0.5f);
    EXPECT_EQ(watch.count, 1);
    // Events fall on whole frames, so the time may be off by two and a half frames of 1/60 s,
    // about 0.042 s.
    EXPECT_NEAR(watch.at - start, c.seconds, 2.5f / 60);
    // The player now rides the carrier.
    Player* p = g.mgr().Own.get();
    ASSERT_TRUE(p && g.mgr().stanceGO);
    EXPECT_EQ(p->transform().parent(), &g.mgr().stanceGO->transform());
  }
}

// The second level is never started, so any GameStartRun counted here could only come from the
// intro of the first.
TEST(LevelManager, ALoadDuringTheLongIntroEndsItsTweensSoTheOldIntroNeverStartsTheRun) {
  BootedGame g;
  g.mgr().LoadLevel(1);
  g.Seconds(0.1f);
  g.mgr().GameStart();
  g.Seconds(1.3f);  // Delay_1's camera move is under way; its completion would start Delay_2
  RunWatch watch;
  g.mgr().LoadLevel(3);
  // Together with the 1.3 s already run this makes 6.3 s, well past the 4.5 s at which the old
  // intro would have started the run.
  g.Seconds(5.0f);
  EXPECT_EQ(watch.count, 0);
  Player* p = g.mgr().Own.get();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->transform().parent(), &g.mgr().stanceGO->transform());
}

TEST(LevelManager, TheCarrierAdvancesBySpeedTimesFrameTimeAlongAStraightRoad) {
  BootedGame g;
  g.mgr().LoadLevel(3);  // a straight road, short intro
  g.Seconds(0.1f);
  g.mgr().GameStart();
  g.Seconds(3.0f);
  Player* p = g.mgr().Own.get();
  ASSERT_TRUE(p && p->Data);
  p->Data->Speed = 6.5f;
  engine::Transform& stance = g.mgr().stanceGO->transform();
  g.world->StepFrames(30, 1 / 60.f);  // let the heading settle
  float z0 = stance.position().z;
  g.world->StepFrames(10, 1 / 60.f);
  // At speed 6.5 a frame of 1/60 s moves the carrier 6.5 / 60 = 0.1083; averaging over ten frames
  // evens out small differences.
  EXPECT_NEAR((stance.position().z - z0) / 10, 0.108f, 0.0015f);
  // Paused, it stays.
  p->Data->IsPause = true;
  float z1 = stance.position().z;
  g.world->StepFrames(10, 1 / 60.f);
  EXPECT_FLOAT_EQ(stance.position().z, z1);
}

// A loose piece that falls off the road is taken out once it is the kill depth below the
// road's floor: hidden when the level made it, back in its queue when the pool did.
TEST(LevelManager, APieceFarBelowTheRoadIsHiddenOrPooled) {
  BootedGame g;
  g.mgr().LoadLevel(3);  // road_straight_140: its floor's bottom is at y = -1.1
  g.Seconds(0.1f);
  // The height below which a piece is taken out: the underside of the floor less the kill depth.
  const float plane = -1.1f - GameLevelMgr::kKillDepth;
  auto loosen = [](engine::GameObject* go) {
    go->transform().SetPosition({20, 0, 0});  // beside the road
    go->AddComponent<engine::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    go->AddComponent<engine::Rigidbody>()->mass = 0.01f;
  };
  engine::GameObject* made = engine::GameObject::Create("piece", &g.mgr().LevelRoot->transform());
  loosen(made);
  const std::string res = "SoundRes";
  engine::GameObject* pooled = Pool::Instance()->Get(res);
  ASSERT_NE(pooled, nullptr);
  // Read after Get has taken its piece out, so the piece coming back must raise it by exactly one.
  const int idle = Pool::Instance()->IdleCount(res);
  loosen(pooled);
  float lastMade = 0, lastPooled = 0;
  // Heights are noted before each frame and only while a piece is active, so each ends as the last
  // height before removal, unaffected by whatever hiding or pooling does to the transform. The 180
  // frames bound the loop if a piece never goes.
  for (int i = 0; i < 180 && (made->activeSelf() || pooled->activeSelf()); ++i) {
    if (made->activeSelf()) lastMade = made->transform().position().y;
    if (pooled->activeSelf()) lastPooled = pooled->transform().position().y;
    g.Frames(1);
  }
  EXPECT_FALSE(made->activeSelf());
  // The level's own piece is switched off but stays in the tree under the level root.
  EXPECT_EQ(made->transform().parent(), &g.mgr().LevelRoot->transform());
  EXPECT_FALSE(pooled->activeSelf());
  EXPECT_EQ(Pool::Instance()->IdleCount(res), idle + 1);
  // These are heights of the centre. With a collider 0.3 high, a centre 0.15 above the plane has
  // its underside just touching it, so the first bound rules out removal before the piece reaches
  // the plane.
  for (float last : {lastMade, lastPooled}) {
    EXPECT_LT(last, plane + 0.15f);  // gone within a step or two of its top passing the plane
    EXPECT_GT(last, plane - 1.0f);
  }
}

// Every configured level, as the game builds it from the real content.
TEST(LevelManagerScenario, EveryLevelBuildsAllItsPartsAndPlacesTheEndAtTheRoadsEndPoint) {
  // One game loads all the levels in turn, so anything a level left behind would show up in the
  // counts of the next.
  BootedGame g;
  GameLevelMgr& m = g.mgr();
  auto rows = TableDataMgr::Instance()->GetValues<LevelTable>();
  ASSERT_EQ(rows.size(), 30u);
  for (const LevelTable* row : rows) {
    SCOPED_TRACE(row->ID);
    m.LoadLevel(row->ID);
    g.world->StepFrames(2, 1 / 60.f);  // the parts set up on the next frame
    ASSERT_TRUE(m.LevelRoot && m.levelTable);
    engine::Transform& root = m.LevelRoot->transform();
    size_t records = 0;
    for (const std::string& name : m.groupNames()) {
      const LevelGroupConfig* group = m.groupLst()->GetConfig(name);
      ASSERT_NE(group, nullptr) << name;
      // Counts the records the group object must have children for. Road records are left out
      // because the game does not build them.
      size_t n = 0;
      group->ForEachPart(
          [&](const PartConfigBase&, const PartKindInfo& kind) { n += std::string(kind.list()) != "PartRoadLst"; });
      engine::Transform* groupObj = root.Find(name);
      ASSERT_NE(groupObj, nullptr) << name;
      EXPECT_EQ(static_cast<size_t>(groupObj->childCount()), n) << name;
      for (engine::Transform* child : groupObj->children()) {
        PartBase* part = child->gameObject().GetComponent<PartBase>();
        ASSERT_NE(part, nullptr) << child->GetPath();
        EXPECT_TRUE(part->initialized()) << child->GetPath();
      }
      records += n;
    }
    // The three extra parts are the road, prestart and end: groups with 5 and 7 records give 15
    // parts.
    EXPECT_EQ(m.allPart().size(), records + 3);
    engine::Transform* road = root.Find(row->RoadRes);
    ASSERT_NE(road, nullptr);
    PartEnd* end = m.partEnd();
    ASSERT_NE(end, nullptr);
    engine::Vector3 endPoint = road->Find("endPoint")->position();
    EXPECT_LT((end->transform().position() - endPoint).magnitude(), 1e-4f);
    // The run ends at the trigger inside the end stretch, not at the stretch's own origin.
    EXPECT_FLOAT_EQ(m.MoveEndZ, end->transform().Find("trigger")->position().z);
    ASSERT_FALSE(m.wps().empty());
    // The path must go on beyond the stopping point, or the carrier would run out of waypoints
    // before reaching it.
    EXPECT_GT(m.wps().back().z, m.MoveEndZ);
  }
  // Checked once after the loop, as the log has gathered the messages of every level by then.
  EXPECT_FALSE(g.Logged(" 没有这个组 "));
}
