// Saved progress that a crash, a disk error or a hand edit has damaged: the game starts, says
// so once, and keeps what was there.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "src/core/User.h"
#include "tests/common/StoredRows.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::StoredSettings;
using testing_support::TempDir;

// Counts error lines alone, so a test that expects 1 also fails when one damaged record is
// reported twice.
int ErrorLines(const engine::LogCapture& log) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Error;
  return n;
}

TEST(DamagedSave, RowsOfTheWrongKindAreUnreadableTextThatIsKept) {
  struct Row {
    const char* what;
    const char* kindAndValue;  // SQL for the kind and value columns
    const char* kept;          // the backup's text
  } rows[] = {
      {"a number under the int kind", "1, 25", "25"},
      {"a number under the text kind", "0, 25", "25"},
      {"a float", "2, 1.5", "1.500000"},
      {"NULL under the text kind", "0, NULL", ""},
      {"NULL under the int kind", "1, NULL", ""},
      {"an unknown kind", "9, '{\"money\":99999,\"level\":25}'", "{\"money\":99999,\"level\":25}"},
      {"a blob", "0, x'7b7d'", "{}"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TempDir dir;
    // The row goes in by plain SQL before the store opens the file, because these pairs of kind
    // and value are not what saving a text record produces.
    testing_support::WriteStoredRows(dir, "INSERT INTO settings VALUES('" + User::Key() + "', " + r.kindAndValue + ")");
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    {
      engine::LogCapture log;
      engine::World world;
      GameData& d = User::Instance()->Data();
      // Even the row of unknown kind, whose text is a well-formed record with level 25, is not
      // used: the player starts from the defaults.
      EXPECT_EQ(d.level, 1);
      EXPECT_EQ(d.money, 0);
      EXPECT_EQ(ErrorLines(log), 1);
      EXPECT_EQ(StoredSettings::GetString(User::BackupKey(), "<none>"), r.kept);
      User::Instance()->save();  // the next save writes over the damaged row, the copy stays
    }
    StoredSettings::Close();
    // Opened again so that the checks read what was stored. The save has replaced the bad row with
    // one of the text kind.
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    EXPECT_EQ(StoredSettings::GetString(User::BackupKey(), "<none>"), r.kept);
    EXPECT_EQ(StoredSettings::KindOf(User::Key()), engine::StoredKind::String);
    StoredSettings::Close();
  }
}

TEST(DamagedSave, ValuesOutsideTheirRangeAreRepairedLoggedAndSaved) {
  // Negative amounts go to 0, a level below 1 goes to 1, and an AddSpeed of 2147483647 is cut to
  // 50.
  struct Row {
    const char* stored;
    const char* repaired;
  } rows[] = {
      {R"({"money":-2147483466,"level":25})", R"("money":0,"level":25)"},
      {R"({"money":5,"level":-1})", R"("money":5,"level":1)"},
      {R"({"money":5,"level":0})", R"("money":5,"level":1)"},
      {R"({"AddSpeed":2147483647,"AddReward":-4,"level":3})", R"("AddSpeed":50,"AddReward":0,"money":0,"level":3)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    TempDir dir;
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    StoredSettings::SetString(User::Key(), r.stored);
    {
      engine::LogCapture log;
      engine::World world;
      // Fetching the instance is enough: it loads, repairs and stores the record without a call to
      // save. The last row needs two repairs and still gets one error line.
      User::Instance();
      EXPECT_EQ(ErrorLines(log), 1);
    }
    StoredSettings::Close();
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    EXPECT_NE(StoredSettings::GetString(User::Key()).find(r.repaired), std::string::npos)
        << StoredSettings::GetString(User::Key());
    StoredSettings::Close();
  }
}

// One damaged field costs only itself: the others load, one line names what was changed, the
// old text is kept when a field could not be read, and the repaired record is saved.
TEST(DamagedSave, ADamagedFieldOrAWornSkinNotUnlockedLosesNothingElse) {
  // A repair can lead to another: in the second row skins falls back to [1], so skin 3 is no
  // longer unlocked and becomes 1. The old text is kept only where a field had the wrong type; the
  // last two rows are repaired without a backup.
  struct Row {
    const char* stored;
    const char* repaired;  // part of the saved record after the load
    const char* logged;    // part of the one error line
    bool kept;             // the old text is kept under the backup key
  } rows[] = {
      {R"({"money":"lots","level":25,"skins":[1,3],"skin":3})", R"("money":0,"level":25,"skins":[1,3],"skin":3)",
       "money of the wrong type -> its default", true},
      {R"({"money":40,"level":7,"skins":"all","skin":3})", R"("money":40,"level":7,"skins":[1],"skin":1)",
       "skins of the wrong type -> its default, skin 3 (not unlocked) -> 1", true},
      {R"({"money":40,"level":7,"skins":[1,2],"skin":[2]})", R"("money":40,"level":7,"skins":[1,2],"skin":1)",
       "skin of the wrong type -> its default", true},
      {R"({"money":40,"skins":[1,2],"skin":4})", R"("money":40,"level":1,"skins":[1,2],"skin":1)",
       "skin 4 (not unlocked) -> 1", false},
      {R"({"money":40,"skins":[2],"skin":2})", R"("money":40,"level":1,"skins":[1,2],"skin":2)",
       "skins without 1 -> 1 added", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    TempDir dir;
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    StoredSettings::SetString(User::Key(), r.stored);
    {
      engine::LogCapture log;
      engine::World world;
      User::Instance();
      // Stops the test unless there is exactly one error line, so the loop below checks that very
      // line.
      ASSERT_EQ(ErrorLines(log), 1);
      for (const auto& l : log.lines())
        if (l.level == engine::LogLevel::Error) {
          EXPECT_NE(l.text.find(r.logged), std::string::npos) << l.text;
        }
    }
    StoredSettings::Close();
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    EXPECT_NE(StoredSettings::GetString(User::Key()).find(r.repaired), std::string::npos)
        << StoredSettings::GetString(User::Key());
    // The backup is the whole old record, not just the damaged field.
    EXPECT_EQ(StoredSettings::GetString(User::BackupKey(), "<none>"), r.kept ? r.stored : "<none>");
    StoredSettings::Close();
  }
}

TEST(DamagedSave, AUsableRecordIsNeitherLoggedNorRewritten) {
  TempDir dir;
  ASSERT_TRUE(StoredSettings::Open(dir.path()));
  // Money and level are the largest int, AddSpeed is at its cap of 50, and the other fields are
  // absent. The exact comparison at the end shows that loading does not write the missing defaults
  // back.
  const std::string stored = R"({"money":2147483647,"level":2147483647,"AddSpeed":50})";
  StoredSettings::SetString(User::Key(), stored);
  {
    engine::LogCapture log;
    engine::World world;
    EXPECT_EQ(User::Instance()->Data().money, 2147483647);
    EXPECT_EQ(ErrorLines(log), 0);
  }
  EXPECT_EQ(StoredSettings::GetString(User::Key()), stored);
  StoredSettings::Close();
}

}  // namespace
