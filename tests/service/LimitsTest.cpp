// What an attacker on the wire cannot do: guess a login code, exhaust the service's memory with
// headers, or starve other clients with slow connections.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

// A TCP connection to the service from a chosen loopback address (127.0.0.0/8 is all this
// machine), optionally with TLS that trusts only the service's authority.
struct RawClient {
  int fd = -1;
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  RawClient(int port, const std::string& from, const fs::path& ca = {}) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      Close();
      return;
    }
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      Close();
      return;
    }
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (ca.empty()) return;
    ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, ca.c_str(), nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    SSL_set1_host(ssl, "127.0.0.1");
    if (SSL_connect(ssl) != 1) Close();
  }
  ~RawClient() { Close(); }
  void Close() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
    if (fd >= 0) ::close(fd);
    ssl = nullptr;
    ctx = nullptr;
    fd = -1;
    ERR_clear_error();
  }
  bool open() const { return fd >= 0; }
  bool Send(const std::string& data) {
    if (!ssl) return false;
    for (size_t done = 0; done < data.size();) {
      int n = SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Whatever arrives until the peer closes or five seconds pass.
  std::string ReadAll() {
    std::string out;
    char buf[4096];
    for (int n; ssl && (n = SSL_read(ssl, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
  }
};

long long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  return -1;
}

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

// Header lines past 100 or a head past 32 KiB get 431 before any body is read; a flood of
// 20,000 long lines costs the service no memory to speak of.
TEST(ServiceLimits, HeaderFloodsGet431AndLeaveTheServiceSmall) {
  fs::path dir = TempDir("flood");
  ServiceProcess svc(dir);
  ASSERT_TRUE(svc.started());
  auto head = [](int lines, size_t width) {
    std::string h = "POST /api/v1/user:modifyName HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < lines; ++i) h += "X-Filler-" + std::to_string(i) + ": " + std::string(width, 'v') + "\r\n";
    return h;
  };
  struct Case {
    int lines;
    size_t width;
    const char* status;
  } cases[] = {{97, 10, "HTTP/1.1 401"}, {101, 10, "HTTP/1.1 431"}, {5, 7000, "HTTP/1.1 431"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    RawClient client(svc.port(), "127.0.0.1", dir / "ca.pem");
    ASSERT_TRUE(client.open());
    ASSERT_TRUE(client.Send(head(c.lines, c.width) + "Content-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 9\r\n\r\nname=Evil"));
    EXPECT_EQ(client.ReadAll().substr(0, 12), c.status);
  }
  const long long before = RssKiB(svc.pid());
  for (int flood = 0; flood < 2; ++flood) {
    RawClient client(svc.port(), "127.0.0.1", dir / "ca.pem");
    ASSERT_TRUE(client.open());
    size_t sent = 0;
    const std::string start = head(0, 0), line = std::string(6000, 'x');
    bool whole = client.Send(start);
    for (int i = 0; whole && i < 20000; ++i, sent += line.size() + 6)
      whole = client.Send("X-" + std::to_string(i % 10) + ": " + line + "\r\n");
    std::string reply = whole ? (client.Send("\r\n"), client.ReadAll()) : client.ReadAll();
    // Refused: the 431 arrived, or the service cut the line long before the flood was over.
    EXPECT_TRUE(reply.rfind("HTTP/1.1 431", 0) == 0 || sent < 8u << 20) << reply.substr(0, 40) << " after " << sent;
  }
  const long long after = RssKiB(svc.pid());
  EXPECT_LT(after, 256 * 1024);
  EXPECT_LT(after - before, 32 * 1024) << before << " KiB before, " << after << " KiB after";
  ApiClient api(svc.port(), dir / "ca.pem");
  EXPECT_TRUE(api.Get("server:status").ok());
  RemoveTree(dir);
}

// 300 slow connections from 21 addresses (a header byte every half second after the TLS
// handshake, or no handshake at all) and 60 idle connects from one more: a well-behaved client
// is answered within 2 s each time, and the slow heads are cut at their deadline.
TEST(ServiceLimits, SlowClientsDoNotStarveAWellBehavedOne) {
  fs::path dir = TempDir("slow");
  ServiceProcess svc(dir, {ServiceProcess::kOwnThreads, "--head-seconds", "3"});
  ASSERT_TRUE(svc.started());
  std::vector<std::unique_ptr<RawClient>> slow, idle;
  for (int i = 0; i < 300; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i % 20);
    auto c = std::make_unique<RawClient>(svc.port(), from, i % 3 ? dir / "ca.pem" : fs::path());
    if (i % 3 && c->Send("GET /api/v1/server:status HTTP/1.1\r\nHost: 127.0.0.1\r\n"))
      slow.push_back(std::move(c));
    else
      idle.push_back(std::move(c));
  }
  for (int i = 0; i < 60; ++i) idle.push_back(std::make_unique<RawClient>(svc.port(), "127.0.0.22"));
  EXPECT_GE(slow.size(), 190u);
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (int tick = 0; !stop && tick < 20; ++tick) {
      for (auto& c : slow)
        if (c->open() && !c->Send("X")) c->Close();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  ApiClient api(svc.port(), dir / "ca.pem");
  long long worst = 0;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(api.Get("server:status").ok()) << "request " << i;
    worst = std::max<long long>(
        worst, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_LT(worst, 2000);
  // Past the head deadline the service has closed the slow heads (their reads see the end).
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  stop = true;
  trickle.join();
  int cut = 0;
  for (auto& c : slow) {
    char b;
    cut += !c->open() || SSL_read(c->ssl, &b, 1) <= 0;
  }
  EXPECT_EQ(cut, static_cast<int>(slow.size()));
  RemoveTree(dir);
}

// A request is served once it is whole, however it arrives: two in one write, a head and a
// body in pieces with pauses between, a chunked body, a body sent after "100 Continue".
TEST(ServiceLimits, RequestsAreServedWholeHoweverTheirBytesArrive) {
  fs::path dir = TempDir("pieces");
  ServiceProcess svc(dir);
  ASSERT_TRUE(svc.started());
  const std::string status = "GET /api/v1/server:status HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string login = "POST /api/v1/wallet:login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // sent 150 ms apart
    const char* replies;              // the status codes, in order
  } cases[] = {
      {"two in one write", {status + "\r\n" + status + "Connection: close\r\n\r\n"}, "200 200"},
      {"head and body in pieces",
       {login.substr(0, 30), login.substr(30) + "Content-Length: 12\r\n", "\r\nmnemo", "nic=a+b"},
       "200"},
      {"chunked", {login + "Transfer-Encoding: chunked\r\n\r\n5\r\nmnemo\r\n", "7\r\nnic=a+b\r\n0\r\n\r\n"}, "200"},
      {"100 Continue", {login + "Content-Length: 12\r\nExpect: 100-continue\r\n\r\n", "mnemonic=a+b"}, "100 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(svc.port(), "127.0.0.1", dir / "ca.pem");
    ASSERT_TRUE(client.open());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i) std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ASSERT_TRUE(client.Send(c.pieces[i]));
    }
    const std::string reply = client.ReadAll();
    std::string codes;
    const std::regex line("HTTP/1\\.1 ([0-9]{3}) ");
    for (auto m = std::sregex_iterator(reply.begin(), reply.end(), line); m != std::sregex_iterator(); ++m)
      codes += (codes.empty() ? "" : " ") + (*m)[1].str();
    EXPECT_EQ(codes, c.replies) << reply;
  }
  RemoveTree(dir);
}

// Twenty peers ask for a large file of the page and read none of it: each holds a reply the
// service cannot finish, and a well-behaved client is still answered within 2 s each time.
TEST(ServiceLimits, SlowReadersOfALargeFileDoNotStarveAWellBehavedOne) {
  fs::path dir = TempDir("readers"), web = TempDir("readers-web");
  std::ofstream(web / "big.bin", std::ios::binary) << std::string(16u << 20, 'x');
  ServiceProcess svc(dir, {"--web-root", web.string()});
  ASSERT_TRUE(svc.started());
  std::vector<std::unique_ptr<RawClient>> readers;
  for (int i = 0; i < 20; ++i) {
    readers.push_back(std::make_unique<RawClient>(svc.port(), "127.0.0." + std::to_string(2 + i % 10), dir / "ca.pem"));
    EXPECT_TRUE(readers.back()->Send("GET /play/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ApiClient api(svc.port(), dir / "ca.pem");
  long long worst = 0;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(api.Get("server:status").ok()) << "request " << i;
    worst = std::max<long long>(
        worst, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  }
  EXPECT_LT(worst, 2000);
  readers.clear();
  RemoveTree(dir);
  RemoveTree(web);
}
