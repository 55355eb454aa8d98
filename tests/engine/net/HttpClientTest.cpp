/*
 * Exercises the HTTP client against small servers on the loopback interface: how requests are
 * encoded and sent, how replies, errors, time-outs and size limits reach the caller, and which
 * addresses and redirects are refused. A typical test starts a server with a handler, sends a
 * request on behalf of a host component and steps the world until the callback has run, since
 * replies are handed over while the world steps. A failure shows as a callback without a value.
 * Settings and the offline switch are shared by the whole client, so the fixture puts them back
 * after each test.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/net/LoopbackServer.h"

namespace {

using engine::HttpClient;
using engine::HttpFields;
using engine::HttpRequest;
using engine::LogCapture;
using engine::LogLevel;
using net_test::LoopbackServer;
using net_test::NetTestHost;
using net_test::StepUntil;
using Response = LoopbackServer::Response;

// The world is declared first because the host's initializer creates an object, which needs a
// world to live in; members are initialized in the order of their declaration.
struct HttpClientTest : ::testing::Test {
  engine::World world;
  NetTestHost* host = engine::GameObject::Create("Host")->AddComponent<NetTestHost>();
  engine::HttpSettings saved = HttpClient::settings();

  // Runs after a failed ASSERT as well, so a test that stops early does not hand its short
  // time-out or small cap on to the next one.
  void TearDown() override {
    HttpClient::settings() = saved;
    HttpClient::SetOffline(false);
  }

  int ErrorLines(const LogCapture& log) const {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == LogLevel::Error;
    return n;
  }
};

// A text reply slot that tells "no callback yet" apart from "called back with none".
struct TextReply {
  int calls = 0;
  std::optional<std::string> text;
  // The callback keeps a pointer to this object, so a TextReply must stay at its address until its
  // request has been answered or dropped.
  HttpClient::TextCallback Callback() {
    return [this](std::optional<std::string> t) {
      ++calls;
      text = std::move(t);
    };
  }
};

TEST(HttpEncodingTest, KeysAndValuesArePercentEncodedAsUtf8Components) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain-_.~09AZaz", "plain-_.~09AZaz"},
      {"a b", "a%20b"},
      {"me+tag@mail.com", "me%2Btag%40mail.com"},
      {"a=b&c", "a%3Db%26c"},
      {"user:bindEmail", "user%3AbindEmail"},
      {"钱包", "%E9%92%B1%E5%8C%85"},
      {"100%", "100%25"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpClient::Escape(c.in), c.out) << c.in;
  // A space becomes %20 and a plus becomes %2B, in keys as well as values; a form decoder would
  // read a bare plus as a space.
  EXPECT_EQ(HttpClient::EncodeFields({{"type", "BindEmail"}, {"e mail", "x+y"}}), "type=BindEmail&e%20mail=x%2By");
  EXPECT_EQ(HttpClient::WithQuery("http://h/api/v1/a:b", {}), "http://h/api/v1/a:b");
  EXPECT_EQ(HttpClient::WithQuery("http://h/x", {{"k", ""}}), "http://h/x?k=");
}

TEST_F(HttpClientTest, RequestsArriveAsBuilt) {
  struct Case {
    const char* name;
    HttpRequest request;
    const char* method;
    const char* target;
    const char* body;
    const char* authorization;  // null: no such header
  } cases[] = {
      {"get without fields", HttpRequest::Get(""), "GET", "/api/v1/server:status", "", nullptr},
      {"get with a plus in a value",
       HttpRequest::Get("", {{"type", "BindEmail"}, {"email", "a+b@x.com"}}).Header("authorization", "tok-123"), "GET",
       "/api/v1/server:status?type=BindEmail&email=a%2Bb%40x.com", "", "tok-123"},
      {"post without fields", HttpRequest::Post(""), "POST", "/api/v1/server:status", "", nullptr},
      {"post with fields", HttpRequest::Post("", {{"words", "w1 w2"}, {"n", "1+1"}}).Header("authorization", "T"), "POST",
       "/api/v1/server:status", "words=w1%20w2&n=1%2B1", "T"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([](const auto&) { return Response{200, R"({"success":true})"}; });
    // Filled in only here, because the port is not known until this case's server exists; that is
    // why the loop variable is not const.
    c.request.url = server.Url("/api/v1/server:status");
    TextReply reply;
    HttpClient::Send(*host, c.request, reply.Callback());
    ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.text, R"({"success":true})");
    auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    const auto& r = got[0];
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.body, c.body);
    if (c.authorization) {
      EXPECT_EQ(r.headers.at("authorization"), c.authorization);
    } else {
      EXPECT_FALSE(r.Has("authorization"));
    }
    // A POST without fields still states its form type and a length of 0; the one with fields is
    // 21 bytes long once encoded.
    if (std::string(c.method) == "POST") {
      EXPECT_EQ(r.headers.at("content-type"), "application/x-www-form-urlencoded");
      EXPECT_EQ(r.headers.at("content-length"), std::to_string(std::string(c.body).size()));
    }
  }
}

TEST_F(HttpClientTest, ServerErrorWithJsonBodyCallsBackWithNoneAndLogsOneLine) {
  LoopbackServer server([](const auto&) { return Response{500, R"({"success":false,"msg":"boom"})"}; });
  LogCapture log;
  TextReply reply;
  std::string url = server.Url("/api/v1/x");
  HttpClient::Send(*host, HttpRequest::Get(url, {{"a", "1"}}), reply.Callback());
  ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
  EXPECT_EQ(reply.text, std::nullopt);
  // The field a=1 goes out in the query, yet the logged address is followed directly by the line
  // break and the status: the query stays out of the log.
  EXPECT_TRUE(log.Contains(url + "\nHTTP 500", LogLevel::Error));
  EXPECT_EQ(ErrorLines(log), 1);
}

TEST_F(HttpClientTest, HostThatGoesAwayBeforeTheReplyGetsNoCallback) {
  enum class Gone { Destroyed, Deactivated, HostComponentDestroyed };
  for (Gone gone : {Gone::Destroyed, Gone::Deactivated, Gone::HostComponentDestroyed}) {
    SCOPED_TRACE(static_cast<int>(gone));
    // Atomic because the server's handler reads it while the test sets it. It is declared before
    // the server and so is destroyed after it.
    std::atomic<bool> release{false};
    LoopbackServer server([&](const auto&) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return Response{200, "late"};
    });
    auto* go = engine::GameObject::Create("Screen");
    auto* screen = go->AddComponent<NetTestHost>();
    TextReply reply;
    HttpClient::Send(*screen, HttpRequest::Get(server.Url("/r")), reply.Callback());
    // The request has to be at the server before the host goes; otherwise the test might cover a
    // request that was never sent.
    ASSERT_TRUE(StepUntil(world, [&] { return !server.requests().empty(); }));
    switch (gone) {
      case Gone::Destroyed: engine::Destroy(go); break;
      case Gone::Deactivated: go->SetActive(false); break;
      case Gone::HostComponentDestroyed: engine::Destroy(screen); break;
    }
    world.Step(1.0f / 60.0f);
    release = true;
    // The condition is never true, so this runs all the steps allowed and gives a late callback
    // time to show up.
    StepUntil(
        world, [] { return false; }, 30);
    if (gone == Gone::Deactivated) {
      go->SetActive(true);  // an abandoned request stays abandoned
      StepUntil(
          world, [] { return false; }, 10);
    }
    EXPECT_EQ(reply.calls, 0);
    EXPECT_EQ(HttpClient::inFlight(), 0u);
  }
}

TEST_F(HttpClientTest, ServerThatNeverAnswersEndsAtTheTimeOut) {
  HttpClient::settings().totalTimeoutSeconds = 0.3;
  LoopbackServer server([](const auto&) {
    Response r;
    r.hang = true;
    return r;
  });
  LogCapture log;
  TextReply reply;
  std::string url = server.Url("/slow");
  auto start = std::chrono::steady_clock::now();
  HttpClient::Send(*host, HttpRequest::Get(url), reply.Callback());
  ASSERT_TRUE(StepUntil(
      world, [&] { return reply.calls > 0; }, 600));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(reply.text, std::nullopt);
  // The limit set above is 0.3 s; 0.25 leaves room for timer error and still rules out a failure
  // that came at once.
  EXPECT_GE(waited, 0.25);
  ASSERT_EQ(ErrorLines(log), 1);
  // rfind with position 0 is a prefix test: the line must begin with the address. The ASSERT above
  // has made sure that there is a last line to look at.
  EXPECT_EQ(log.lines().back().text.rfind(url + "\n", 0), 0u) << log.lines().back().text;
}

// A fixed clock's frame waits for the replies: however long the server takes, every reply
// (and a time-out's failure) is delivered by the one frame that follows the wait.
TEST_F(HttpClientTest, WaitingForRepliesDeliversThemAllInTheNextFrameHoweverSlowTheServer) {
  // Longer than the 300 ms that /slow takes, so that one still succeeds; /hang is ended by this
  // limit and comes back as none.
  HttpClient::settings().totalTimeoutSeconds = 0.5;
  LoopbackServer server([](const LoopbackServer::Request& r) {
    Response reply{200, r.target};
    if (r.target == "/hang") reply.hang = true;
    const int ms = r.target == "/slow" ? 300 : r.target == "/later" ? 80 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return reply;
  });
  LogCapture log;
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::optional<std::string>> texts;
  } cases[] = {
      {{"/now"}, {"/now"}},
      {{"/slow", "/now", "/later"}, {"/slow", "/now", "/later"}},
      {{"/hang", "/later"}, {std::nullopt, "/later"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.front());
    // Sized once: the callbacks point at these elements, and a vector that grew would move them.
    std::vector<TextReply> replies(c.paths.size());
    for (size_t i = 0; i < c.paths.size(); ++i)
      HttpClient::Send(*host, HttpRequest::Get(server.Url(c.paths[i])), replies[i].Callback());
    // All requests of a case are under way before the wait, and a single Step then has to deliver
    // every result, the time-out included. Results are checked by index, so the order of arrival
    // plays no part.
    HttpClient::WaitForReplies(10000);
    world.Step(1.0f / 60.0f);
    for (size_t i = 0; i < c.paths.size(); ++i) {
      EXPECT_EQ(replies[i].calls, 1) << c.paths[i];
      EXPECT_EQ(replies[i].text, c.texts[i]) << c.paths[i];
    }
    EXPECT_EQ(HttpClient::inFlight(), 0u);
  }
  // Bounded: a reply that is not there by the limit is left for later frames.
  TextReply late;
  HttpClient::Send(*host, HttpRequest::Get(server.Url("/slow")), late.Callback());
  // A limit of 0 leaves no time to wait, and /slow needs 300 ms, so the one Step that follows has
  // nothing to deliver.
  HttpClient::WaitForReplies(0);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(late.calls, 0);
  ASSERT_TRUE(StepUntil(world, [&] { return late.calls > 0; }, 600));
  EXPECT_EQ(late.text, "/slow");
}

TEST_F(HttpClientTest, BodyOverTheCapIsRefused) {
  struct Case {
    const char* name;
    size_t size;
    bool chunked;
    bool accepted;
  } cases[] = {
      {"known length over the cap", 5000, false, false},
      {"unknown length over the cap", 5000, true, false},
      {"exactly the cap", 1000, false, true},
      {"exactly the cap, unknown length", 1000, true, true},
  };
  // The cap itself still passes: 1000 bytes are accepted. A chunked reply announces no length, so
  // its size shows only as the bytes come in.
  HttpClient::settings().maxBodyBytes = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const auto&) {
      Response r{200, std::string(c.size, 'x'), "text/plain"};
      r.chunked = c.chunked;
      return r;
    });
    LogCapture log;
    TextReply reply;
    HttpClient::Send(*host, HttpRequest::Get(server.Url("/big")), reply.Callback());
    ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
    EXPECT_EQ(reply.text.has_value(), c.accepted);
    EXPECT_EQ(ErrorLines(log), c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(reply.text->size(), c.size);
    } else {
      EXPECT_NE(log.lines().back().text.find("over the limit of 1000 bytes"), std::string::npos);
    }
  }
}

TEST_F(HttpClientTest, PictureDownloadsDecodeOrGiveNone) {
  testing_support::TempDir dir;
  // Wider than high, with different colours in opposite corners, so a swapped size or a flipped
  // row order would fail the comparison of pixels.
  engine::Texture picture(3, 2);
  picture.SetPixel(0, 0, engine::Color(1, 0, 0, 1));
  picture.SetPixel(2, 1, engine::Color(0, 0, 1, 0.5f));
  ASSERT_TRUE(picture.WritePng(dir / "p.png"));
  std::ifstream in(dir / "p.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Case {
    const char* name;
    Response response;
    bool decodes;
    // A reply that arrives but does not decode gives none without an error line; a 404 is logged
    // even though its body is a whole PNG.
    int errorLines;
  } cases[] = {
      {"a png", {200, png, "image/png"}, true, 0},
      {"not a picture", {200, "<html>", "text/html"}, false, 0},
      {"a truncated png", {200, png.substr(0, png.size() / 2), "image/png"}, false, 0},
      {"not found", {404, png, "image/png"}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const auto&) { return c.response; });
    LogCapture log;
    int calls = 0;
    std::shared_ptr<engine::Texture> got;
    // calls is counted apart from got, because a null picture is both the start value and the
    // result of a failed decode.
    HttpClient::SendPicture(*host, HttpRequest::Get(server.Url("/hippo.png")), [&](std::shared_ptr<engine::Texture> t) {
      ++calls;
      got = std::move(t);
    });
    ASSERT_TRUE(StepUntil(world, [&] { return calls > 0; }));
    EXPECT_EQ(got != nullptr, c.decodes);
    EXPECT_EQ(ErrorLines(log), c.errorLines);
    if (got) {
      EXPECT_EQ(got->width(), 3);
      EXPECT_EQ(got->height(), 2);
      EXPECT_EQ(got->pixels(), picture.pixels());
    }
  }
}

TEST_F(HttpClientTest, PictureLargerThanTheLimitIsNotDecoded) {
  testing_support::TempDir dir;
  engine::Texture picture(64, 64);
  ASSERT_TRUE(picture.WritePng(dir / "p.png"));
  std::ifstream in(dir / "p.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 64 * 64 = 4096 pixels against a limit of 1024: the file is a valid PNG and is turned down for
  // its size alone.
  HttpClient::settings().maxPicturePixels = 32 * 32;
  LoopbackServer server([&](const auto&) { return Response{200, png, "image/png"}; });
  int calls = 0;
  std::shared_ptr<engine::Texture> got;
  HttpClient::SendPicture(*host, HttpRequest::Get(server.Url("/big.png")), [&](std::shared_ptr<engine::Texture> t) {
    ++calls;
    got = std::move(t);
  });
  ASSERT_TRUE(StepUntil(world, [&] { return calls > 0; }));
  EXPECT_EQ(got, nullptr);
}

TEST_F(HttpClientTest, OfflineFailsAtOnceWithoutTouchingTheNetwork) {
  LoopbackServer server([](const auto&) { return Response{200, "{}"}; });
  HttpClient::SetOffline(true);
  LogCapture log;
  TextReply reply;
  std::string url = server.Url("/api/v1/server:status");
  HttpClient::Send(*host, HttpRequest::Get(url), reply.Callback());
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.text, std::nullopt);
  EXPECT_TRUE(log.Contains(url + "\noffline: the network is switched off", LogLevel::Error));
  EXPECT_TRUE(server.requests().empty());

  HttpClient::SetOffline(false);
  HttpClient::Send(*host, HttpRequest::Get(url), reply.Callback());
  ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 1; }));
  EXPECT_EQ(reply.text, "{}");
}

TEST_F(HttpClientTest, UnsafeRequestsAreRefusedBeforeAnythingIsSent) {
  LoopbackServer server([](const auto&) { return Response{200, "{}"}; });
  // In HTTP a carriage return and line feed end a header line, so text after them would go out as
  // a header of its own. Such values have to be refused, not passed on.
  struct Case {
    const char* name;
    HttpRequest request;
  } cases[] = {
      {"file scheme", HttpRequest::Get("file:///etc/passwd")},
      {"ftp scheme", HttpRequest::Get("ftp://127.0.0.1/x")},
      {"no scheme", HttpRequest::Get("127.0.0.1/x")},
      {"line break in the address", HttpRequest::Get(server.Url("/a\r\nX-Evil: 1"))},
      {"line break in a header value", HttpRequest::Get(server.Url("/a")).Header("authorization", "t\r\nX-Evil: 1")},
      {"colon in a header name", HttpRequest::Get(server.Url("/a")).Header("a:b", "1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    TextReply reply;
    HttpClient::Send(*host, c.request, reply.Callback());
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.text, std::nullopt);
    EXPECT_EQ(ErrorLines(log), 1);
  }
  // Checked once for the whole table: the last three cases do aim at this server and would show up
  // here if they were sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, RedirectsFollowWithinHttpButNeverToOtherSchemes) {
  LoopbackServer server([](const LoopbackServer::Request& r) {
    Response res{302, ""};
    if (r.target == "/to-file") res.extraHeaders = {"Location: file:///etc/passwd"};
    if (r.target == "/to-http") res.extraHeaders = {"Location: /final"};
    // Points back at itself, so the client has to give up after some number of hops for the
    // callback to run at all.
    if (r.target == "/loop") res.extraHeaders = {"Location: /loop"};
    if (r.target == "/final") res = Response{200, "arrived"};
    return res;
  });
  struct Case {
    const char* path;
    std::optional<std::string> text;
  } cases[] = {{"/to-http", "arrived"}, {"/to-file", std::nullopt}, {"/loop", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TextReply reply;
    HttpClient::Send(*host, HttpRequest::Get(server.Url(c.path)), reply.Callback());
    ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
    EXPECT_EQ(reply.text, c.text);
  }
}

// url is taken by value because the coroutine runs on after the call that made it, when a
// temporary string would be gone. host and out are references and have to outlive the routine.
engine::Routine FetchTwice(NetTestHost& host, std::string url, std::vector<std::optional<std::string>>& out) {
  HttpFields first, second;
  first.emplace_back("n", "1");
  second.emplace_back("n", "2");
  out.push_back(co_await HttpClient::Fetch(host, HttpRequest::Get(url, first)));
  out.push_back(co_await HttpClient::Fetch(host, HttpRequest::Post(url, second)));
}

TEST_F(HttpClientTest, RoutineAwaitsRepliesInOrder) {
  LoopbackServer server([](const LoopbackServer::Request& r) { return Response{200, r.method + ":" + r.body}; });
  std::vector<std::optional<std::string>> got;
  host->StartRoutine(FetchTwice(*host, server.Url("/r"), got));
  ASSERT_TRUE(StepUntil(world, [&] { return got.size() == 2; }));
  // The GET carries n=1 in its query, so its body is empty; the POST sends n=2 as its body.
  EXPECT_EQ(got[0], "GET:");
  EXPECT_EQ(got[1], "POST:n=2");
}

TEST_F(HttpClientTest, CallbackMayStartTheNextRequest) {
  LoopbackServer server([](const LoopbackServer::Request& r) { return Response{200, r.target}; });
  std::vector<std::string> got;
  // Send is called again while a reply is being handed over, so delivery has to cope with a new
  // request appearing in the middle of it.
  HttpClient::Send(*host, HttpRequest::Get(server.Url("/first")), [&](std::optional<std::string> t) {
    got.push_back(t.value_or("none"));
    HttpClient::Send(*host, HttpRequest::Get(server.Url("/second")),
                     [&](std::optional<std::string> t2) { got.push_back(t2.value_or("none")); });
  });
  ASSERT_TRUE(StepUntil(world, [&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<std::string>{"/first", "/second"}));
}

TEST_F(HttpClientTest, CancelledRequestGetsNoCallback) {
  LoopbackServer server([](const auto&) { return Response{200, "x"}; });
  TextReply reply, other;
  auto handle = HttpClient::Send(*host, HttpRequest::Get(server.Url("/a")), reply.Callback());
  HttpClient::Send(*host, HttpRequest::Get(server.Url("/b")), other.Callback());
  HttpClient::Cancel(handle);
  // A callback that must not come cannot be waited for, so the second request serves as the sign
  // that replies have been delivered.
  ASSERT_TRUE(StepUntil(world, [&] { return other.calls > 0; }));
  EXPECT_EQ(reply.calls, 0);
}

}  // namespace

namespace {

TEST(HttpAddressRuleTest, OnlyHttpsOrPlainHttpToALoopbackHostIsFetched) {
  // What counts is the real host: text before an @ is user information, and a ? or # ends the host
  // part, so an @ after either has no meaning. Plain HTTP passes for the whole 127 block,
  // localhost and the IPv6 loopback, but not for a name that merely starts like a loopback
  // address.
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://nft.example.invalid/api/v1/", true},
      {"HTTPS://nft.example.invalid/", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.5.6.7/x", true},
      {"http://localhost:9/x", true},
      {"http://[::1]:9/x", true},
      {"http://nft.example.invalid/api/v1/", false},
      {"http://128.0.0.1/x", false},
      {"http://127.0.0.1.example.invalid/x", false},
      {"http://10.0.0.1/x", false},
      {"ftp://127.0.0.1/x", false},
      {"127.0.0.1/x", false},
      {"https:///x", false},
      {"https:nft.example.invalid/x", false},
      {"https://user@nft.example.invalid/x", true},
      {"http://nft.example.invalid@127.0.0.1/x", true},
      {"http://127.0.0.1@nft.example.invalid/x", false},
      {"http://127.0.0.1:80@nft.example.invalid/x", false},
      {"http://nft.example.invalid?@127.0.0.1/x", false},
      {"http://nft.example.invalid#@127.0.0.1/x", false},
      // A backslash ends the host for a browser but not for curl; a second "@" splits them too.
      {"http://nft.example.invalid\\@127.0.0.1/x", false},
      {"http://a@nft.example.invalid@127.0.0.1/x", false},
      {"https://nft.example.invalid\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HttpClient::SchemeRefusal(c.url).empty(), c.allowed);
  }
}

TEST_F(HttpClientTest, PlainHttpToAnotherHostIsRefusedWithOneErrorLine) {
  LogCapture log;
  TextReply reply;
  HttpClient::Send(*host, HttpRequest::Get("http://nft.example.invalid/api/v1/server:status"), reply.Callback());
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.text, std::nullopt);
  ASSERT_EQ(ErrorLines(log), 1);
  EXPECT_NE(log.lines().back().text.find("http://nft.example.invalid/api/v1/server:status\n"), std::string::npos);
}

TEST_F(HttpClientTest, RedirectToAPlainHttpHostOffLoopbackIsRefused) {
  LoopbackServer server([](const LoopbackServer::Request&) {
    Response res{302, ""};
    // The first hop is on loopback and allowed; the rule has to be applied again to the address it
    // leads to.
    res.extraHeaders = {"Location: http://nft.example.invalid/final"};
    return res;
  });
  LogCapture log;
  TextReply reply;
  HttpClient::Send(*host, HttpRequest::Get(server.Url("/away")), reply.Callback());
  ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
  EXPECT_EQ(reply.text, std::nullopt);
  EXPECT_EQ(ErrorLines(log), 1);
}

TEST_F(HttpClientTest, PostAnswered303GoesOnAsGetToTheSameHostWithItsToken) {
  LoopbackServer server([](const LoopbackServer::Request& r) {
    if (r.target == "/post") {
      Response res{303, ""};
      res.extraHeaders = {"Location: /done"};
      return res;
    }
    return Response{200, r.method + (r.Has("authorization") ? " with token" : "")};
  });
  TextReply reply;
  HttpClient::Send(*host, HttpRequest::Post(server.Url("/post"), {{"a", "1"}}).Header("authorization", "t"),
                   reply.Callback());
  ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
  // Same host: the token goes along.
  EXPECT_EQ(reply.text, "GET with token");
}


// Another port on the same host is another origin: the token stays behind. A 307 or 308 would
// send the form or the token again, so it is not followed at all.
TEST_F(HttpClientTest, RedirectsKeepFormsAndTokensFromOtherOriginsAndNever307ASecret) {
  LoopbackServer other([](const LoopbackServer::Request& r) {
    return Response{200, r.method + (r.Has("authorization") ? " token" : "") + (r.body.empty() ? "" : " body")};
  });
  const std::string away = other.Url("/landed");
  LoopbackServer first([&](const LoopbackServer::Request& r) {
    // Has to come before the stoi below: /landed holds no status, and the "and" that substr(2, 3)
    // would cut from it makes stoi throw.
    if (r.target == "/landed") return Response{200, r.method + (r.Has("authorization") ? " token" : "")};
    // In /o302 the letter picks the other server and the digits are the status: substr(2, 3) skips
    // the slash and the letter.
    Response res{std::stoi(r.target.substr(2, 3)), ""};
    res.extraHeaders = {"Location: " + (r.target[1] == 'o' ? away : std::string("/landed"))};
    return res;
  });
  // In this table a 301, 302 or 303 is followed as a GET without the form. A 307 is followed only
  // for the GET that has no token; with a form or a token it ends in none, even on the same
  // origin.
  struct Case {
    const char* path;  // /o… to the other port, /s… to the same origin; then the status
    bool post, token;
    std::optional<std::string> text;
  } cases[] = {
      {"/o302", false, true, "GET"},          {"/o303", true, true, "GET"},
      {"/o301", true, false, "GET"},          {"/s302", false, true, "GET token"},
      {"/o307", false, false, "GET"},         {"/o307", true, false, std::nullopt},
      {"/o308", false, true, std::nullopt},   {"/s307", true, false, std::nullopt},
      {"/s308", false, true, std::nullopt},
  };
  // How many requests the other server had seen by the end of the previous case. Its list grows
  // over the table, so a redirect that was not followed shows as an unchanged count.
  size_t otherSeen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.post ? " post" : " get") + (c.token ? " token" : ""));
    HttpRequest req = c.post ? HttpRequest::Post(first.Url(c.path), {{"mnemonic", "secret words"}})
                             : HttpRequest::Get(first.Url(c.path));
    if (c.token) req.Header("authorization", "t0ken");
    TextReply reply;
    HttpClient::Send(*host, req, reply.Callback());
    ASSERT_TRUE(StepUntil(world, [&] { return reply.calls > 0; }));
    EXPECT_EQ(reply.text, c.text);
    if (!c.text && c.path[1] == 'o') {
      EXPECT_EQ(other.requests().size(), otherSeen);
    }
    otherSeen = other.requests().size();
  }
  // Looks at every request that reached the other server, four in this table, so a header or form
  // carried along would show whatever the reply text said.
  for (const auto& r : other.requests()) {
    EXPECT_FALSE(r.Has("authorization"));
    EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
