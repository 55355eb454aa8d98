/*
 * Keeps the transfers in start order and hands finished or refused ones to their callbacks once
 * per poll. Poll drops dead hosts, lets the backend move bytes, shifts what is ready from
 * m_transfers to m_delivering and then runs the callbacks. The two lists are separate so that
 * callbacks can start or cancel transfers during delivery.
 */
#include "engine/net/HttpTransfers.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRules.h"

namespace engine {

namespace {

void EraseEmpty(std::vector<std::unique_ptr<HttpTransfer>>& list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

}  // namespace

std::string BodyOverLimit(size_t cap) { return "reply body over the limit of " + std::to_string(cap) + " bytes"; }

HttpHandle HttpTransfers::Start(Component& host, HttpRequest request, HttpSystem::Done done) {
  std::unique_ptr<HttpTransfer> t = Make();
  // Ids start at 1, as 0 marks an empty handle.
  t->id = m_nextId++;
  t->host = Ref<Component>(&host);
  t->url = request.url;
  t->done = std::move(done);
  t->refusal = RequestRefusal(request);
  // A refused transfer is queued like the others, so its callback runs in a later delivery and
  // never inside Start.
  if (t->refusal.empty()) t->refusal = Begin(*t, std::move(request));
  HttpHandle h{t->id};
  m_transfers.push_back(std::move(t));
  return h;
}

void HttpTransfers::Cancel(HttpHandle handle) {
  // Slots here are emptied but not erased, because Deliver may be walking this list by index; it
  // skips empty ones.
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
  Progress();
  m_delivering.clear();
  for (auto& t : m_transfers)
    if (t->ready()) m_delivering.push_back(std::move(t));
  // The moved-out slots go before any callback runs, since other loops use the entries of
  // m_transfers without a null test.
  EraseEmpty(m_transfers);
  Deliver();
}

void HttpTransfers::Deliver() {
  // Callbacks may start, cancel or deactivate anything; each host is checked again.
  for (size_t i = 0; i < m_delivering.size(); ++i) {
    std::unique_ptr<HttpTransfer>& t = m_delivering[i];
    // A transfer skipped here gets no callback and no log line; the clear at the end destroys it.
    if (!t || !HostAlive(t->host)) continue;
    HttpSystem::Reply reply;
    if (!t->refusal.empty())
      reply.error = t->refusal;
    else
      Answer(*t, reply);
    reply.ok = reply.error.empty();
    if (!reply.ok) {
      reply.body.clear();
      Log::Error(t->url + "\n" + reply.error);
    }
    // The callback is taken out and the transfer destroyed before the call, so cancelling its own
    // handle from inside finds nothing.
    HttpSystem::Done cb = std::move(t->done);
    t.reset();
    if (cb) cb(reply);
  }
  m_delivering.clear();
}

void HttpTransfers::WaitForActivity(int timeoutMs) {
  if (m_transfers.empty()) return;
  // Something ready needs a poll, not socket activity, so waiting would only delay it.
  for (auto& t : m_transfers)
    if (t->ready()) return;
  Wait(std::max(0, timeoutMs));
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
void HttpSystem::EarlyUpdate() { m_transfers->Poll(); }

}  // namespace engine
