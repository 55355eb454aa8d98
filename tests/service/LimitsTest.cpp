// What an attacker on the wire cannot do: guess a login code, exhaust the service's memory with
// headers, or starve other clients with slow connections.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "service/Economy.h"
#include "tests/service/ServiceHarness.h"
#include "tests/service/ServiceProcess.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

std::string LastCode(const fs::path& dir) {
  std::ifstream in(nftservice::MailboxFile(dir));
  std::string line, last;
  while (std::getline(in, line)) last = line;
  std::smatch m;
  std::string body = last.empty() ? "" : json::parse(last)["body"].get<std::string>();
  return std::regex_search(body, m, std::regex("([0-9]{6})")) ? m[1].str() : "";
}

std::string Other(const std::string& code) { return code == "000000" ? "000001" : "000000"; }

}  // namespace

// The stores a test runs on: SQLite always, PostgreSQL when a throwaway cluster starts.
class CodeGuessing : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "postgresql") {
      pg = std::make_unique<ThrowawayPostgres>();
      if (pg->url().empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
      opt.db = pg->url();
    }
  }
  std::unique_ptr<ThrowawayPostgres> pg;
  nftservice::ServiceOptions opt;
};

// A bound address logs in by code. Wrong guesses end the code, but the cool-down, the codes per
// hour and per day and a lock-out hold for the address whatever happens to its codes.
TEST_P(CodeGuessing, ALoginCodeCannotBeGuessed) {
  Harness h(opt);
  std::string token = h.NewPlayer();
  const std::string email = "victim@example.org";
  auto send = [&](const char* type) { return h.Get("user:sendVerifyCode", {{"email", email}, {"type", type}}, token); };
  auto guess = [&](const std::string& code) { return h.Post("user:emailLogin", {{"email", email}, {"code", code}}); };
  ASSERT_TRUE(send("BindEmail").ok());
  ASSERT_TRUE(h.Post("user:bindEmail", {{"email", email}, {"code", LastCode(h.dir())}}, token).ok());
  h.Advance(61000);

  // Six guesses at once on one code: five tries are counted, the sixth and the right code fail.
  ASSERT_TRUE(send("Login").ok());
  std::string code = LastCode(h.dir());
  {
    std::vector<std::thread> threads;
    std::atomic<int> in{0};
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] { in += guess(Other(code)).ok(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(in.load(), 0);
  }
  EXPECT_FALSE(guess(code).ok()) << "a code took more than five tries";
  // The code is gone, its cool-down is not.
  Reply again = send("Login");
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.body.value("code", ""), "SD034") << again.body.dump();

  // One more code guessed wrong five times: ten wrong tries in a row lock the address, which
  // says so, even for the right code; the lock ends.
  h.Advance(61000);
  Reply sent = send("Login");
  ASSERT_TRUE(sent.ok()) << sent.body.dump();
  code = LastCode(h.dir());
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(guess(Other(code)).ok());
  h.Advance(61000);
  Reply locked = send("Login");
  EXPECT_EQ(locked.body.value("code", ""), "SD036") << locked.body.dump();
  EXPECT_NE(locked.body.value("msg", "").find("locked"), std::string::npos);
  Reply lockedGuess = guess(code);
  EXPECT_EQ(lockedGuess.body.value("code", ""), "SD036") << lockedGuess.body.dump();
  h.Advance(nftservice::kMsPerHour + 1000);
  ASSERT_TRUE(send("Login").ok());
  EXPECT_TRUE(guess(LastCode(h.dir())).ok());
}

// However the cool-downs are waited out, an address gets a bounded number of codes.
TEST_P(CodeGuessing, CodesPerAddressAreCountedPerHourAndPerDay) {
  Harness h(opt);
  std::string token = h.NewPlayer();
  int sentInHour = 0;
  for (int i = 0; i < 8; ++i, h.Advance(61000))
    sentInHour += h.Get("user:sendVerifyCode", {{"email", "a@example.org"}, {"type", "BindEmail"}}, token).ok();
  EXPECT_EQ(sentInHour, 5);
  int sentInDay = sentInHour;
  for (int hour = 0; hour < 6; ++hour) {
    h.Advance(nftservice::kMsPerHour);
    for (int i = 0; i < 5; ++i, h.Advance(61000))
      sentInDay += h.Get("user:sendVerifyCode", {{"email", "a@example.org"}, {"type", "BindEmail"}}, token).ok();
  }
  EXPECT_EQ(sentInDay, 10);
  Reply over = h.Get("user:sendVerifyCode", {{"email", "a@example.org"}, {"type", "BindEmail"}}, token);
  EXPECT_EQ(over.body.value("code", ""), "SD037") << over.body.dump();
  // Another address is its own count.
  EXPECT_TRUE(h.Get("user:sendVerifyCode", {{"email", "b@example.org"}, {"type", "BindEmail"}}, token).ok());
}

INSTANTIATE_TEST_SUITE_P(Stores, CodeGuessing, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });
