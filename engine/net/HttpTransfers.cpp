/*
 * Keeps the transfers in start order and hands each outcome to its callback, whichever backend
 * moves the bytes. Start queues even a refused request; Poll has the bytes moved, or recorded
 * replies matched, then shifts the ready transfers to m_delivering, where Deliver runs the
 * callbacks. That split lets a callback start or cancel requests without disturbing the list being
 * walked. The observer, the replay switch and the recorded replies are shared by every HttpSystem
 * in the process.
 */
#include "engine/net/HttpTransfers.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRules.h"

namespace engine {

namespace {

void EraseEmpty(std::vector<std::unique_ptr<HttpTransfer>>& list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

HttpSystem::ReplyObserver g_replyObserver;
bool g_fromRecording = false;
std::deque<std::pair<std::string, HttpSystem::Reply>> g_recordedReplies;

}  // namespace

std::string BodyOverLimit(size_t cap) { return "reply body over the limit of " + std::to_string(cap) + " bytes"; }

HttpHandle HttpTransfers::Start(Component& host, HttpRequest request, HttpSystem::Done done) {
  std::unique_ptr<HttpTransfer> t = Make();
  // Ids are not reused, so a handle kept after delivery matches nothing in Cancel.
  t->id = m_nextId++;
  t->host = Ref<Component>(&host);
  t->url = request.url;
  t->done = std::move(done);
  t->refusal = RequestRefusal(request);
  // A replay's request waits for its recorded reply instead.
  if (t->refusal.empty() && !g_fromRecording) t->refusal = Begin(*t, std::move(request));
  HttpHandle h{t->id};
  m_transfers.push_back(std::move(t));
  return h;
}

// A callback may call this while Deliver walks m_delivering by index, so there the slot is emptied
// and not erased. m_transfers is not being walked then and can shrink.
void HttpTransfers::Cancel(HttpHandle handle) {
  for (auto& t : m_delivering)
    if (t && t->id == handle.id) t.reset();
  for (auto& t : m_transfers)
    if (t && t->id == handle.id) t.reset();
  EraseEmpty(m_transfers);
}

void HttpTransfers::DropAll() {
  m_delivering.clear();
  m_transfers.clear();
}

void HttpTransfers::DropDeadHosts() {
  for (auto& t : m_transfers)
    if (!HostAlive(t->host)) t.reset();
  EraseEmpty(m_transfers);
}

void HttpTransfers::Poll() {
  DropDeadHosts();
  if (m_transfers.empty()) return;
  if (g_fromRecording)
    AnswerRecorded();
  else
    Progress();
  m_delivering.clear();
  for (auto& t : m_transfers)
    if (t->ready()) m_delivering.push_back(std::move(t));
  EraseEmpty(m_transfers);
  Deliver();
}

// Takes the replies in queue order. With replies a, b, a and two requests for a, the first a
// answers the older request, which then counts as ready, b stays queued, and the last a answers
// the newer one.
void HttpTransfers::AnswerRecorded() {
  for (auto q = g_recordedReplies.begin(); q != g_recordedReplies.end();) {
    auto waiting = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const auto& t) {
      return !t->ready() && HttpSystem::PathWord(t->url) == q->first;
    });
    if (waiting == m_transfers.end()) {
      ++q;
      continue;
    }
    (*waiting)->recorded = std::move(q->second);
    q = g_recordedReplies.erase(q);
  }
}

void HttpTransfers::Deliver() {
  // Callbacks may start, cancel or deactivate anything; each host is checked again.
  for (size_t i = 0; i < m_delivering.size(); ++i) {
    std::unique_ptr<HttpTransfer>& t = m_delivering[i];
    if (!t || !HostAlive(t->host)) continue;
    HttpSystem::Reply reply;
    if (t->recorded)
      reply = std::move(*t->recorded);
    else if (!t->refusal.empty())
      reply.error = t->refusal;
    else
      Answer(*t, reply);
    reply.ok = reply.error.empty();
    if (!reply.ok) {
      reply.body.clear();
      Log::Error(t->url + "\n" + reply.error);
    }
    if (g_replyObserver && t->refusal.empty()) g_replyObserver(HttpSystem::PathWord(t->url), reply);
    // The transfer is gone before its callback runs, so a callback that cancels its own handle
    // finds nothing left to destroy.
    HttpSystem::Done cb = std::move(t->done);
    t.reset();
    if (cb) cb(reply);
  }
  m_delivering.clear();
}

void HttpTransfers::WaitForActivity(int timeoutMs) {
  if (m_transfers.empty() || g_fromRecording) return;  // a replay has no sockets to wait on
  for (auto& t : m_transfers)
    if (t->ready()) return;
  Wait(std::max(0, timeoutMs));
}

void HttpTransfers::WaitForReplies(int timeoutMs) {
  if (g_fromRecording) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  for (;;) {
    DropDeadHosts();
    // Runs before the time check, so even a timeout of 0 moves the bytes once.
    Progress();
    if (std::all_of(m_transfers.begin(), m_transfers.end(), [](const auto& t) { return t->ready(); })) return;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    // Waits at most 100 ms at a time (250 left with no activity gives 100, 100 and 50), so that
    // hosts that die meanwhile are noticed.
    Wait(static_cast<int>(std::min<long long>(left, 100)));
  }
}

// The system's side is the same for every backend; each backend's file makes its own
// HttpTransfers in HttpSystem's constructor.
HttpSystem::~HttpSystem() = default;

HttpHandle HttpSystem::Start(Component& host, HttpRequest request, Done done) {
  return m_transfers->Start(host, std::move(request), std::move(done));
}

void HttpSystem::Cancel(HttpHandle handle) { m_transfers->Cancel(handle); }
size_t HttpSystem::inFlight() const { return m_transfers->inFlight(); }
void HttpSystem::WaitForActivity(int timeoutMs) { m_transfers->WaitForActivity(timeoutMs); }
void HttpSystem::WaitForReplies(int timeoutMs) { m_transfers->WaitForReplies(timeoutMs); }
void HttpSystem::EarlyUpdate() { m_transfers->Poll(); }

void HttpSystem::SetReplyObserver(ReplyObserver observer) { g_replyObserver = std::move(observer); }

void HttpSystem::AnswerFromRecording(bool on) {
  // Switching either way also drops the queued replies, so those left from one recording cannot
  // answer the next.
  g_fromRecording = on;
  g_recordedReplies.clear();
}

bool HttpSystem::answeringFromRecording() { return g_fromRecording; }

void HttpSystem::QueueRecordedReply(std::string word, Reply reply) {
  g_recordedReplies.emplace_back(std::move(word), std::move(reply));
}

// The query is cut first because it may hold slashes: "/v1/login?next=/home" gives "login". A path
// ending in a slash gives an empty word, and text without a slash is returned whole.
std::string HttpSystem::PathWord(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  size_t slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace engine
