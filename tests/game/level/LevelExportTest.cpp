/*
 * Follows level data from editing files to the exported group file. A folder of JSON is loaded
 * into an EditingScene, ExportLevelGroupMono turns the scene into a LevelGroupConfigList with
 * Build, and Export writes that list as JSON to the path given to the exporter. The fixed values
 * in the first two tests pin down the content; the later tests compare bytes with Build().ToJson()
 * plus a newline, so there the exporter is its own reference. The tests at the end run the built
 * command-line tools and look at exit codes and output files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "engine/core/Resources.h"
#include "src/game/tools/EditingScene.h"
#include "src/game/tools/ExportLevelGroupMono.h"
#include "tests/common/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProjectRoot;
using testing_support::TempDir;

// A failed load is recorded with EXPECT because ASSERT macros return without a value and do not
// compile in a function that returns one. The empty scene lets the caller go on to its own size
// checks instead of dereferencing an empty result.
EditingScene LoadFixtureScene() {
  std::string error;
  auto scene = EditingScene::LoadDir(ProjectRoot() / "tests/fixtures/level/editing", &error);
  EXPECT_TRUE(scene) << error;
  return scene ? *scene : EditingScene{};
}

TEST(LevelExportTest, ActiveGroupsOfNonEmptyContainersAreExportedInOrder) {
  ExportLevelGroupMono exporter(LoadFixtureScene(), "unused");
  LevelGroupConfigList list = exporter.Build();
  // "off" is inactive, the container b_nothing has no groups; the second "plain" stays.
  ASSERT_EQ(list.lst.size(), 3u);
  EXPECT_EQ(list.lst[0].GroupName, "plain");
  EXPECT_EQ(list.lst[1].GroupName, "empty");
  EXPECT_EQ(list.lst[2].GroupName, "plain");
  EXPECT_FLOAT_EQ(list.lst[0].Length, 24.5f);
  EXPECT_EQ(list.lst[1].Length, 0);  // no length given
  int parts = 0;
  // ForEachPart walks the parts of whatever kind, so one counter shows that the group holds none,
  // without asking for each kind's list.
  list.lst[1].ForEachPart([&](const PartConfigBase&, const PartKindInfo&) { ++parts; });
  EXPECT_EQ(parts, 0);
  // Two groups share this name and the lookup gives the first. Comparing addresses tells them
  // apart, where comparing names could not; the second is reached here by index only.
  EXPECT_EQ(list.GetConfig("plain"), &list.lst[0]);
}

TEST(LevelExportTest, PartsKeepTheirLocalTransformAndTheirOwnValues) {
  LevelGroupConfigList list = ExportLevelGroupMono(LoadFixtureScene(), "unused").Build();
  // The list is kept in a named variable because g refers into it. at() throws on an empty list,
  // which gtest reports as a failure of this test.
  const LevelGroupConfig& g = list.lst.at(0);
  // The inactive gold is left out; the others in hierarchy order.
  ASSERT_EQ(g.Parts(PartKinds::Gold).size(), 2u);
  EXPECT_EQ(g.Parts(PartKinds::Gold)[0].ResName, "gold");
  EXPECT_EQ(g.Parts(PartKinds::Gold)[0].Site, 2);
  // The stored position is converted to the engine's vector before comparing. Exact equality works
  // because 1, 0.5 and 2 have exact float values.
  EXPECT_EQ(static_cast<engine::Vector3>(g.Parts(PartKinds::Gold)[0].Pos), engine::Vector3(1, 0.5f, 2));
  EXPECT_EQ(g.Parts(PartKinds::Gold)[0].layerEnum, LayerEnum::Obstacle);  // a part's own default layer
  EXPECT_EQ(g.Parts(PartKinds::Gold)[1].ResName, "gold_big");
  EXPECT_EQ(g.Parts(PartKinds::Gold)[1].Site, 1);

  ASSERT_EQ(g.Parts(PartKinds::Door).size(), 1u);
  EXPECT_EQ(g.Parts(PartKinds::Door)[0].type, PartDoorType::Sand);
  EXPECT_EQ(g.Parts(PartKinds::Door)[0].Value, 4);
  EXPECT_EQ(g.Parts(PartKinds::Door)[0].layerEnum, LayerEnum::Plane);

  // Below the rotated "row": the position local to "row", not to the group; the ball under
  // an inactive object is left out.
  ASSERT_EQ(g.Parts(PartKinds::Ball).size(), 1u);
  const PartBallConfig& ball = g.Parts(PartKinds::Ball)[0];
  EXPECT_EQ(static_cast<engine::Vector3>(ball.Pos), engine::Vector3(0.5f, 0, 1));
  EXPECT_EQ(static_cast<engine::Vector3>(ball.Scale), engine::Vector3(2, 2, 2));
  EXPECT_EQ(ball.Type, BallEnum::Dasuan);
  EXPECT_EQ(ball.Value, -3);
  EXPECT_FLOAT_EQ(ball.Speed, 0.25f);
  ASSERT_EQ(g.Parts(PartKinds::TriggerBox).size(), 1u);
  EXPECT_EQ(static_cast<engine::Vector3>(g.Parts(PartKinds::TriggerBox)[0].TriggerPos), engine::Vector3(0, 0, -4));

  // This is the second "plain", which GetConfig("plain") would not return.
  const LevelGroupConfig& last = list.lst.at(2);
  ASSERT_EQ(last.Parts(PartKinds::NPC).size(), 1u);
  EXPECT_EQ(last.Parts(PartKinds::NPC)[0].Value, 3);
  ASSERT_EQ(last.Parts(PartKinds::Area).size(), 1u);
  EXPECT_EQ(last.Parts(PartKinds::Area)[0].Value, 2);
  EXPECT_FLOAT_EQ(last.Parts(PartKinds::Area)[0].Speed, 0.3f);
  EXPECT_EQ(last.Parts(PartKinds::Car).size(), 1u);
  EXPECT_EQ(last.Parts(PartKinds::RunPeople).size(), 1u);
  ASSERT_EQ(last.Parts(PartKinds::PreStart).size(), 1u);
  EXPECT_FALSE(last.Parts(PartKinds::PreStart)[0].IsStand);
  ASSERT_EQ(last.Parts(PartKinds::GeneralGoods).size(), 1u);
  EXPECT_EQ(last.Parts(PartKinds::GeneralGoods)[0].GeneralGoods, GeneralGoodsEnum::Money);
  EXPECT_EQ(last.Parts(PartKinds::GeneralGoods)[0].Value, 1);
}

TEST(LevelExportTest, BadEditingFilesNameTheFileAndTheSpot) {
  struct Case {
    const char* text;
    const char* expected;  // part of the message after the file name
  };
  // The cases move from the whole file to a group, a part and a nested child. The spot is written
  // as a path with indexes from zero: /groups/0/parts/0/children/0/layer is the layer of the first
  // child of the first part in the first group. An expected text may stop before the message does,
  // so a list of allowed values can grow at its end.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "an editing file is an object"},
      {R"({"groups": 3})", "/groups: a list of groups"},
      {R"({"groups": [{"parts": []}]})", "/groups/0/name: a group needs a name"},
      {R"({"groups": [{"name": "g", "Lenght": 3}]})", "/groups/0/Lenght: unknown key of a group"},
      {R"({"groups": [{"name": "g", "parts": [{"kind": "Coin", "ResName": "c"}]}]})", "unknown part kind 'Coin'"},
      {R"({"groups": [{"name": "g", "parts": [{"kind": "Gold"}]}]})", "/groups/0/parts/0/ResName: a part needs"},
      {R"({"groups": [{"name": "g", "parts": [{"kind": "Gold", "ResName": "c", "Speed": 1}]}]})",
       "/groups/0/parts/0/Speed: unknown key for a Gold part"},
      {R"({"groups": [{"name": "g", "parts": [{"ResName": "c"}]}]})", "unknown key for an object without \"kind\""},
      {R"({"groups": [{"name": "g", "parts": [{"kind": "Door", "ResName": "d", "type": "Window"}]}]})",
       "/groups/0/parts/0/type: expected one of None (0)"},
      {R"({"groups": [{"name": "g", "parts": [{"kind": "Ball", "ResName": "b", "Value": 1.5}]}]})",
       "/groups/0/parts/0/Value: expected a whole number"},
      {R"({"groups": [{"name": "g", "parts": [{"name": "o", "pos": [1, 2]}]}]})",
       "/groups/0/parts/0/pos: expected three"},
      {R"({"groups": [{"name": "g", "parts": [{"name": "o", "children": [{"kind": "Gold", "ResName": "g", "layer": "Sky"}]}]}]})",
       "/groups/0/parts/0/children/0/layer: expected one of Default (0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(EditingScene::ParseContainer(c.text, "edit/x.json", &error));
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test; a file name later in the message would not pass.
    EXPECT_EQ(error.rfind("edit/x.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(EditingScene::LoadDir(ProjectRoot() / "tests/fixtures/level/editing_bad", &error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_FALSE(EditingScene::LoadDir(ProjectRoot() / "tests/fixtures/level/no_such_folder", &error));
  EXPECT_NE(error.find("no_such_folder"), std::string::npos) << error;
}

TEST(LevelExportTest, ExportWritesTheFileAndAFailedWriteKeepsTheOldOne) {
  TempDir dir;
  // The test does not create LevelConfig, so Export has to make the missing parent folder itself.
  fs::path out = dir / "LevelConfig/LevelGroup.txt";
  ExportLevelGroupMono exporter(LoadFixtureScene(), out);
  std::string error;
  ASSERT_TRUE(exporter.Export(&error)) << error;
  std::string text;
  ASSERT_TRUE(engine::Resources::ReadFile(out, text));
  EXPECT_EQ(text, exporter.Build().ToJson() + "\n");
  // Reading the text back shows that the written form is also accepted by the parser, not just
  // equal to what ToJson gives.
  auto back = LevelGroupConfigList::Parse(text, out.string(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->lst.size(), 3u);

  // The target is a folder: the write fails and the folder is left as it was.
  fs::create_directories(dir / "blocked/inside");
  // The folder in the way holds another folder, so it cannot be replaced by a file or removed as
  // an empty one. The checks below also require that no temporary file stays beside it.
  ExportLevelGroupMono blocked(LoadFixtureScene(), dir / "blocked");
  EXPECT_FALSE(blocked.Export(&error));
  EXPECT_NE(error.find("blocked"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "blocked/inside"));
  EXPECT_FALSE(fs::exists(dir / "blocked.tmp"));
}

TEST(LevelExportTest, TheCommittedLevelFileIsWhatTheEditingScenesExport) {
  std::string error;
  auto scene = EditingScene::LoadDir(ProjectRoot() / "content/editing", &error);
  ASSERT_TRUE(scene) << error;
  ExportLevelGroupMono exporter(std::move(*scene), "unused");
  std::string committed;
  ASSERT_TRUE(engine::Resources::ReadFile(ProjectRoot() / "resources/LevelConfig/LevelGroup.txt", committed));
  // The comparison sits inside EXPECT_TRUE so that a mismatch prints the short hint; EXPECT_EQ
  // would print the texts of both files.
  EXPECT_TRUE(committed == exporter.Build().ToJson() + "\n")
      << "resources/LevelConfig/LevelGroup.txt is out of date: run level-export";
}

// The built tool, when the build folder is known (ctest sets it).
TEST(LevelExportTest, TheToolWritesTheSameBytesAsTheExporter) {
  const char* build = std::getenv("CHASERUN_BUILD_DIR");
  // The null test comes first because a path cannot be built from a null pointer.
  if (!build || !fs::exists(fs::path(build) / "level-export")) GTEST_SKIP() << "level-export is not built here";
  TempDir dir;
  fs::path out = dir / "out.txt";
  // The single quotes keep a folder name with spaces together as one shell argument. Only standard
  // output is dropped, so the tool's error messages still show in the test log.
  std::string cmd = (fs::path(build) / "level-export").string() + " --editing '" +
                    (ProjectRoot() / "tests/fixtures/level/editing").string() + "' --out '" + out.string() +
                    "' >/dev/null";
  // system() returns a wait status, not an exit code, but zero means a normal exit with code 0, so
  // it needs no unpacking here.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string text;
  ASSERT_TRUE(engine::Resources::ReadFile(out, text));
  EXPECT_EQ(text, ExportLevelGroupMono(LoadFixtureScene(), "unused").Build().ToJson() + "\n");
}

TEST(LevelExportTest, ToolsAnswerAWrongFlagWithUsageAndExitCodeTwo) {
  const char* build = std::getenv("CHASERUN_BUILD_DIR");
  if (!build) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  for (const char* tool : {"level-export", "level-test", "content-check"}) {
    SCOPED_TRACE(tool);
    fs::path bin = fs::path(build) / tool;
    // A tool that was not built is passed over and the remaining ones are still checked.
    if (!fs::exists(bin)) continue;
    std::string cmd = bin.string() + " --no-such-flag >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // The exit code has a meaning only after a normal exit. It must be unpacked from the status:
    // on Linux exit code 2 arrives as 512.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
  }
}

}  // namespace
