// Delivery as every HTTP backend shares it, driven by a scripted backend: no sockets, so the
// order of finishing and polling is exactly the one each case sets up.
#include "engine/net/HttpTransfers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/net/LoopbackServer.h"

namespace {

using engine::HttpRequest;
using engine::HttpSystem;
using engine::LogCapture;
using engine::LogLevel;
using net_test::NetTestHost;

// Transfers finish when the test says so; a request to ".../unstartable" cannot be started.
class ScriptedTransfers : public engine::HttpTransfers {
 public:
  // Transfers write to the stopped list as they are destroyed. That list is a member of this class
  // and is gone by the time the base destructor runs, so they must be dropped here.
  ~ScriptedTransfers() override { DropAll(); }

  std::vector<std::string> begun;    // requests that reached the backend
  std::vector<std::string> stopped;  // transfers destroyed, delivered or not
  // Counts the waits that reached the backend, not the calls to WaitForActivity.
  int waits = 0;

  // Marks the transfer as finished without calling anyone back; that is left to the next Poll.
  // Transfers are found by address, so each test gives its requests different ones. An address
  // with no live transfer has no effect.
  void Finish(const std::string& url, long status, std::string body) {
    for (auto& t : transfers())
      if (t->url == url) {
        auto& s = static_cast<Transfer&>(*t);
        s.finished = true;
        s.status = status;
        s.body = std::move(body);
      }
  }

 private:
  struct Transfer : engine::HttpTransfer {
    std::vector<std::string>* stopped = nullptr;
    long status = 0;
    std::string body;
    ~Transfer() override { stopped->push_back(url); }
  };

  // The list pointer must be set before the transfer can be destroyed, because the destructor uses
  // it unchecked.
  std::unique_ptr<engine::HttpTransfer> Make() override {
    auto t = std::make_unique<Transfer>();
    t->stopped = &stopped;
    return t;
  }
  // An empty result means started; other text is the reason for the failure and ends up in the
  // log. The address is recorded first, so an unstartable request counts as begun.
  std::string Begin(engine::HttpTransfer&, HttpRequest r) override {
    begun.push_back(r.url);
    return r.url.ends_with("/unstartable") ? "cannot start the transfer" : "";
  }
  // Fills in the body even for an error status. The shared delivery code clears it before the
  // callback, which the tests rely on to see that step work.
  void Answer(engine::HttpTransfer& t, HttpSystem::Reply& reply) override {
    auto& s = static_cast<Transfer&>(t);
    reply.status = s.status;
    reply.body = s.body;
    if (s.status >= 400) reply.error = "HTTP " + std::to_string(s.status);
  }
  void Wait(int) override { ++waits; }
};

struct Got {
  bool ok;
  long status;
  std::string body;
};

// The transfers are declared after the world and so are destroyed before it, while their hosts'
// world still exists.
struct HttpTransfersTest : ::testing::Test {
  engine::World world;
  ScriptedTransfers http;
  std::vector<std::pair<std::string, Got>> got;

  NetTestHost* Host(const char* name) { return engine::GameObject::Create(name)->AddComponent<NetTestHost>(); }
  engine::HttpHandle Get(NetTestHost& host, const std::string& url, std::function<void()> then = {}) {
    return http.Start(host, HttpRequest::Get(url), [this, url, then](HttpSystem::Reply& r) {
      // Copies the reply's fields, then runs the follow-up, so anything that does happens after
      // this reply has been noted.
      got.push_back({url, {r.ok, r.status, r.body}});
      if (then) then();
    });
  }
  std::vector<std::string> Delivered() const {
    std::vector<std::string> urls;
    for (const auto& [url, reply] : got) urls.push_back(url);
    return urls;
  }
};

// Five requests cover the ways to end: success, error status, refused address, failed start and
// still running.
TEST_F(HttpTransfersTest, RepliesComeInStartOrderAtThePollAndEachFailureLogsOneLine) {
  const std::string a = "https://a.example/ok", b = "https://a.example/broken", c = "ftp://a.example/refused",
                    d = "https://a.example/unstartable", e = "https://a.example/slow";
  NetTestHost* host = Host("Host");
  LogCapture log;
  for (const std::string& url : {a, b, c, d, e}) Get(*host, url);
  EXPECT_EQ(http.begun, (std::vector<std::string>{a, b, d, e})) << "a refused address never reaches the backend";
  http.WaitForActivity(100);
  EXPECT_EQ(http.waits, 0) << "a refused transfer is ready to deliver: no waiting";

  http.Poll();  // only the refusals are ready
  // These two overtake a and b, which started earlier: start order holds among the transfers that
  // are ready, and an unfinished one holds up nobody.
  EXPECT_EQ(Delivered(), (std::vector<std::string>{c, d}));
  http.WaitForActivity(100);
  // With a, b and e all unfinished there is nothing to deliver, so this time the wait goes
  // through.
  EXPECT_EQ(http.waits, 1);

  got.clear();
  // Finished in reverse, b before a, to show that delivery follows the order of starting.
  http.Finish(b, 500, "{\"error\":\"inside\"}");
  http.Finish(a, 200, "body");
  http.WaitForActivity(100);
  EXPECT_EQ(http.waits, 1);
  http.Poll();
  ASSERT_EQ(Delivered(), (std::vector<std::string>{a, b}));
  EXPECT_TRUE(got[0].second.ok);
  EXPECT_EQ(got[0].second.body, "body");
  EXPECT_FALSE(got[1].second.ok);
  EXPECT_EQ(got[1].second.status, 500);
  EXPECT_EQ(got[1].second.body, "") << "a failure calls back with no body";
  EXPECT_EQ(http.inFlight(), 1u);

  int errors = 0;
  for (const auto& l : log.lines()) errors += l.level == LogLevel::Error;
  // One line each for b, c and d; the success and the running transfer add none.
  EXPECT_EQ(errors, 3);
  EXPECT_TRUE(log.Contains(b + "\nHTTP 500", LogLevel::Error));
  EXPECT_TRUE(log.Contains(d + "\ncannot start the transfer", LogLevel::Error));
  EXPECT_TRUE(log.Mentions(c + "\n"));
}

// What a callback does to the others delivered in the same poll: cancelled and silenced ones get
// no callback, one it starts waits for a later poll; a gone host's transfer is stopped unheard.
TEST_F(HttpTransfersTest, ACallbackMayCancelOrSilenceTheOthersOfItsPoll) {
  NetTestHost* host = Host("Host");
  NetTestHost* other = Host("Other");
  NetTestHost* gone = Host("Gone");
  const std::string first = "https://a.example/first", cancelled = "https://a.example/cancelled",
                    third = "https://a.example/third", silenced = "https://b.example/silenced",
                    orphan = "https://c.example/orphan", next = "https://a.example/next";
  // Declared ahead of the first request because its callback uses the handle by reference; the
  // handle is assigned before the poll that runs the callback.
  engine::HttpHandle toCancel;
  Get(*host, first, [&] {
    http.Cancel(toCancel);
    other->gameObject().SetActive(false);
    Get(*host, next);
    // The new transfer is finished while the poll is still running, so if it waits for the next
    // poll, that is by rule and not for lack of an answer.
    http.Finish(next, 200, "");
  });
  toCancel = Get(*host, cancelled);
  Get(*host, third);
  Get(*other, silenced);
  Get(*gone, orphan);
  for (const std::string& url : {first, cancelled, third, silenced, orphan}) http.Finish(url, 200, url);
  // Removed at once, so the host is already gone when the poll reaches its finished transfer.
  engine::DestroyImmediate(&gone->gameObject());

  http.Poll();
  EXPECT_EQ(Delivered(), (std::vector<std::string>{first, third}));
  for (const std::string& url : {cancelled, silenced, orphan})
    EXPECT_NE(std::find(http.stopped.begin(), http.stopped.end(), url), http.stopped.end()) << url;
  // The one left is the request started inside the callback.
  EXPECT_EQ(http.inFlight(), 1u);

  other->gameObject().SetActive(true);  // an abandoned transfer stays abandoned
  http.Poll();
  EXPECT_EQ(Delivered(), (std::vector<std::string>{first, third, next}));
  EXPECT_EQ(http.inFlight(), 0u);
}

// A recording sees each reply handed to the game with its path word (not the refusals, which a
// replay makes again by itself). A replay sends nothing: each recorded reply answers the oldest
// waiting request with its word at the next poll, one made later at the poll after it.
TEST_F(HttpTransfersTest, ARecordingSeesTheRepliesAndItsReplayAnswersFromThem) {
  NetTestHost* host = Host("Host");
  std::vector<std::string> seen;
  HttpSystem::SetReplyObserver([&](const std::string& word, const HttpSystem::Reply& r) {
    seen.push_back(word + " " + std::to_string(r.status) + " " + (r.ok ? r.body : r.error));
  });
  const std::string status = "https://a.example/api/v1/server:status?x=1", login = "https://a.example/api/v1/wallet:login";
  Get(*host, status);
  Get(*host, "ftp://a.example/api/v1/refused");
  http.Finish(status, 200, "up");
  LogCapture log;
  http.Poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"server:status 200 up"}));

  got.clear();
  seen.clear();
  http.begun.clear();
  HttpSystem::AnswerFromRecording(true);
  HttpSystem::Reply up, refused;
  up.status = 200;
  up.body = "up";
  refused.status = 500;
  refused.error = "HTTP 500";
  HttpSystem::QueueRecordedReply("wallet:login", refused);
  HttpSystem::QueueRecordedReply("server:status", up);
  HttpSystem::QueueRecordedReply("tasks:list", up);
  Get(*host, status);
  Get(*host, login);
  http.WaitForActivity(100);
  EXPECT_EQ(http.waits, 0) << "a replay has no sockets to wait on";
  http.Poll();
  EXPECT_TRUE(http.begun.empty()) << "nothing reaches the backend";
  ASSERT_EQ(Delivered(), (std::vector<std::string>{status, login}));
  EXPECT_EQ(got[0].second.body, "up");
  EXPECT_FALSE(got[1].second.ok);
  EXPECT_TRUE(log.Contains(login + "\nHTTP 500", LogLevel::Error));
  const std::string tasks = "https://a.example/api/v1/tasks:list";
  Get(*host, tasks);
  http.Poll();
  EXPECT_EQ(Delivered(), (std::vector<std::string>{status, login, tasks}));
  EXPECT_EQ(seen, (std::vector<std::string>{"server:status 200 up", "wallet:login 500 HTTP 500", "tasks:list 200 up"}))
      << "a replay recorded again gives the same replies";
  HttpSystem::AnswerFromRecording(false);
  HttpSystem::SetReplyObserver({});
}

}  // namespace
