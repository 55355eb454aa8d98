// A session with the NFT layer, recorded against the local service, replays headless from its
// recording alone: the service's replies come in the frames they came in then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/common/Programs.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/platform/XvfbDisplay.h"
#include "tests/nft/NftFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bot makes a wallet, visits the hub and claims the sign-in day, then plays and earns,
// headless and in a window of a private X display (at the real pace, so for the 44 s that
// holds the first earning). The replays run headless after the service is gone, without the
// bot, and fire the recorded session's events every time.
TEST(NftRecordedSession, ReplaysFromItsRecordingWithTheSameEventsEveryTime) {
  if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  struct Session {
    const char* name;
    bool window;
    const char* args;
  };
  for (const Session& s : {Session{"headless", false, "--headless --seconds 75"}, Session{"in a window", true, "--seconds 44"}}) {
    SCOPED_TRACE(s.name);
    if (s.window && !testing_support::XvfbDisplay::Shared().ok()) {
      std::printf("no window session: %s\n", testing_support::XvfbDisplay::Shared().error().c_str());
      continue;
    }
    testing_support::TempDir dir;
    auto path = [&](const char* name) { return "'" + (dir.path() / name).string() + "'"; };
    {
      nft_test::RealService service{{"--level-seconds", "0"}};
      if (!service.up()) GTEST_SKIP() << "nft-service is not built here";
      fs::copy(service.client(), dir.path() / "client", fs::copy_options::recursive);
      // The window's GL driver keeps memory for the life of the process, which is not ours.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::optional<std::string> asanBefore = asan ? std::optional<std::string>(asan) : std::nullopt;
      if (s.window) setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
      testing_support::ProgramRun rec = testing_support::RunBuilt(
          "chaserun",
          std::string(s.args) + " --bot --resources " + path("client") + " --record " + path("session.json") +
              " --events " + path("recorded.jsonl") + " --log " + path("recorded.log") + " --data-dir " + path("d0"),
          testing_support::Stream::Err);
      if (asanBefore)
        setenv("ASAN_OPTIONS", asanBefore->c_str(), 1);
      else
        unsetenv("ASAN_OPTIONS");
      ASSERT_EQ(rec.code, 0) << rec.output;
    }
    const std::string session = Slurp(dir.path() / "session.json"), log = Slurp(dir.path() / "recorded.log");
    EXPECT_EQ(session.find(R"("window":true)") != std::string::npos, s.window);
    for (const char* word : {"server:status", "wallet:register", "tasks:do", "game:earnedCalculation"})
      EXPECT_NE(session.find(std::string("\"reply\":\"") + word + "\""), std::string::npos) << word;
    EXPECT_NE(log.find("bot: sign-in day claimed"), std::string::npos);
    EXPECT_NE(session.find(R"(\"token\":\"recorded-token\")"), std::string::npos) << "the login token is a stand-in";
    EXPECT_EQ(session.find(R"(\"token\":\"ey)"), std::string::npos);

    std::string first;
    for (const char* name : {"replay1", "replay2"}) {
      SCOPED_TRACE(name);
      const std::string events = std::string(name) + ".jsonl", data = std::string(name) + "-data";
      testing_support::ProgramRun play = testing_support::RunBuilt(
          "chaserun",
          "--headless --script " + path("session.json") + " --resources " + path("client") + " --events " +
              path(events.c_str()) + " --data-dir " + path(data.c_str()),
          testing_support::Stream::Err);
      ASSERT_EQ(play.code, 0) << play.output;
      const std::string replayed = Slurp(dir.path() / events);
      EXPECT_NE(replayed.find("\"Result\""), std::string::npos) << replayed;
      if (first.empty())
        first = replayed;
      else
        EXPECT_EQ(replayed, first);
    }
    EXPECT_EQ(first, Slurp(dir.path() / "recorded.jsonl")) << "the replay fires the recorded session's events";
  }
}

}  // namespace
