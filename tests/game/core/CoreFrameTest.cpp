/*
 * Covers the layer beneath the levels: pooled objects, singleton components, timers, tables, saved
 * data and the choice of level. Tests that depend on frames build their own engine::World and step
 * it by hand with fixed deltas, so the frame on which something happens can be stated exactly.
 * Resource roots and the settings store are not part of a world, so tests that change them restore
 * or close them.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "src/core/MonoTimer.h"
#include "src/core/Pool.h"
#include "src/core/TableDataMgr.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"
#include "tests/common/TestWorld.h"

namespace {

using testing_support::ProjectRoot;
using testing_support::TempDir;

// Puts the test fixtures ahead of the game's own resources while in scope; declare it before the
// first asset or table is fetched.
struct FixtureRoots {
  FixtureRoots() {
    engine::Resources::SetRoots({ProjectRoot() / "tests/fixtures/game", engine::Resources::DefaultRoot()});
  }
  // The roots are set through a static call, so without this later tests would still find the
  // fixtures.
  ~FixtureRoots() { engine::Resources::SetRoots({engine::Resources::DefaultRoot()}); }
};

TEST(PoolTest, GetReturnsDistinctObjectsAndRecycledOnesComeBackInRecycleOrder) {
  engine::World world;
  FixtureRoots roots;
  Pool* pool = Pool::Instance();
  engine::GameObject* a = pool->Get("Thing/box");
  engine::GameObject* b = pool->Get("Thing/box");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Idle objects come back first in, first out: b is recycled first, so the next Get gives b, then
  // a.
  pool->Recycle(b);
  pool->Recycle(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(&a->transform().parent()->gameObject(), &pool->gameObject());
  EXPECT_EQ(pool->Get("Thing/box"), b);
  engine::GameObject* again = pool->Get("Thing/box");
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->activeSelf());
}

TEST(PoolTest, RecyclingAnObjectNotFromThePoolLogsAndLeavesItActive) {
  engine::World world;
  FixtureRoots roots;
  engine::LogCapture log;
  engine::GameObject* go = engine::GameObject::Create("stray");
  Pool::Instance()->Recycle(go);
  // The Chinese text says that the pool has no such object. The refused object is neither
  // deactivated nor moved under the pool.
  EXPECT_TRUE(log.Contains(" 对象池没有这个对象 stray", engine::LogLevel::Error));
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(go->transform().parent(), nullptr);
}

TEST(PoolTest, ASecondRecycleOfAnIdleObjectIsRefusedSoTwoGetsNeverShareIt) {
  engine::World world;
  FixtureRoots roots;
  engine::LogCapture log;
  Pool* pool = Pool::Instance();
  engine::GameObject* a = pool->Get("Thing/box");
  ASSERT_TRUE(a);
  pool->Recycle(a);
  pool->Recycle(a);
  EXPECT_TRUE(
      log.Contains("pool: " + a->name() + " is already idle; the second recycle is refused", engine::LogLevel::Error));
  // Were the second Recycle accepted, a would be idle twice and both Gets below would return the
  // same object.
  EXPECT_EQ(pool->IdleCount("Thing/box"), 1);
  engine::GameObject* first = pool->Get("Thing/box");
  engine::GameObject* second = pool->Get("Thing/box");
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a);
}

TEST(MonoSingletonTest, InstanceBeforeTheSceneCopyMakesAFreshObjectAndTheSecondRemovesItself) {
  engine::World world;
  Pool* first = Pool::Instance();
  EXPECT_EQ(first->gameObject().name(), "Pool");
  engine::GameObject* scenePlaced = engine::GameObject::Create("FromScene");
  Pool* second = scenePlaced->AddComponent<Pool>();
  // The late copy is marked as a duplicate at once; its removal is checked only after a frame has
  // been stepped.
  EXPECT_TRUE(second->isDuplicate());
  world.Step(1 / 60.f);
  EXPECT_EQ(Pool::Instance(), first);
  EXPECT_EQ(scenePlaced->GetComponent<Pool>(), nullptr);
  EXPECT_FALSE(scenePlaced->destroyed());  // its object stays
}

// MonoTimer numbers at steady frames.
TEST(MonoTimerTest, StartReportsTheRemainingFractionThenCompletesOnTheNextFrame) {
  engine::World world;
  std::vector<float> seen;
  int done = 0, doneAtFrame = 0;
  world.Step(0.25f);  // the timer is created inside a frame, like game code
  MonoTimer::Start(
      1.0f, [&](float f) { seen.push_back(f); },
      [&] {
        ++done;
        doneAtFrame = engine::Time::frameCount;
      });
  for (int i = 0; i < 6; ++i) world.Step(0.25f);
  // The frame that makes the timer already counts: frames 1 to 4 report 1 - 0.25 = 0.75, then 0.5,
  // 0.25 and 0. Quarters are exact in a float, so the values can be compared directly.
  EXPECT_EQ(seen, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(doneAtFrame, 5);  // frame 1 made it; 0 was reported on frame 4
}

TEST(MonoTimerTest, LoopFiresOnTheFourthAndEighthFrameAtPointThreeSecondFrames) {
  engine::World world;
  std::vector<int> fired;
  world.Step(0.3f);  // frame 1 creates the timer
  MonoTimer* t = MonoTimer::Loop(
      1.0f, [&] { fired.push_back(engine::Time::frameCount); }, nullptr);
  for (int i = 0; i < 8; ++i) world.Step(0.3f);
  // Frames 1 to 4 add up to 0.3, 0.6, 0.9 and 1.2, which passes 1.0. The count then restarts from
  // zero; carrying the extra 0.2 over would fire on frame 7 instead (0.2 + 3 * 0.3 = 1.1).
  EXPECT_EQ(fired, (std::vector<int>{4, 8}));
  EXPECT_TRUE(t->isGlobalScope);
}

TEST(MonoTimerTest, AScopedTimerEndsWithoutCompletionWhenItsScopeIsDeactivated) {
  engine::World world;
  engine::GameObject* scope = engine::GameObject::Create("scope");
  int ticks = 0, done = 0;
  MonoTimer::Loop(
      0.1f, [&] { ++ticks; }, [&] { ++done; }, scope);
  world.StepFrames(10, 0.05f);
  int before = ticks;
  // This ends the timer for good and does not pause it: reactivating the scope brings no more
  // ticks, and the completion callback is not run.
  scope->SetActive(false);
  world.StepFrames(10, 0.05f);
  scope->SetActive(true);
  world.StepFrames(10, 0.05f);
  EXPECT_GT(before, 0);
  EXPECT_EQ(ticks, before);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(scope->GetComponent<MonoTimer>(), nullptr);
}

TEST(MonoTimerTest, AGlobalTimerLeavesNoObjectBehindAndAFailingUpdateCompletesIt) {
  engine::World world;
  size_t before = world.objectCount();
  int done = 0;
  MonoTimer::Start(0.1f, nullptr, [&] { ++done; });
  world.StepFrames(20, 1 / 60.f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(world.objectCount(), before);
  // The exception is what ends this loop. It does not escape StepFrames, and the completion
  // callback still runs, raising the shared count from 1 to 2.
  MonoTimer::FrameLoop([] { throw std::runtime_error("boom"); }, [&] { ++done; });
  world.StepFrames(3, 1 / 60.f);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(world.objectCount(), before);
}

TEST(TableDataTest, RowsKeepFileOrderAreFoundByIdAndUnreadTablesStayText) {
  engine::World world;
  FixtureRoots roots;
  engine::LogCapture log;
  TableDataMgr* t = TableDataMgr::Instance();
  t->Init();
  std::vector<int> ids;
  for (const LevelTable* r : t->GetValues<LevelTable>()) ids.push_back(r->ID);
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));
  ASSERT_NE(t->GetValue<LevelTable>(1), nullptr);
  EXPECT_EQ(t->GetValue<LevelTable>(1)->SkyColor, "112233");
  EXPECT_EQ(t->GetValue<LevelTable>(4), nullptr);
  const LevelTable* three = t->GetValue<LevelTable>(3);
  // Slot numbers are not closed up: group 7 stays empty while group 8 keeps its own content.
  EXPECT_TRUE(three->Group(7).empty());
  EXPECT_EQ(three->Group(8), (std::vector<std::string>{"z"}));
  EXPECT_EQ(t->GetValue<ParamTable>(2)->Value, "3");
  EXPECT_EQ(t->GetContent("Unread"), "this is never parsed\n");
  EXPECT_TRUE(log.Contains("解析end  "));
  t->Init();  // a second start-up keeps what is loaded
  EXPECT_EQ(t->GetValues<LevelTable>().size(), 3u);
}

TEST(TableDataTest, AFieldOfTheWrongTypeKeepsItsDefaultAndTheRestOfTheTableLoads) {
  engine::LogCapture log;
  TableDataReader<LevelTable> reader("LevelTable");
  ASSERT_TRUE(reader.DeserializeObject(R"({"tables": [
    {"ID": 1, "RoadRes": "road_a", "SkyColor": 112233, "Group1": ["a"]},
    {"ID": 2, "RoadRes": "road_b", "Group2": "b", "Group3": ["c"]},
    7,
    {"ID": 3, "RoadRes": "road_c"}
  ]})"));
  // Four entries give three rows, as the bare 7 is dropped. The messages below count entries from
  // 0 by their place in the array.
  ASSERT_EQ(reader.GetValues().size(), 3u);
  const LevelTable* one = reader.GetValue(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->RoadRes, "road_a");
  // No conversion is tried: the number does not become text, nor does the lone string "b" below
  // become a list.
  EXPECT_EQ(one->SkyColor, "");
  EXPECT_EQ(one->Group1, (std::vector<std::string>{"a"}));
  const LevelTable* two = reader.GetValue(2);
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->Group2.empty());
  EXPECT_EQ(two->Group3, (std::vector<std::string>{"c"}));
  EXPECT_EQ(reader.GetValue(3)->RoadRes, "road_c");
  EXPECT_TRUE(log.Contains("table LevelTable row 0 (ID 1): field SkyColor has the wrong type; it keeps its default",
                           engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("table LevelTable row 1 (ID 2): field Group2 has the wrong type; it keeps its default",
                           engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("table LevelTable row 2 is not an object; it is skipped", engine::LogLevel::Error));
  // Text that is no table at all still has no rows.
  EXPECT_FALSE(reader.DeserializeObject("{not json"));
}

TEST(SavedDataTest, DefaultsWriteExactlyTheStoredLayout) {
  EXPECT_EQ(engine::JsonMap::Write(GameData{}),
            R"({"OpenSound":true,"OpenShake":true,"AddSpeed":0,"AddReward":0,"money":0,"level":1,"skins":[1],"skin":1})");
}

TEST(SavedDataTest, LoadSaveClearAndUnreadableText) {
  TempDir dir;
  engine::StoredSettings::Open(dir.path());
  {
    engine::World world;
    User* u = User::Instance();
    EXPECT_EQ(u->Data().level, 1);
    EXPECT_FALSE(engine::StoredSettings::HasKey(User::Key()));  // nothing written before a save

    engine::StoredSettings::SetString(User::Key(), R"({"money":7,"level":4,"OpenSound":false})");
    u->load();
    EXPECT_EQ(u->Data().money, 7);
    EXPECT_EQ(u->Data().AddReward, 0);
    EXPECT_FALSE(u->Data().OpenSound);

    u->Clear();
    u->save();  // Clear without load writes the old in-memory values back
    EXPECT_EQ(engine::JsonMap::Read<GameData>(engine::StoredSettings::GetString(User::Key()))->money, 7);

    engine::LogCapture log;
    engine::StoredSettings::SetString(User::Key(), "{not json");
    u->load();
    // Unreadable text resets the record to its defaults and does not leave the earlier 7 in
    // memory; the text moves to the backup key.
    EXPECT_EQ(u->Data().money, 0);
    EXPECT_EQ(engine::StoredSettings::GetString(User::BackupKey()), "{not json");
    EXPECT_FALSE(log.lines().empty());
  }
  engine::StoredSettings::Close();
}

TEST(GameMainTest, LevelIdCyclesOverTheConfiguredLevels) {
  struct Row {
    int saved, max, expected;
  };
  // The rows with levels fit (saved - 1) % max + 1: 31 of 30 gives 30 % 30 + 1 = 1, and 60 gives
  // 59 % 30 + 1 = 30, where a plain remainder would give 0. With max 0 that formula would divide
  // by zero, so the expected 1 needs its own case.
  for (Row r : {Row{30, 30, 30}, Row{31, 30, 1}, Row{60, 30, 30}, Row{1, 30, 1}, Row{5, 1, 1}, Row{7, 0, 1}})
    EXPECT_EQ(GameMain::LevelIdFor(r.saved, r.max), r.expected) << r.saved << " of " << r.max;
}

}  // namespace
