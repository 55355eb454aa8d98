#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "src/core/User.h"
#include "src/game/tools/TestLevelMono.h"
#include "tests/common/TestWorld.h"

namespace {

using testing_support::TempDir;

struct Store {
  TempDir dir;
  Store() { engine::StoredSettings::Open(dir.path()); }
  ~Store() { engine::StoredSettings::Close(); }
  static GameData Saved() { return engine::JsonMap::Read<GameData>(engine::StoredSettings::GetString(User::Key())).value(); }
};

TEST(TestLevelMonoTest, StartsFromTheSavedLevelAndMoney) {
  Store store;
  engine::StoredSettings::SetString(User::Key(), R"({"level": 12, "money": 340})");
  engine::World world;
  auto* t = engine::GameObject::Create("tester")->AddComponent<TestLevelMono>();
  EXPECT_EQ(t->levelID, 12);
  EXPECT_EQ(t->money, 340);
}

TEST(TestLevelMonoTest, LoadLevelSavesLevelAndMoneyAndKeepsTheRest) {
  struct Case {
    int levelID, money;
    int savedLevel, savedMoney;
  };
  for (Case c : {Case{7, 500, 7, 500}, Case{30, 0, 30, 0}, Case{0, 900, 3, 40}, Case{-2, 900, 3, 40}}) {
    SCOPED_TRACE(c.levelID);
    Store store;
    engine::StoredSettings::SetString(User::Key(), R"({"level": 3, "money": 40, "AddSpeed": 5})");
    engine::World world;
    auto* t = engine::GameObject::Create("tester")->AddComponent<TestLevelMono>();
    t->levelID = c.levelID;
    t->money = c.money;
    t->LoadLevel();
    GameData d = Store::Saved();
    EXPECT_EQ(d.level, c.savedLevel);
    EXPECT_EQ(d.money, c.savedMoney);
    EXPECT_EQ(d.AddSpeed, 5);
  }
}

TEST(TestLevelMonoTest, RemoveGameDataDeletesEveryStoredKey) {
  Store store;
  engine::StoredSettings::SetString(User::Key(), R"({"level": 3})");
  engine::StoredSettings::SetInt("other", 4);
  engine::World world;
  engine::GameObject::Create("tester")->AddComponent<TestLevelMono>()->RemoveGameData();
  EXPECT_FALSE(engine::StoredSettings::HasKey(User::Key()));
  EXPECT_FALSE(engine::StoredSettings::HasKey("other"));
}

}  // namespace
