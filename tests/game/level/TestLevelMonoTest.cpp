/*
 * Checks how TestLevelMono moves level and money between its fields and the saved user record, and
 * how it clears the storage. The shared state is engine::StoredSettings, opened on a temporary
 * folder for each test. The in-process tests open and fill the settings, create a World and only
 * then add the component, whose fields are already set when AddComponent returns. One test runs
 * the built level-test tool on such a folder instead.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "src/core/User.h"
#include "src/game/tools/TestLevelMono.h"
#include "tests/common/TestWorld.h"

namespace {

using testing_support::TempDir;

// Keeps the process-wide settings open for one test. The destructor body runs before dir is
// destroyed, so the settings are closed while their folder still exists.
struct Store {
  TempDir dir;
  Store() { engine::StoredSettings::Open(dir.path()); }
  ~Store() { engine::StoredSettings::Close(); }
  // value() throws when the stored text gives no GameData, which fails the test. Being static, it
  // also serves the tool test, which opens the settings by hand.
  static GameData Saved() {
    return engine::JsonMap::Read<GameData>(engine::StoredSettings::GetString(User::Key())).value();
  }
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
  // Level ids of 0 and below are refused as a whole: with {0, 900} the saved money stays 40 along
  // with level 3. Money of 0 is accepted when the level is valid.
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
    // LoadLevel does not touch this field, so finding it unchanged shows that the saved record was
    // updated, not replaced by a new one.
    EXPECT_EQ(d.AddSpeed, 5);
  }
}

// The built tool, when the build folder is known (ctest sets it).
TEST(TestLevelMonoTest, TheToolGivenALevelOfZeroOrLessSaysSoAndChangesNothing) {
  const char* build = std::getenv("CHASERUN_BUILD_DIR");
  if (!build || !std::filesystem::exists(std::filesystem::path(build) / "level-test"))
    GTEST_SKIP() << "level-test is not built here";
  for (const char* level : {"0", "-3"}) {
    SCOPED_TRACE(level);
    TempDir dir;
    engine::StoredSettings::Open(dir.path());
    engine::StoredSettings::SetString(User::Key(), R"({"level": 3, "money": 40})");
    // Closed before the tool starts and reopened after it ends, so the two processes do not hold
    // the folder at once and the check reads what the tool left on disk.
    engine::StoredSettings::Close();
    std::string cmd = (std::filesystem::path(build) / "level-test").string() + " --level " + level +
                      " --money 900 --data-dir '" + dir.path().string() + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int rc = pclose(p);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << out;
    // The command merges the error stream into standard output, so one extra line on either stream
    // fails this comparison.
    EXPECT_EQ(out, std::string("level-test: level id ") + level + " is 0 or less; nothing was changed\n");
    engine::StoredSettings::Open(dir.path());
    GameData d = Store::Saved();
    engine::StoredSettings::Close();
    EXPECT_EQ(d.level, 3);
    EXPECT_EQ(d.money, 40);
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
