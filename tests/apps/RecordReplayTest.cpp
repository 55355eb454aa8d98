// A session recorded with --record replays with --script: the same bus events, frame for frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/Programs.h"
#include "tests/common/TestWorld.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RecordReplay : ::testing::Test {
  void SetUp() override {
    if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  }
  testing_support::ProgramRun Chaserun(const std::string& args) {
    return testing_support::RunBuilt("chaserun", "--headless --no-nft " + args, testing_support::Stream::Err);
  }
  std::string Path(const char* name) const { return "'" + (dir / name).string() + "'"; }
  testing_support::TempDir dir;
};

// The session starts the game and presses, drags and steers by pointer and keys. It is recorded
// with its own seed and frame step; the replay is asked for another seed and step, which the
// recording overrides, on fresh data.
TEST_F(RecordReplay, AReplayFiresTheRecordedSessionsEventsFrameForFrame) {
  dir.Write("input.json", R"([
    {"at":1.0,"pointer":"down","x":270,"y":480},{"at":1.1,"pointer":"up"},
    {"at":2.0,"pointer":"down","x":270,"y":480},{"at":2.05,"pointer":"up"},
    {"at":3.0,"key":"left"},{"at":3.3,"key":"left","down":false},
    {"at":4.0,"pointer":"down","x":200,"y":400},{"at":4.2,"pointer":"move","x":350,"y":400},{"at":4.4,"pointer":"up"},
    {"at":5.0,"key":"right"},{"at":5.4,"key":"right","down":false},
    {"at":6.0,"pointer":"down","x":270,"y":700},{"at":6.5,"pointer":"move","x":100,"y":700},{"at":7.0,"pointer":"up"},
    {"at":7.5,"text":"hé"},
    {"at":8.0,"pointer":"down","x":270,"y":480},{"at":8.1,"pointer":"up"},
    {"at":9.0,"pointer":"down","x":270,"y":700},{"at":9.5,"pointer":"move","x":400,"y":700},{"at":10.0,"pointer":"up"},
    {"at":10.5,"key":"left"},{"at":11,"key":"left","down":false}])");
  testing_support::ProgramRun rec =
      Chaserun("--seed 7 --dt 0.02 --seconds 12 --script " + Path("input.json") + " --record " + Path("session.json") +
               " --events " + Path("recorded.jsonl") + " --data-dir " + Path("d1"));
  ASSERT_EQ(rec.code, 0) << rec.output;
  const std::string session = Slurp(dir / "session.json");
  EXPECT_NE(session.find(R"({"at":0,"seed":7})"), std::string::npos) << session.substr(0, 200);
  EXPECT_NE(session.find(R"("key":"left")"), std::string::npos);
  EXPECT_NE(session.find(R"("text":"hé")"), std::string::npos);

  testing_support::ProgramRun play = Chaserun("--seed 99 --dt 0.05 --script " + Path("session.json") + " --events " +
                                              Path("replayed.jsonl") + " --data-dir " + Path("d2"));
  ASSERT_EQ(play.code, 0) << play.output;
  const std::string recorded = Slurp(dir / "recorded.jsonl"), replayed = Slurp(dir / "replayed.jsonl");
  EXPECT_NE(recorded.find("\"GameStart\""), std::string::npos) << recorded;
  EXPECT_EQ(recorded, replayed);

  // Recording the replay gives the recording back: nothing is lost or added on the way round.
  testing_support::ProgramRun again =
      Chaserun("--script " + Path("session.json") + " --record " + Path("again.json") + " --data-dir " + Path("d3"));
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_EQ(Slurp(dir / "again.json"), session);
}

TEST_F(RecordReplay, ARecordingThatCannotBeWrittenFailsTheRun) {
  testing_support::ProgramRun run =
      Chaserun("--frames 5 --record /nonexistent/chaserun/session.json --data-dir " + Path("d"));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("cannot write the recording /nonexistent/chaserun/session.json"), std::string::npos)
      << run.output;
}

}  // namespace
