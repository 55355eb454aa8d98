#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "src/game/Bot.h"
#include "tests/common/TestWorld.h"

namespace {

struct ProcessRun {
  int code = -1;
  std::vector<std::string> lines;
};

// The built game with these arguments; standard output split in lines, the log dropped.
ProcessRun Chaserun(const std::string& args) {
  ProcessRun r;
  const char* build = std::getenv("CHASERUN_BUILD_DIR");
  std::string cmd = std::string("'") + build + "/chaserun' " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) r.lines.push_back(line);
  return r;
}

TEST(PlayLevels, OneWellFormedLinePerLevelInOrderThenExitZero) {
  if (!std::getenv("CHASERUN_BUILD_DIR")) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  testing_support::TempDir data;
  ProcessRun r = Chaserun("--headless --no-nft --seed 3 --play-levels 1-3 --data-dir '" + data.path().string() + "'");
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.lines.size(), 3u);
  const std::vector<std::string> keys = {"level", "win", "life", "taps", "multiple", "reward", "seconds", "earned"};
  for (size_t i = 0; i < r.lines.size(); ++i) {
    SCOPED_TRACE(r.lines[i]);
    auto j = nlohmann::json::parse(r.lines[i], nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), keys.size());
    for (const std::string& k : keys) EXPECT_TRUE(j.contains(k)) << k;
    EXPECT_EQ(j.value("level", 0), static_cast<int>(i) + 1);
    EXPECT_TRUE(j["win"].is_boolean());
    EXPECT_TRUE(j["life"].is_number_integer() && j["life"] >= 0);
    EXPECT_TRUE(j["taps"].is_number_integer() && j["taps"] >= 0 && j["taps"] <= 10);
    EXPECT_TRUE(j["multiple"].is_number());
    EXPECT_TRUE(j["reward"].is_number_integer() && j["reward"] >= 0);
    ASSERT_TRUE(j["seconds"].is_number());
    // No service login here, so no earnings screen showed an amount.
    EXPECT_TRUE(j["earned"].is_null());
    // At least the short intro of 2.8 s comes before any result.
    EXPECT_GT(j["seconds"].get<double>(), 2.8);
    if (j["win"] == true) {
      EXPECT_EQ(j["reward"].get<int>(), static_cast<int>(j["multiple"].get<double>() * 10));
    } else {
      EXPECT_EQ(j["reward"], 0);
    }
  }
}

// Every second result shows an interstitial (the parameter table's gap of 2): the bot watches
// it as the scripted answer says, so a displayed ad reaches the level-finish event as AdOk.
TEST(PlayLevels, TheBotWatchesTheInterstitialTheWayTheScriptedAnswerSays) {
  if (!std::getenv("CHASERUN_BUILD_DIR")) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  struct Case {
    const char* answer;
    const char* second;
  } cases[] = {{"auto", "AdOk"}, {"display", "AdOk"}, {"close", "AdNo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    testing_support::TempDir data;
    ProcessRun r = Chaserun(std::string("--headless --seed 3 --play-levels 1-3 --ads ready --ad-answer ") + c.answer +
                            " --data-dir '" + data.path().string() + "'");
    EXPECT_EQ(r.code, 0);
    std::vector<std::string> finished;
    std::ifstream in(data.path() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("status", "") == "Complete") finished.push_back(j.value("progression02", ""));
    }
    ASSERT_GE(finished.size(), 2u);
    EXPECT_EQ(finished[0], "AdNo");  // no interstitial due after the first result
    EXPECT_EQ(finished[1], c.second);
  }
}

TEST(PlayLevels, ABadRangeGivesTheUsageLineAndExitTwo) {
  if (!std::getenv("CHASERUN_BUILD_DIR")) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  for (const char* range : {"3-1", "0-2", "x-3", "1-", "-2", "2", "1-2-3", "1 - 2", ""}) {
    SCOPED_TRACE(range);
    ProcessRun r = Chaserun(std::string("--headless --no-nft --play-levels '") + range + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.lines.empty());  // nothing on standard output: the usage goes to the error stream
  }
}

TEST(PlayLevels, RangesAreParsedOnlyWhenWellFormed) {
  struct Case {
    const char* text;
    bool ok;
    int first, last;
  };
  for (const Case& c : {Case{"1-30", true, 1, 30}, Case{"7-7", true, 7, 7}, Case{"30-1", false, 0, 0},
                        Case{"0-1", false, 0, 0}, Case{"+1-2", false, 0, 0}, Case{"1-9999999", false, 0, 0}}) {
    SCOPED_TRACE(c.text);
    int a = 0, b = 0;
    EXPECT_EQ(Bot::ParseRange(c.text, a, b), c.ok);
    if (c.ok) {
      EXPECT_EQ(a, c.first);
      EXPECT_EQ(b, c.last);
    }
  }
}

}  // namespace

// Speed work on the level (physics, culling, sleeping bodies) must not change how a level
// plays: the bot's results for seed 1 over every level, as they were before that work.
TEST(PlayLevels, EveryLevelPlaysAsRecordedForTheSameSeed) {
  if (!std::getenv("CHASERUN_BUILD_DIR")) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  std::ifstream in(testing_support::ProjectRoot() / "tests/fixtures/game/play-levels-seed1.jsonl");
  std::vector<nlohmann::json> want;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) want.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(want.size(), 30u);
  testing_support::TempDir data;
  ProcessRun r =
      Chaserun("--headless --no-nft --bot --seed 1 --play-levels 1-30 --data-dir '" + data.path().string() + "'");
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    auto got = nlohmann::json::parse(r.lines[i], nullptr, false);
    for (const char* k : {"level", "win", "life", "taps", "reward"})
      EXPECT_EQ(got[k], want[i][k]) << r.lines[i] << " field " << k;
  }
}
