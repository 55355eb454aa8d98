/*
 * Checks the static key-value store from plain use to damage: round trips, fallbacks, deletion, an
 * unusable folder, a writer killed in the middle, rows that break the format, and file
 * permissions. Tests open the store on a temporary folder, write, then close and reopen it so that
 * what they read back comes from disk. The store is one per process, so each test closes it before
 * the next opens its own. Damaged rows are put into the database directly, since the setters would
 * not write them.
 */
#include "engine/core/StoredSettings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "tests/common/StoredRows.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::StoredSettings;

struct StoredSettingsTest : ::testing::Test {
  testing_support::TempDir dir;
  // Opened in SetUp and not in a constructor, because a fatal ASSERT needs a function that returns
  // void.
  void SetUp() override { ASSERT_TRUE(StoredSettings::Open(dir.path())); }
  void TearDown() override { StoredSettings::Close(); }
  // Closing drops the values held in memory, so whatever is found afterwards was read from the
  // files. A failed ASSERT in here leaves only this function; the calling test still goes on.
  void Reopen() {
    StoredSettings::Close();
    ASSERT_FALSE(StoredSettings::HasKey("name")) << "nothing is read from a closed store";
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
  }
};

TEST_F(StoredSettingsTest, ValuesOfEachKindRoundTripAndSurviveReopening) {
  // Used as a key to show that quotes and SQL text are stored as plain data.
  const std::string tricky = "'); DROP TABLE settings; --";
  StoredSettings::SetString("name", "小明");
  StoredSettings::SetString(tricky, "value with 'quotes' and \"doubles\"");
  StoredSettings::SetString("empty", "");
  StoredSettings::SetInt("level", 42);
  StoredSettings::SetInt("negative", -7);
  StoredSettings::SetFloat("volume", 0.75f);
  StoredSettings::SetInt("level", 43);  // overwrite
  StoredSettings::Save();
  // The first pass reads the open store. Reopen at its end makes the second pass read from disk,
  // and the last Reopen leaves the store open for TearDown.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before reopening" : "after reopening");
    EXPECT_EQ(StoredSettings::GetString("name"), "小明");
    EXPECT_EQ(StoredSettings::GetString(tricky), "value with 'quotes' and \"doubles\"");
    EXPECT_TRUE(StoredSettings::HasKey("empty"));
    // A stored empty string counts as a value, so the fallback is not used.
    EXPECT_EQ(StoredSettings::GetString("empty", "fallback"), "");
    EXPECT_EQ(StoredSettings::GetInt("level"), 43);
    EXPECT_EQ(StoredSettings::GetInt("negative"), -7);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("volume"), 0.75f);
    Reopen();
  }
}

TEST_F(StoredSettingsTest, MissingKeysAndOtherKindsGiveTheFallback) {
  StoredSettings::SetInt("count", 3);
  EXPECT_EQ(StoredSettings::GetInt("missing", 9), 9);
  // A value is not converted between kinds: the int 3 read as a string or a float gives the
  // fallback.
  EXPECT_EQ(StoredSettings::GetString("count", "none"), "none");
  EXPECT_FLOAT_EQ(StoredSettings::GetFloat("count", 1.5f), 1.5f);
  // Writing another kind replaces the value.
  StoredSettings::SetString("count", "three");
  EXPECT_EQ(StoredSettings::GetInt("count", -1), -1);
  EXPECT_EQ(StoredSettings::GetString("count"), "three");
  Reopen();
  EXPECT_EQ(StoredSettings::GetString("count"), "three");
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAllLastAcrossReopening) {
  StoredSettings::SetInt("a", 1);
  StoredSettings::SetInt("b", 2);
  StoredSettings::SetInt("c", 3);
  StoredSettings::DeleteKey("b");
  // Deleting a key that does not exist is allowed and leaves "a" in place.
  StoredSettings::DeleteKey("never-there");
  EXPECT_FALSE(StoredSettings::HasKey("b"));
  Reopen();
  EXPECT_TRUE(StoredSettings::HasKey("a"));
  EXPECT_FALSE(StoredSettings::HasKey("b"));
  StoredSettings::DeleteAll();
  EXPECT_FALSE(StoredSettings::HasKey("a"));
  Reopen();
  EXPECT_FALSE(StoredSettings::HasKey("a"));
  EXPECT_FALSE(StoredSettings::HasKey("c"));
  // The store must still take and keep new values after DeleteAll.
  StoredSettings::SetInt("after", 1);
  Reopen();
  EXPECT_EQ(StoredSettings::GetInt("after"), 1);
}

TEST(StoredSettingsFailure, UnusableFolderIsReportedAndValuesStayInMemory) {
  testing_support::TempDir dir;
  // A plain file with the folder's name makes it impossible to create the folder.
  dir.Write("blocker", "a file where the folder should be");
  engine::LogCapture log;
  EXPECT_FALSE(StoredSettings::Open(dir / "blocker"));
  EXPECT_FALSE(StoredSettings::IsOpen());
  EXPECT_FALSE(log.lines().empty());
  // With no store open, setting and getting still work for as long as the process keeps the
  // values.
  StoredSettings::SetInt("x", 5);
  EXPECT_EQ(StoredSettings::GetInt("x"), 5);
  StoredSettings::Close();
}

// The same kind and key give the same text, so a reader can rebuild it to compare. Key 7 of "old"
// starts "old:7:" and is filled with "old" up to 6000 characters.
std::string Payload(const char* kind, int key) {
  // Long enough to span several pages, so a torn write would show.
  std::string s = std::string(kind) + ":" + std::to_string(key) + ":";
  while (s.size() < 6000) s += kind;
  return s;
}

TEST(StoredSettingsCrash, KilledWriterLeavesEveryKeyWithItsOldOrNewValue) {
  constexpr int kKeys = 200;
  constexpr int kCommittedBeforeSignal = 50;
  testing_support::TempDir dir;
  ASSERT_TRUE(StoredSettings::Open(dir.path()));
  for (int i = 0; i < kKeys; ++i) {
    StoredSettings::SetString("s" + std::to_string(i), Payload("old", i));
    StoredSettings::SetInt("n" + std::to_string(i), i);
  }
  StoredSettings::Close();  // no connection is carried across fork

  // Carries one byte from the child to the parent once the first 50 keys have their new values.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    // _exit ends the child without running the test framework's cleanup, which belongs to the
    // parent. The codes 3 and 4 tell the two failures apart.
    if (!StoredSettings::Open(dir.path())) _exit(3);
    // Has no end, so the writer is still busy when the signal arrives.
    for (int round = 0;; ++round)
      for (int i = 0; i < kKeys; ++i) {
        StoredSettings::SetString("s" + std::to_string(i), Payload("new", i));
        // Old values are below 200, so adding 1000000 can never produce one of them.
        StoredSettings::SetInt("n" + std::to_string(i), i + 1000000);
        if (round == 0 && i == kCommittedBeforeSignal - 1) {
          char c = 1;
          if (write(ready[1], &c, 1) != 1) _exit(4);
        }
      }
  }
  // With the parent's copy of the write end closed, read returns 0 if the child dies early.
  // Otherwise it would wait forever.
  close(ready[1]);
  char c = 0;
  ssize_t got = read(ready[0], &c, 1);  // the writer has committed its first writes and goes on writing
  close(ready[0]);
  kill(pid, SIGKILL);
  int status = 0;
  // Waits until the child is really gone before the store is opened again. The checks on got and
  // status come after this, so a failure there leaves no child behind.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(got, 1) << "the writer failed before writing";
  // True only if a signal ended the child, not an exit of its own.
  ASSERT_TRUE(WIFSIGNALED(status));

  ASSERT_TRUE(StoredSettings::Open(dir.path()));
  int newer = 0;
  for (int i = 0; i < kKeys; ++i) {
    std::string s = StoredSettings::GetString("s" + std::to_string(i), "<missing>");
    int n = StoredSettings::GetInt("n" + std::to_string(i), -1);
    EXPECT_TRUE(s == Payload("old", i) || s == Payload("new", i)) << "key s" << i << " holds " << s.substr(0, 40);
    EXPECT_TRUE(n == i || n == i + 1000000) << "key n" << i << " holds " << n;
    // Keys 0 to 49 were written before the byte was sent, so they must be new. Later keys may hold
    // either value, depending on when the kill landed.
    if (i < kCommittedBeforeSignal) {
      EXPECT_EQ(s, Payload("new", i)) << "a committed write is not lost";
      EXPECT_EQ(n, i + 1000000);
    }
    newer += s == Payload("new", i);
  }
  EXPECT_GE(newer, kCommittedBeforeSignal);
  StoredSettings::Close();
}

}  // namespace

namespace {

TEST(StoredSettingsDamage, RowsWithoutAKeyAreSkippedWithOneErrorLine) {
  testing_support::TempDir dir;
  // The setters always take a key, so rows with a NULL key have to be inserted with SQL.
  testing_support::WriteStoredRows(
      dir,
      "INSERT INTO settings VALUES(NULL, 0, 'lost'); INSERT INTO settings VALUES(NULL, 1, 3);"
      "INSERT INTO settings VALUES('kept', 0, 'here');");
  engine::LogCapture log;
  ASSERT_TRUE(StoredSettings::Open(dir.path()));
  EXPECT_EQ(StoredSettings::GetString("kept"), "here");
  // Two bad rows share one line that gives their number; the good row still loads.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines().at(0).text.find("2 row(s)"), std::string::npos) << log.lines().at(0).text;
  StoredSettings::Close();
}

TEST(StoredSettingsDamage, ValuesThatDoNotMatchTheirKindReadAsDamaged) {
  // One row for the settings table with what the store should make of it. The second column gives
  // the kind, 0 for a string, 1 for an int, 2 for a float, and the value must suit it: 'seven'
  // under kind 1 is damaged, but a whole 2 is fine as a float.
  struct Row {
    const char* values;
    engine::StoredKind kind;
    const char* raw;
  } rows[] = {
      {"'k', 0, 'text'", engine::StoredKind::String, "text"},
      {"'k', 1, 7", engine::StoredKind::Int, "7"},
      {"'k', 1, 4294967296", engine::StoredKind::Damaged, "4294967296"},  // past int's range
      {"'k', 1, 'seven'", engine::StoredKind::Damaged, "seven"},
      {"'k', 0, 7", engine::StoredKind::Damaged, "7"},
      {"'k', 0, NULL", engine::StoredKind::Damaged, ""},
      {"'k', 2, 2", engine::StoredKind::Float, "2.000000"},
      {"'k', 5, 'x'", engine::StoredKind::Damaged, "x"},
      {"'k', 0, zeroblob(2000000)", engine::StoredKind::Damaged, ""},  // over the size cap, not loaded
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.values);
    // A fresh folder for each row, since they all use the key 'k'.
    testing_support::TempDir dir;
    testing_support::WriteStoredRows(dir, std::string("INSERT INTO settings VALUES(") + r.values + ")");
    ASSERT_TRUE(StoredSettings::Open(dir.path()));
    EXPECT_EQ(StoredSettings::KindOf("k"), r.kind);
    EXPECT_EQ(StoredSettings::RawText("k"), r.raw);
    // The raw text can still be looked at, but the getters treat a damaged value as missing.
    if (r.kind == engine::StoredKind::Damaged) {
      EXPECT_EQ(StoredSettings::GetString("k", "fb"), "fb");
      EXPECT_EQ(StoredSettings::GetInt("k", -3), -3);
    }
    StoredSettings::Close();
  }
}

}  // namespace

namespace {

// Sets the umask for one scope.
struct Umask {
  mode_t old;
  // umask returns the mask it replaces, which is kept for the destructor. The mask belongs to the
  // whole process, so it must be put back.
  explicit Umask(mode_t m) : old(umask(m)) {}
  ~Umask() { umask(old); }
};

// st_mode also holds the file type; the mask 07777 leaves only the permission and special bits.
mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(StoredSettingsPermissions, TheDataFolderAndItsFilesAreTheOwnersWhateverTheUmask) {
  // A mask of 0 removes nothing, so there the modes must come from the code itself; 077 alone
  // would hide modes that are too wide.
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    testing_support::TempDir dir;
    Umask scope(mask);
    // Two levels deep, so the parent folder that Open has to create is checked as well.
    const auto data = dir / "nested/chaserun";
    ASSERT_TRUE(StoredSettings::Open(data));
    StoredSettings::SetInt("n", 1);  // the write-ahead log exists once something is written
    EXPECT_EQ(ModeOf(dir / "nested"), 0700u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data / "settings.db"), 0600u);
    EXPECT_EQ(ModeOf(data / "settings.db-wal"), 0600u);
    StoredSettings::Close();
    // Under the mask 0, a plain fopen would create this file as 0666.
    FILE* f = engine::OpenPrivateFile(data / "analytics.jsonl", "a");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(ModeOf(data / "analytics.jsonl"), 0600u);
  }
}

}  // namespace
