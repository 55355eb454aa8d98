// The game run as a program: what its exit code and its error output say about failures that
// would otherwise lose the player's progress or the run's output without a word.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/common/Programs.h"
#include "tests/common/TestWorld.h"

namespace {

// build/chaserun with these arguments; what it wrote to standard error.
testing_support::ProgramRun Chaserun(const std::string& args) {
  // Only standard error is captured here; the level test below calls RunBuilt itself because it
  // reads standard output.
  return testing_support::RunBuilt("chaserun", args, testing_support::Stream::Err);
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct CommandLine : ::testing::Test {
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so without a build these tests count
    // as skipped, not failed.
    if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  }
  testing_support::TempDir dir;
};

// Three ways for a folder to be unusable: a plain file, a device, and a real folder that its owner
// may enter but not write to.
TEST_F(CommandLine, AHeadlessRunWithAnUnusableDataFolderSaysSoOnceAndFails) {
  dir.Write("a_file", "not a folder");
  ASSERT_EQ(mkdir((dir / "read_only").c_str(), 0500), 0);
  struct Row {
    std::string folder;
    bool asRootToo;  // root writes into a read-only folder all the same
  } rows[] = {{(dir / "a_file").string(), true}, {"/dev/null", true}, {(dir / "read_only").string(), false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.folder);
    // Permission bits do not hold root back, so as root this row would find a usable folder and
    // prove nothing.
    if (!r.asRootToo && geteuid() == 0) continue;
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(r.folder.c_str(), &before), 0);
    testing_support::ProgramRun run = Chaserun("--headless --frames 30 --data-dir '" + r.folder + "'");
    EXPECT_NE(run.code, 0);
    // A path that is there already is not the game's to change (the mode of /dev/null least of all).
    ASSERT_EQ(stat(r.folder.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Exactly one match is wanted: none would hide the loss from the player, and more would mean
    // the warning repeats during the run.
    EXPECT_EQ(Occurrences(run.output, "progress is kept in memory only"), 1) << run.output;
  }
}

// /dev/full opens like any other file and then refuses the writes with "No space left on device".
// The failure therefore shows up only when data is written out, which a check of the open alone
// would miss.
TEST_F(CommandLine, LostEventsOrLogLinesAreReportedWithAFailedExit) {
  struct Row {
    std::string args, report;
  } rows[] = {
      {"--log /dev/full", "chaserun: cannot write /dev/full: No space left on device"},
      {"--events /dev/full", "chaserun: cannot write the event log /dev/full: No space left on device"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args);
    testing_support::ProgramRun run =
        Chaserun("--headless --no-nft --frames 120 --data-dir '" + (dir / "data").string() + "' " + r.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(Occurrences(run.output, r.report), 1) << run.output;
  }
  // The counterpart: nearly the same command with an events file that can be written must exit
  // with 0, which ties the failures above to the full device.
  testing_support::ProgramRun fine = Chaserun("--headless --no-nft --frames 120 --data-dir '" + (dir / "data").string() +
                                              "' --events '" + (dir / "events.jsonl").string() + "'");
  EXPECT_EQ(fine.code, 0) << fine.output;
}

// 1e400 is in the table because it lies beyond the largest double, about 1.8e308, and so has no
// finite value although it is written as an ordinary number. The --dump row has its own message,
// since its number is one half of an S:F pair.
TEST_F(CommandLine, NumbersThatAreNotFiniteAreRefusedWithTheUsageLine) {
  struct Row {
    const char* args;
    const char* error;
  } rows[] = {
      {"--seconds nan", "chaserun: --seconds: expects a finite number, got nan"},
      {"--seconds inf", "chaserun: --seconds: expects a finite number, got inf"},
      {"--seconds 1e400", "chaserun: --seconds: expects a finite number, got 1e400"},
      {"--dt nan", "chaserun: --dt: expects a finite number, got nan"},
      {"--dt -nan", "chaserun: --dt: expects a finite number, got -nan"},
      {"--screenshot x.png --at nan", "chaserun: --at: expects a finite number, got nan"},
      {"--dump nan:x.json", "chaserun: --dump expects S:F, got nan:x.json"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args);
    testing_support::ProgramRun run = Chaserun(std::string("--headless ") + r.args);
    // Bad arguments exit with 2, which sets them apart from the 1 that a run failing at its work
    // returns in the tests around this one.
    EXPECT_EQ(run.code, 2);
    // rfind with position 0 can match only at the very start, so the error must come first; the
    // newline in the next check puts the usage text on a later line.
    EXPECT_EQ(run.output.rfind(r.error, 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\nusage: chaserun "), std::string::npos) << run.output;
  }
}

TEST_F(CommandLine, PlayLevelsEndsWhenALevelCannotStartAndItsLineSaysWhy) {
  struct Row {
    const char* broken;  // a resource replaced by text that is no JSON
    const char* why;
  } rows[] = {
      {"Player/player_1.prefab.json", "\"error\":\"no player within 300 s\""},
      {"Player/girl.prefab.json", "\"error\":\"no girl within 300 s\""},
      {"Cfg/LevelTable.json", "\"error\":\"no row in the level table within 300 s\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.broken);
    // A new overlay for each row keeps the breakage to one resource at a time, so the reason
    // reported can be traced to it.
    testing_support::TempDir overlay;
    overlay.Write(r.broken, "{broken");
    testing_support::ProgramRun run = testing_support::RunBuilt(
        "chaserun", "--headless --no-nft --play-levels 1-2 --resources '" + overlay.path().string() + "'",
        testing_support::Stream::Out);
    EXPECT_EQ(run.code, 1);
    // Two levels are asked for and the reason must appear twice, with level 2 named once: the
    // failure of level 1 does not keep level 2 from being tried and reported.
    EXPECT_EQ(Occurrences(run.output, r.why), 2) << run.output;
    EXPECT_EQ(Occurrences(run.output, "\"level\":2,"), 1) << run.output;
  }
}

}  // namespace
