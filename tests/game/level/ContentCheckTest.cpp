/*
 * Runs the content checker over a fixture tree full of deliberate faults, over a temporary folder
 * and over the default content root, then looks for expected problems by file and by a piece of
 * their text. Each checker is run once before its problem list is read, and no test shares a
 * checker with another. The last test also parses the level table and level file itself, and works
 * out from the groups how much speed and length each level offers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Resources.h"
#include "src/game/PartKinds.h"
#include "src/game/tools/ContentCheck.h"
#include "tests/common/TestWorld.h"

namespace {

using testing_support::ProjectRoot;

// The run happens in the constructor, after the member `check` is built, so a test that declares
// one can query the finished list at once.
struct FixtureCheck {
  ContentCheck check{ProjectRoot() / "tests/fixtures/level/content"};
  FixtureCheck() { check.Run(); }
  // The file must match exactly while the text may occur anywhere in the message, and both must
  // hold for the same problem.
  bool Has(const std::string& file, const std::string& what) const {
    return std::any_of(check.problems().begin(), check.problems().end(),
                       [&](const ContentProblem& p) { return p.file == file && p.what.find(what) != std::string::npos; });
  }
  // A missing template is filed under its bare path, such as LevelPrefab/ball_absent, while a
  // fault inside a file carries the extension, as in gold_nochild.prefab.json. Asking for a bare
  // path therefore covers only the first sort.
  bool AnyAbout(const std::string& file) const {
    return std::any_of(check.problems().begin(), check.problems().end(),
                       [&](const ContentProblem& p) { return p.file == file; });
  }
  std::string All() const {
    std::string s;
    for (const ContentProblem& p : check.problems()) s += p.Line() + "\n";
    return s;
  }
};

// One run has to yield all of these, so a fault in one table or template must not end the check of
// the others.
TEST(ContentCheckTest, EachKindOfProblemIsReportedWithItsFile) {
  FixtureCheck f;
  struct Case {
    const char* file;
    const char* what;
  };
  // Paths with an extension were found and have something wrong inside; paths without one could
  // not be found, and the brackets tell which group or level asked for them.
  const Case cases[] = {
      {"Cfg/MappingTable.json", "does not name the table ParamTable"},
      {"Cfg/LevelTable.json", "level 2: duplicate level id"},
      {"Cfg/LevelTable.json", "level 3 is missing below the highest id"},
      {"Cfg/LevelTable.json", "level 4: SkyColor \"#12345\" is not six hex digits"},
      {"Cfg/LevelTable.json", "level 1 Group2: group 'g_missing' is not in LevelConfig/LevelGroup"},
      {"Cfg/LevelTable.json", "level 1: its groups can reach z 240, past the end point of road_ok at z 50"},
      {"LevelConfig/LevelGroup.txt", "group 'g_ok' appears more than once"},
      {"LevelConfig/LevelGroup.txt", "gold gold_ok has Site 7, which shows no variant"},
      {"LevelPrefab/ball_absent", "no such template (group 'g_ok')"},
      {"LevelPrefab/decor_absent", "no such template (DecorateRes of level 1)"},
      {"LevelPrefab/prestart", "no such template"},
      {"LevelPrefab/gold_nochild.prefab.json", "no child \"common\", which PartGold looks up"},
      {"LevelPrefab/gold_ok.prefab.json", "the root has no PartGold component"},
      {"LevelPrefab/area_nobox.prefab.json", "the root has no BoxCollider, which PartArea needs"},
      {"LevelPrefab/animal_stand.prefab.json", "unknown component type 'NoSuchComponent'"},
      {"Player/animal_2", "no such template (group 'g_ok': the skin of NPC animal_stand)"},
      {"LevelPrefab/road_short.prefab.json",
       "no waypoint past the end: the last is at z 52, the end stretch stops the run at z 55"},
      {"LevelPrefab/road_none.prefab.json", "no waypoints"},
      {"Sound/get2", "no such sound"},
      {"UI/MainUI", "no such template"},
      {"Effect/effect_bomb", "no such template"},
      {"Player/girl_buwawa", "no such template"},
  };
  // A failure prints the whole list, so a message whose wording changed can be spotted beside the
  // expected one.
  for (const Case& c : cases) EXPECT_TRUE(f.Has(c.file, c.what)) << c.file << ": " << c.what << "\nfound:\n" << f.All();
}

// The skin table against the monster it paints and the shop's cards; a path that names a
// renderer, and a card per skin, are not reported.
TEST(ContentCheckTest, SkinsThatPaintNothingOrHaveNoCardAreReported) {
  FixtureCheck f;
  // Two rows carry the id 3, one named RUST and one without a name. Both are checked in full, so a
  // duplicate is reported without hiding the faults of either row.
  const std::pair<const char*, const char*> cases[] = {
      {"Cfg/SkinTable.json", "skin 3 appears twice"},
      {"Cfg/SkinTable.json", "has no skin 1, the one owned from the start"},
      {"Cfg/SkinTable.json", "skin 2 (MOSS): Nowhere is no renderer below Player/player_1's Model"},
      {"Cfg/SkinTable.json", "skin 2 (MOSS): ArmL is no renderer below Player/player_1's Model"},
      {"Cfg/SkinTable.json", "skin 3 (RUST) has a price below 0"},
      {"Cfg/SkinTable.json", "skin 3 (RUST): Body: not a colour: #12"},
      {"Cfg/SkinTable.json", "skin 3 () has no name"},
      {"UI/ShopUI.prefab.json", "card Lost shows skin 9, which Cfg/SkinTable.json does not have"},
      {"UI/ShopUI.prefab.json", "skin 2 has 2 cards, not one"},
      {"UI/ShopUI.prefab.json", "skin 3 has 0 cards, not one"},
  };
  for (auto [file, what] : cases) EXPECT_TRUE(f.Has(file, what)) << file << ": " << what << "\nfound:\n" << f.All();
  // Body does appear in a complaint about its colour, so only the renderer wording is ruled out
  // here, not every mention of it.
  EXPECT_FALSE(f.Has("Cfg/SkinTable.json", "Body is no renderer")) << f.All();
  EXPECT_FALSE(f.Has("UI/ShopUI.prefab.json", "card Moss")) << f.All();
}

TEST(ContentCheckTest, SoundTemplatesAndRoadsThatAreFineAreNotReported) {
  FixtureCheck f;
  // These are the good halves of pairs in the fault list: get2 and animal_2 are reported as
  // absent, get1 and animal_1 must not be.
  EXPECT_FALSE(f.AnyAbout("Sound/get1")) << f.All();
  EXPECT_FALSE(f.AnyAbout("Player/animal_1")) << f.All();
  // Waypoints of two Ghost_road children, one moved by its parent, reach past the end.
  EXPECT_FALSE(f.Has("LevelPrefab/road_ok.prefab.json", "waypoint")) << f.All();
  // This file is reported for its root lacking PartGold, so the test can exclude only the child
  // message, not every problem about the file.
  EXPECT_FALSE(f.Has("LevelPrefab/gold_ok.prefab.json", "no child")) << f.All();
  EXPECT_FALSE(f.Has("LevelPrefab/end_1.prefab.json", "no child")) << f.All();
  // The road list is not built by the game, so its names are not checked.
  EXPECT_FALSE(f.AnyAbout("LevelPrefab/road_piece_absent")) << f.All();
  // A missing template is reported once however many parts name it.
  int prestart = 0;
  // The comparison adds 1 for each problem filed under exactly this path and 0 for the others.
  for (const ContentProblem& p : f.check.problems()) prestart += p.file == "LevelPrefab/prestart";
  EXPECT_EQ(prestart, 1);
}

// The same folder is checked twice, first with nothing in it and then with two files of the wrong
// shape, which must give different messages.
TEST(ContentCheckTest, MissingOrBrokenTablesAndLevelFileAreReported) {
  testing_support::TempDir dir;
  ContentCheck empty(dir.path());
  empty.Run();
  auto has = [](const ContentCheck& c, const std::string& file, const std::string& what) {
    for (const ContentProblem& p : c.problems())
      if (p.file == file && p.what.find(what) != std::string::npos) return true;
    return false;
  };
  // A table that is absent is filed without an extension; one that is present but unusable is
  // filed with it, as the second half expects.
  EXPECT_TRUE(has(empty, "Cfg/MappingTable", "missing"));
  EXPECT_TRUE(has(empty, "Cfg/LevelTable", "missing"));
  EXPECT_TRUE(has(empty, "LevelConfig/LevelGroup", "missing"));

  // Both texts are valid JSON. They fail because ID holds a string and GroupName a number, so this
  // exercises the type checks and not the syntax errors.
  dir.Write("Cfg/LevelTable.json", R"({"tables": [{"ID": "one"}]})");
  dir.Write("LevelConfig/LevelGroup.txt", R"({"lst": [{"GroupName": 3}]})");
  ContentCheck broken(dir.path());
  broken.Run();
  EXPECT_TRUE(has(broken, "Cfg/LevelTable.json", "not a level table"));
  EXPECT_TRUE(has(broken, "LevelConfig/LevelGroup.txt", "not a level file"));
}

TEST(ContentCheckTest, RunLeavesTheResourceRootsAsTheyWere) {
  // The roots are shared by the whole process, so one left behind by a run would change what later
  // tests load. `auto` without a reference takes a copy, which the run cannot alter.
  auto before = engine::Resources::roots();
  FixtureCheck f;
  EXPECT_EQ(engine::Resources::roots(), before);
}

}  // namespace

namespace {

// The game's own level table and level file, apart from the templates other content provides.
TEST(ShippedLevelsTest, TableAndLevelFileAgreeAndEveryLevelOpensWithSpeedPickups) {
  ContentCheck check(engine::Resources::DefaultRoot());
  check.Run();
  for (const ContentProblem& p : check.problems()) {
    EXPECT_NE(p.file, "Cfg/LevelTable.json") << p.Line();
    EXPECT_NE(p.file, "LevelConfig/LevelGroup.txt") << p.Line();
  }

  std::string table, groups;
  // A missing table would be filed without its extension and slip past the loop above, so a failed
  // read has to stop the test here.
  ASSERT_TRUE(engine::Resources::ReadFile(engine::Resources::DefaultRoot() / "Cfg/LevelTable.json", table));
  ASSERT_TRUE(engine::Resources::ReadFile(engine::Resources::DefaultRoot() / "LevelConfig/LevelGroup.txt", groups));
  auto rows = engine::JsonMap::Read<TableList<LevelTable>>(table);
  auto file = LevelGroupConfigList::Parse(groups, "LevelGroup.txt", nullptr);
  // Both results are dereferenced below, so a failed parse must end the test.
  ASSERT_TRUE(rows && file);
  ASSERT_EQ(rows->tables.size(), 30u);
  EXPECT_GE(file->lst.size(), 40u);
  for (size_t i = 0; i < rows->tables.size(); ++i) {
    const LevelTable& row = rows->tables[i];
    SCOPED_TRACE(row.ID);
    // Ids must run from 1 without gaps in table order: the row at index 0 is level 1, the one at
    // index 29 level 30.
    EXPECT_EQ(row.ID, static_cast<int>(i) + 1);
    // Every pick of the first slot offers at least 1.5 speed to a run that takes it.
    ASSERT_FALSE(row.Group1.empty());
    for (const std::string& name : row.Group1) {
      const LevelGroupConfig* g = file->GetConfig(name);
      ASSERT_TRUE(g) << name;
      // An area counts three times its speed, a ball once and an NPC a flat 0.8; negative speeds
      // add nothing instead of subtracting. One area of speed 0.5 just reaches 1.5, two NPCs give
      // 1.6, and a single NPC with 0.8 is too little.
      float speed = 0;
      for (const PartAreaConfig& a : g->Parts(PartKinds::Area)) speed += a.Speed > 0 ? 3 * a.Speed : 0;
      for (const PartBallConfig& b : g->Parts(PartKinds::Ball)) speed += b.Speed > 0 ? b.Speed : 0;
      speed += 0.8f * static_cast<float>(g->Parts(PartKinds::NPC).size());
      EXPECT_GE(speed, 1.5f) << name;
    }
    float length = 0;
    // A slot lists alternative groups, so the longest one counts and the sum is the longest the
    // level can get. Picks of 30 and 40 in one slot and 30 in the next make 70; an empty slot adds
    // 0.
    for (int s = 1; s <= 20; ++s) {
      float slot = 0;
      for (const std::string& name : row.Group(s))
        if (const LevelGroupConfig* g = file->GetConfig(name)) slot = std::max(slot, g->Length);
      length += slot;
    }
    EXPECT_GE(length, 100.0f);
    EXPECT_LE(length, 400.0f);
  }
}

}  // namespace
