// The recipe for a new level part kind, followed once: PartBeacon (its class and record), its
// template under tests/fixtures/newkind, and the table line below. Nothing else is edited; the
// level file, the level manager, editing files, the exporter and content-check take it up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/PartKinds.h"
#include "src/game/tools/ContentCheck.h"
#include "src/game/tools/EditingScene.h"
#include "src/game/tools/ExportLevelGroupMono.h"
#include "tests/common/BootedGame.h"
#include "tests/parts/newkind/PartBeacon.h"

namespace {

using testing_support::ProjectRoot;

// These files are read from the source tree, so the tests depend on the checkout and not on
// anything installed.
std::filesystem::path Fixture() { return ProjectRoot() / "tests/fixtures/newkind"; }

// A failed read is recorded by EXPECT_TRUE and the function goes on, because ASSERT_TRUE cannot be
// used in a function that returns a value. The caller's own check of the parsed list then ends the
// test.
std::string LevelFile() {
  std::string text;
  EXPECT_TRUE(engine::Resources::ReadFile(Fixture() / "LevelConfig/LevelGroup.txt", text));
  return text;
}

// gtest builds a new fixture object for each TEST_F, so the kind enters the table as a test starts
// and leaves it before the next. The tests pass this same object to Parts() and compare its
// address with what PartKinds::Of returns.
class NewPartKind : public testing::Test {
 protected:
  // The recipe's table line; the kind is in the table while the test runs.
  const PartKind<PartBeacon, PartBeaconConfig> beacon{
      {.name = "Beacon", .list = "PartBeaconLst", .buildOrder = 20, .children = {"light"}}};
};

TEST_F(NewPartKind, TheLevelFileReadsAndWritesItsListAfterTheGamesOwn) {
  std::string error;
  auto list = LevelGroupConfigList::Parse(LevelFile(), "LevelGroup.txt", &error);
  ASSERT_TRUE(list) << error;
  const LevelGroupConfig* g = list->GetConfig("beacons");
  ASSERT_TRUE(g);
  // The kind object carries the record type, so Parts returns PartBeaconConfig records without a
  // cast.
  const std::vector<PartBeaconConfig>& beacons = g->Parts(beacon);
  ASSERT_EQ(beacons.size(), 2u);
  EXPECT_EQ(beacons[0].Strength, 5);
  EXPECT_FLOAT_EQ(beacons[0].Speed, 0.25f);
  EXPECT_EQ(beacons[0].layerEnum, LayerEnum::Plane);
  EXPECT_EQ(static_cast<engine::Vector3>(beacons[1].Pos), engine::Vector3(-1.3f, 0, 12));
  EXPECT_EQ(beacons[1].Strength, 2);  // the record's default
  EXPECT_EQ(g->Parts(PartKinds::Gold).at(0).Site, 2);

  std::string text = list->ToJson();
  // Only the second position needs a guard against npos. npos is the largest size_t, so a missing
  // beacon list would pass the greater-than below, while a missing video list would fail it.
  size_t video = text.find("\"PartVideoLst\""), own = text.find("\"PartBeaconLst\"");
  ASSERT_NE(own, std::string::npos);
  EXPECT_GT(own, video) << "a kind added later comes after the game's lists";
  // Writing, reading and writing again must give the same text, so a field lost or altered on
  // either side shows up.
  auto back = LevelGroupConfigList::Parse(text, "again", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->ToJson(), text);
}

// A plain TEST, since the fixture would keep its own Beacon in the table. The inner block ends the
// kind's life before the second half runs.
TEST(NewPartKindGone, OutsideItsLifeTheKindIsNotInTheTable) {
  {
    const PartKind<PartBeacon, PartBeaconConfig> beacon{{.name = "Beacon", .list = "PartBeaconLst", .buildOrder = 20}};
    EXPECT_EQ(PartKinds::Find("Beacon"), &beacon);
    EXPECT_EQ(PartKinds::All().back(), &beacon);
  }
  EXPECT_EQ(PartKinds::Find("Beacon"), nullptr);
  // The file still holds a PartBeaconLst here. With no kind to claim it, parsing succeeds and the
  // list is left out of what is written.
  auto list = LevelGroupConfigList::Parse(LevelFile(), "LevelGroup.txt", nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ToJson().find("PartBeaconLst"), std::string::npos);
}

TEST_F(NewPartKind, TheLevelManagerBuildsItWithItsRecordAfterTheKindsBefore) {
  GameConfig config = testing_support::BootedGame::RunnerOnly();
  config.resources.push_back(Fixture());
  testing_support::BootedGame g(config);
  ASSERT_TRUE(g.ok);
  g.Seconds(1.5f);  // start-up waits, then the first level loads
  GameLevelMgr* mgr = GameLevelMgr::Instance();
  // The one group name shows that the level file came from the fixture folder added to the
  // resources.
  ASSERT_EQ(mgr->groupNames(), std::vector<std::string>{"beacons"});

  std::vector<PartBeacon*> built;
  // goldAt moves on to the last gold and firstBeaconAt stays at the first beacon, so the one
  // comparison below covers every pair of the two kinds.
  int goldAt = -1, firstBeaconAt = -1;
  for (size_t i = 0; i < mgr->allPart().size(); ++i) {
    PartBase* part = mgr->allPart()[i].get();
    ASSERT_TRUE(part);
    if (PartKinds::Of(*part) == &PartKinds::Gold) goldAt = static_cast<int>(i);
    if (PartKinds::Of(*part) != &beacon) continue;
    if (firstBeaconAt < 0) firstBeaconAt = static_cast<int>(i);
    // The kind check above is what makes this static_cast valid.
    built.push_back(static_cast<PartBeacon*>(part));
  }
  ASSERT_EQ(built.size(), 2u);
  EXPECT_LT(goldAt, firstBeaconAt) << "gold is built before a kind of a later build order";
  EXPECT_EQ(built[0]->Strength, 5);
  EXPECT_FLOAT_EQ(built[0]->Speed, 0.25f);
  EXPECT_EQ(built[0]->layerEnum, LayerEnum::Plane);
  EXPECT_EQ(built[1]->Strength, 2);
  EXPECT_EQ(built[0]->transform().localPosition(), engine::Vector3(1.3f, 0, 6));
  // light() is filled in by Init, so it needs both the first update and a template with a "light"
  // child.
  EXPECT_TRUE(built[0]->initialized() && built[0]->light()) << "set up by the first update";
  // What the bot steers by comes from the part itself.
  PartWorth worth = built[0]->Worth();
  EXPECT_EQ(worth.life, 5);
  EXPECT_FLOAT_EQ(worth.speed, 0.25f);
}

TEST_F(NewPartKind, EditingFilesSetItsOwnFieldsAndTheExporterWritesThem) {
  std::string error;
  // The two parts complement each other: the first leaves out only the layer, the second gives
  // only the layer, so each default is seen on the part that omits the key.
  auto c = EditingScene::ParseContainer(R"({"groups": [{"name": "b", "Length": 10, "parts": [
      {"kind": "Beacon", "ResName": "beacon", "pos": [1.3, 0, 3], "Strength": 4, "Speed": -0.5},
      {"kind": "Beacon", "ResName": "beacon", "layer": "Plane"}]}]})",
                                        "edit/b.json", &error);
  ASSERT_TRUE(c) << error;
  EditingScene scene;
  scene.containers.push_back(*c);
  LevelGroupConfigList list = ExportLevelGroupMono(scene, "unused").Build();
  ASSERT_EQ(list.lst.size(), 1u);
  const std::vector<PartBeaconConfig>& beacons = list.lst[0].Parts(beacon);
  ASSERT_EQ(beacons.size(), 2u);
  EXPECT_EQ(beacons[0].Strength, 4);
  EXPECT_FLOAT_EQ(beacons[0].Speed, -0.5f);
  EXPECT_EQ(static_cast<engine::Vector3>(beacons[0].Pos), engine::Vector3(1.3f, 0, 3));
  EXPECT_EQ(beacons[0].layerEnum, LayerEnum::Obstacle);  // a part's own default layer
  EXPECT_EQ(beacons[1].Strength, 2);
  EXPECT_EQ(beacons[1].layerEnum, LayerEnum::Plane);

  struct Case {
    const char* part;
    const char* expected;
  };
  // Each part has one wrong key, and the message must give its path from the root of the file. A
  // fraction such as 1.5 in a whole-number field is refused, not cut to 1.
  const Case cases[] = {
      {R"({"kind": "Beacon", "ResName": "b", "Glow": 1})", "/groups/0/parts/0/Glow: unknown key for a Beacon part"},
      {R"({"kind": "Beacon", "ResName": "b", "Strength": 1.5})", "/groups/0/parts/0/Strength: expected a whole number"},
      {R"({"kind": "Beacon", "ResName": "b", "Speed": "fast"})", "/groups/0/parts/0/Speed: expected a number"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.part);
    std::string text = std::string(R"({"groups": [{"name": "g", "parts": [)") + k.part + "]}]}";
    EXPECT_FALSE(EditingScene::ParseContainer(text, "edit/x.json", &error));
    EXPECT_NE(error.find(k.expected), std::string::npos) << error;
  }
}

TEST_F(NewPartKind, ContentCheckLooksForWhatThePartFindsInItsTemplate) {
  auto roots = engine::Resources::roots();
  engine::Resources::SetRoots({Fixture(), engine::Resources::DefaultRoot()});
  ContentCheck check(Fixture());
  check.CheckLevelFile();
  check.CheckPartTemplates();
  // The roots are shared by the whole process, so they are put back before the assertions: a
  // failing ASSERT returns at once and would leave the fixture's roots to later tests.
  engine::Resources::SetRoots(roots);
  std::vector<std::string> lines;
  for (const ContentProblem& p : check.problems()) lines.push_back(p.Line());
  // Exactly one line means that the complete beacon template passed and only beacon_dark was
  // reported, for the child named in the kind's table line.
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("beacon_dark"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("no child \"light\", which PartBeacon looks up"), std::string::npos) << lines[0];
}

}  // namespace
