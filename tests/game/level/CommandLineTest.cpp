/*
 * Checks three ways CommandLine::Parse can end: bad arguments, a help request, and good arguments
 * that let the tool go on. Each test builds a Parsed, whose constructor runs one parse with both
 * output streams captured, then compares the exit code and the texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/tools/CommandLine.h"

namespace {

// Runs a tool's command line with one option --n (a positive number) and a rule between options.
struct Parsed {
  // Stays empty when the arguments are good and the tool should go on; otherwise holds the exit
  // code to end with.
  std::optional<int> code;
  std::string err, out;
  explicit Parsed(std::vector<std::string> args) {
    CommandLine cl("tool", "usage: tool --n N");
    int n = 0;
    auto* opt = cl.app.add_option("--n", n, "a number")->check(CLI::PositiveNumber);
    std::vector<char*> argv{const_cast<char*>("tool")};
    // argv points into the strings of args, so args must outlive the call to Parse.
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    code = cl.Parse(static_cast<int>(argv.size()), argv.data(), [&] {
      if (!opt->count()) throw CLI::ValidationError("--n is needed");
    });
    err = testing::internal::GetCapturedStderr();
    out = testing::internal::GetCapturedStdout();
  }
};

TEST(CommandLineTest, BadArgumentsEndWithTheErrorTheUsageLineAndCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--bogus"}, "tool: The following argument was not expected: --bogus"},
      {{"--n", "-3"}, "tool: --n: Value -3 not in range"},
      {{}, "tool: --n is needed"},
  };
  for (const Case& c : cases) {
    Parsed r(c.args);
    SCOPED_TRACE(c.error);
    EXPECT_EQ(r.code, 2);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nusage: tool --n N\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLineTest, HelpEndsWithCodeZeroAndGoodArgumentsGoOn) {
  Parsed help({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--n"), std::string::npos);
  Parsed good({"--n", "4"});
  EXPECT_EQ(good.code, std::nullopt);
  EXPECT_EQ(good.err, "");
}

}  // namespace
