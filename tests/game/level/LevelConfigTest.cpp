/*
 * Pins down how level files are written, read and refused. SmallLevel builds a list in memory,
 * which the tests write with ToJson, compare with a fixture text and parse back. Other tests hand
 * Parse short texts to fix the default of each missing key, and malformed ones to check that it
 * returns nothing and names the file in its error. The last two cover the lookup of a group by
 * name and the copying of a placed object's transform into a part record.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/Resources.h"
#include "src/game/LevelConfig.h"
#include "src/game/PartKinds.h"
#include "tests/common/TestWorld.h"

namespace {

using testing_support::JsonTestSuiteDir;
using testing_support::ProjectRoot;

// A failed read marks the test as failed but does not stop it, so the caller goes on with whatever
// text it got.
std::string ReadFixture(const std::string& rel) {
  std::string text;
  EXPECT_TRUE(engine::Resources::ReadFile(ProjectRoot() / "tests/fixtures/level" / rel, text)) << rel;
  return text;
}

// Drops line ends at the end of the text only, so a fixture file may close with a newline that
// ToJson does not write.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Most values here differ from the defaults, such as Site 2 where a missing key gives 1, so a
// field lost in writing or reading shows up as a difference.
LevelGroupConfigList SmallLevel() {
  LevelGroupConfigList list;
  // g refers to an element inside list.lst; adding another group while g is in use could leave it
  // dangling.
  LevelGroupConfig& g = list.lst.emplace_back();
  g.GroupName = "small";
  g.Length = 12.5f;
  PartGoldConfig& gold = g.Parts(PartKinds::Gold).emplace_back();
  gold.Pos = {1, 0.5f, 2};
  gold.ResName = "gold";
  gold.layerEnum = LayerEnum::Obstacle;
  gold.Site = 2;
  PartBallConfig& ball = g.Parts(PartKinds::Ball).emplace_back();
  ball.Pos = {0, 0.5f, 6};
  ball.ResName = "ball";
  // A turn of 90 degrees about y: a quaternion holds the half angle, and the sine and cosine of 45
  // degrees are both 0.7071068.
  ball.Rotation = engine::Quaternion{0, 0.7071068f, 0, 0.7071068f};
  ball.Scale = {2, 2, 2};
  ball.Type = BallEnum::Dasuan;
  ball.Value = -3;
  ball.Speed = 0.25f;
  PartDoorConfig& door = g.Parts(PartKinds::Door).emplace_back();
  door.Pos = {0, 0, 8};
  door.ResName = "door";
  door.layerEnum = LayerEnum::Plane;
  door.type = PartDoorType::Sand;
  door.Value = 4;
  return list;
}

TEST(LevelConfigTest, WrittenFileHasEveryListAndFieldInDeclarationOrder) {
  // Compares the whole text, so key order, number format and empty lists count too. Adding or
  // moving a field in a part record means updating the fixture.
  EXPECT_EQ(SmallLevel().ToJson(), Trimmed(ReadFixture("small_level.txt")));
}

TEST(LevelConfigTest, ReadingTheWrittenFileGivesBackTheSameRecords) {
  std::string error;
  auto back = LevelGroupConfigList::Parse(SmallLevel().ToJson(), "small", &error);
  // Stops the test here, since back is dereferenced in the next lines.
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->lst.size(), 1u);
  const LevelGroupConfig& g = back->lst[0];
  EXPECT_EQ(g.GroupName, "small");
  EXPECT_FLOAT_EQ(g.Length, 12.5f);
  // The size is asserted before the element is read, as indexing an empty list would be undefined.
  ASSERT_EQ(g.Parts(PartKinds::Gold).size(), 1u);
  EXPECT_EQ(static_cast<engine::Vector3>(g.Parts(PartKinds::Gold)[0].Pos), engine::Vector3(1, 0.5f, 2));
  EXPECT_EQ(g.Parts(PartKinds::Gold)[0].Site, 2);
  EXPECT_EQ(g.Parts(PartKinds::Gold)[0].layerEnum, LayerEnum::Obstacle);
  ASSERT_EQ(g.Parts(PartKinds::Ball).size(), 1u);
  EXPECT_EQ(g.Parts(PartKinds::Ball)[0].Type, BallEnum::Dasuan);
  EXPECT_EQ(g.Parts(PartKinds::Ball)[0].Value, -3);
  EXPECT_FLOAT_EQ(g.Parts(PartKinds::Ball)[0].Speed, 0.25f);
  EXPECT_FLOAT_EQ(g.Parts(PartKinds::Ball)[0].Rotation.y, 0.7071068f);
  EXPECT_EQ(static_cast<engine::Vector3>(g.Parts(PartKinds::Ball)[0].Scale), engine::Vector3(2, 2, 2));
  ASSERT_EQ(g.Parts(PartKinds::Door).size(), 1u);
  EXPECT_EQ(g.Parts(PartKinds::Door)[0].type, PartDoorType::Sand);
  EXPECT_EQ(g.Parts(PartKinds::Door)[0].layerEnum, LayerEnum::Plane);
  // Writing what was read changes nothing.
  EXPECT_EQ(back->ToJson(), SmallLevel().ToJson());
}

TEST(LevelConfigTest, MissingKeysKeepTheirDefaults) {
  struct Case {
    const char* name;
    const char* group;  // one group object
    std::function<void(const LevelGroupConfig&)> check;
  };
  const Case cases[] = {
      {"no lists at all", R"({"GroupName":"g"})",
       [](const LevelGroupConfig& g) {
         EXPECT_EQ(g.GroupName, "g");
         EXPECT_EQ(g.Length, 0);
         int parts = 0;
         // Goes over the parts of the group whatever their kind, so a count of 0 shows that
         // missing lists are read as empty ones.
         g.ForEachPart([&](const PartConfigBase&, const PartKindInfo&) { ++parts; });
         EXPECT_EQ(parts, 0);
       }},
      {"gold without Site shows variant 1", R"({"PartGoldLst":[{"ResName":"gold"}]})",
       [](const LevelGroupConfig& g) { EXPECT_EQ(g.Parts(PartKinds::Gold).at(0).Site, 1); }},
      {"door without Value or type", R"({"PartDoorLst":[{}]})",
       [](const LevelGroupConfig& g) {
         // A door without a Value counts 1, while balls and areas below default to 0; the defaults
         // belong to each kind and not to the shared base.
         EXPECT_EQ(g.Parts(PartKinds::Door).at(0).Value, 1);
         EXPECT_EQ(g.Parts(PartKinds::Door).at(0).type, PartDoorType::None);
       }},
      {"goods and NPC values default to 1", R"({"PartGeneralGoodsLst":[{}],"PartNPCLst":[{}]})",
       [](const LevelGroupConfig& g) {
         EXPECT_EQ(g.Parts(PartKinds::GeneralGoods).at(0).Value, 1);
         EXPECT_EQ(g.Parts(PartKinds::GeneralGoods).at(0).GeneralGoods, GeneralGoodsEnum::Other);
         EXPECT_EQ(g.Parts(PartKinds::NPC).at(0).Value, 1);
       }},
      {"base fields", R"({"PartCarLst":[{"Pos":{"x":2}}]})",
       [](const LevelGroupConfig& g) {
         const PartCarConfig& c = g.Parts(PartKinds::Car).at(0);
         // Pos is given in part: x is read as 2, and the missing y and z become 0.
         EXPECT_EQ(static_cast<engine::Vector3>(c.Pos), engine::Vector3(2, 0, 0));
         // A missing Scale means full size, not zero, so a record without one does not shrink its
         // part to nothing.
         EXPECT_EQ(static_cast<engine::Vector3>(c.Scale), engine::Vector3::one());
         EXPECT_EQ(static_cast<engine::Quaternion>(c.Rotation), engine::Quaternion::identity());
         EXPECT_EQ(c.layerEnum, LayerEnum::Default);
         EXPECT_EQ(c.ResName, "");
       }},
      {"ball, area and trigger box", R"({"PartBallLst":[{}],"PartAreaLst":[{}],"PartTriggerBoxLst":[{}]})",
       [](const LevelGroupConfig& g) {
         EXPECT_EQ(g.Parts(PartKinds::Ball).at(0).Value, 0);
         EXPECT_EQ(g.Parts(PartKinds::Ball).at(0).Speed, 0);
         EXPECT_EQ(g.Parts(PartKinds::Area).at(0).Value, 0);
         EXPECT_EQ(static_cast<engine::Vector3>(g.Parts(PartKinds::TriggerBox).at(0).TriggerPos),
                   engine::Vector3::zero());
       }},
      {"unknown keys are ignored", R"({"GroupName":"u","Colour":"red","PartGoldLst":[{"Shiny":true,"Site":3}]})",
       [](const LevelGroupConfig& g) { EXPECT_EQ(g.Parts(PartKinds::Gold).at(0).Site, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Wraps the group of the case in a list of its own, so the check gets exactly that group as
    // element 0.
    auto list = LevelGroupConfigList::Parse(std::string(R"({"lst":[)") + c.group + "]}", "case", &error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->lst.size(), 1u);
    c.check(list->lst[0]);
  }
}

TEST(LevelConfigTest, BadFilesAreRefusedWithTheFileNameAndLeaveNothingHalfRead) {
  // The cases go from text that is not JSON, through a wrong type at the top, to wrong types deep
  // inside a part. A missing key is fine but a wrong type is not: Site 1.5 is not rounded, and Pos
  // must be an object with named axes, not an array. Text after the closing brace is refused as
  // well.
  const char* cases[] = {
      "",
      "{",
      "[]",
      "\"lst\"",
      R"({"lst":5})",
      R"({"lst":[5]})",
      R"({"lst":[{"Length":"long"}]})",
      R"({"lst":[{"PartGoldLst":[{"Site":1.5}]}]})",
      R"({"lst":[{"PartGoldLst":[{"Pos":[1,2,3]}]}]})",
      R"({"lst":[{"PartBallLst":[{"Speed":"fast"}]}]})",
      R"({"lst":[{"GroupName":"a"}]} trailing)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(LevelGroupConfigList::Parse(text, "LevelConfig/LevelGroup.txt", &error));
    // The message must begin with the name passed to Parse, followed by a colon and a space.
    EXPECT_EQ(error.rfind("LevelConfig/LevelGroup.txt: ", 0), 0u) << error;
  }
}

TEST(LevelConfigTest, EveryMalformedFileOfTheJsonSuiteIsRefused) {
  int seen = 0;
  for (auto& e : std::filesystem::directory_iterator(JsonTestSuiteDir())) {
    std::string name = e.path().filename().string();
    // In the JSON test suite the prefix n_ marks files a parser must reject. The others are
    // skipped: valid JSON need not be a level file, so a refusal would prove nothing.
    if (name.rfind("n_", 0) != 0) continue;
    ++seen;
    std::string text, error;
    ASSERT_TRUE(engine::Resources::ReadFile(e.path(), text));
    EXPECT_FALSE(LevelGroupConfigList::Parse(text, name, &error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << name;
  }
  // Without this count the test would pass on a directory that holds no such files.
  EXPECT_GT(seen, 0) << "no n_ files found under " << JsonTestSuiteDir();
}

TEST(LevelConfigTest, GetConfigTakesTheFirstExactMatch) {
  auto list = LevelGroupConfigList::Parse(
      R"({"lst":[{"GroupName":"a","Length":1},{"GroupName":"a","Length":2},{"GroupName":"A","Length":3}]})", "x",
      nullptr);
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->GetConfig("a"));
  // Two groups are named "a", with lengths 1 and 2; the first in file order wins. The lookup is
  // case-sensitive, so "A" finds the third group, of length 3.
  EXPECT_EQ(list->GetConfig("a")->Length, 1);
  EXPECT_EQ(list->GetConfig("A")->Length, 3);
  // An unknown name gives a null pointer, so callers have to test the result before using it.
  EXPECT_EQ(list->GetConfig("b"), nullptr);
  EXPECT_EQ(list->GetConfig(""), nullptr);
}

TEST(LevelConfigTest, SetPartBaseDataTakesTheLocalTransformMinusTheOffset) {
  // Stands in for a scene object with just the members the call reads. SetPartBaseData accepts
  // this local type, so it does not depend on a particular object class.
  struct Placed {
    std::string ResName = "cone";
    LayerEnum layerEnum = LayerEnum::Skeleton;
    engine::Vector3 localPosition() const { return {1, 2, 3}; }
    engine::Quaternion localRotation() const { return engine::Quaternion::Euler(0, 90, 0); }
    engine::Vector3 localScale() const { return {2, 1, 1}; }
  };
  PartFixedObstacleConfig c;
  c.SetPartBaseData(Placed{}, engine::Vector3(0, 0, 1));
  // The offset is subtracted from the position alone: (1, 2, 3) minus (0, 0, 1) is (1, 2, 2).
  // Rotation and scale are taken over unchanged.
  EXPECT_EQ(static_cast<engine::Vector3>(c.Pos), engine::Vector3(1, 2, 2));
  EXPECT_EQ(static_cast<engine::Quaternion>(c.Rotation), engine::Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(static_cast<engine::Vector3>(c.Scale), engine::Vector3(2, 1, 1));
  EXPECT_EQ(c.ResName, "cone");
  EXPECT_EQ(c.layerEnum, LayerEnum::Skeleton);
}

}  // namespace
