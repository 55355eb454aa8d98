/*
 * Gives the operations their tools: the clock, the service's address, the log, a queue limiting
 * how many callers compute at once, and the readers that turn request fields into checked values.
 * The readers go through Find, which tests presence, length and plain text in that order, then
 * check the form themselves and throw the caller's Refusal. CoreQueue keeps its free turns and its
 * waiters under one mutex; a Turn holds its place until it is destroyed, so the queue must outlive
 * it.
 */
#include "service/ops/Context.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "service/LogLine.h"
#include "service/Validation.h"

namespace nftservice {

static int CoresOfThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed affinity call counts as one core, so work still goes through, one caller at a time.
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

CoreQueue::CoreQueue() : CoreQueue(CoresOfThisProcess()) {}

CoreQueue::CoreQueue(int cores) : m_free(std::max(1, cores)) {}

long long CoreQueue::Asked() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_asked;
}

CoreQueue::Turn::Turn(CoreQueue& q) : m_q(q) {
  std::unique_lock<std::mutex> lock(q.m_mutex);
  ++q.m_asked;
  // A newcomer takes a free turn only when nobody waits, which keeps the order of arrival.
  if (q.m_free > 0 && q.m_waiting.empty()) {
    --q.m_free;
    return;
  }
  // The queue points at this stack object, which is good because the constructor stays here until
  // an ending turn has taken it off the queue and set `go`.
  Waiter me;
  q.m_waiting.push_back(&me);
  me.cv.wait(lock, [&] { return me.go; });
}

// The turn passes straight to the first waiter, if any.
CoreQueue::Turn::~Turn() {
  std::lock_guard<std::mutex> lock(m_q.m_mutex);
  if (m_q.m_waiting.empty()) {
    ++m_q.m_free;
    return;
  }
  Waiter* next = m_q.m_waiting.front();
  m_q.m_waiting.pop_front();
  // The lock is still held: once the waiter sees `go` it returns and its condition variable is
  // gone, so a notify after unlocking could touch a dead object. m_free does not change, since the
  // turn only changes hands.
  next->go = true;
  next->cv.notify_one();
}

long long Context::Now() const {
  if (opt.clock) return opt.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A wildcard listener is reached on loopback by this machine's own clients.
std::string Context::Origin() const {
  // Other IPv6 addresses get brackets to keep their colons apart from the port: "::1" with port
  // 8443 ends as [::1]:8443.
  std::string host = opt.host;
  if (host == "0.0.0.0")
    host = "127.0.0.1";
  else if (host == "::")
    host = "[::1]";
  else if (host.find(':') != std::string::npos)
    host = "[" + host + "]";
  return "https://" + host + ":" + std::to_string(port);
}

void Context::Log(const std::string& line) const {
  if (opt.quiet) return;
  if (opt.jsonLog)
    std::cerr << JsonLogLine(line.rfind("error", 0) == 0 ? "error" : "info", line) << std::endl;
  else
    std::cerr << "nft-service: " << line << std::endl;
}

const std::string* Call::Find(const char* key, bool required, size_t max) const {
  auto it = fields.find(key);
  if (it == fields.end()) {
    if (required) throw BadRequest{std::string("The field \"") + key + "\" is missing"};
    return nullptr;
  }
  if (it->second.size() > max) throw BadRequest{std::string("The field \"") + key + "\" is too long"};
  if (!PlainText(it->second)) throw BadRequest{std::string("The field \"") + key + "\" is not plain text"};
  return &it->second;
}

std::string Call::Text(const char* key, size_t max) const { return *Find(key, true, max); }

std::string Call::Words(const char* key, size_t max) const {
  auto it = fields.find(key);
  if (it == fields.end()) return Text(key, max);
  std::string spaced = it->second;
  for (char& ch : spaced)
    if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
  // Line breaks become spaces before Find's plain-text check, in a copy that holds just this
  // field; the request's own fields stay as they came.
  Fields one{{key, spaced}};
  return Call{ctx, one, now, user, tokenHash, peer}.Text(key, max);
}

std::string Call::OptionalText(const char* key, size_t max) const {
  const std::string* s = Find(key, false, max);
  return s ? *s : std::string();
}

long long Call::Id(const char* key, const Refusal& bad, size_t max) const {
  auto id = Digits(*Find(key, true, max), 15);
  if (!id) throw bad;
  return *id;
}

std::optional<long long> Call::OptionalId(const char* key, const Refusal& bad, size_t max) const {
  const std::string* s = Find(key, false, max);
  if (!s || s->empty()) return std::nullopt;
  auto id = Digits(*s, 15);
  if (!id) throw bad;
  return id;
}

std::vector<long long> Call::IdList(const char* key, const Refusal& bad) const {
  const std::string* s = Find(key, false, 4096);
  std::vector<long long> ids;
  if (!s) return ids;
  size_t at = 0;
  while (at < s->size()) {
    size_t comma = s->find(',', at);
    auto id = Digits(std::string_view(*s).substr(at, comma == std::string::npos ? std::string::npos : comma - at), 15);
    // "12,7" gives 12 and 7, and "12," gives 12, because the loop ends once `at` reaches the end
    // of the text. One bad piece refuses the whole list.
    if (!id) throw bad;
    ids.push_back(*id);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return ids;
}

long long Call::Amount(const char* key, int decimals, const Refusal& bad) const {
  auto amount = ParseAmount(*Find(key, true, 64), decimals);
  if (!amount || *amount < 1) throw bad;
  return *amount;
}

std::string Call::Email(const char* key, const Refusal& bad) const {
  std::string e = *Find(key, true, 254);
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (auto& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (!PlausibleEmail(e)) throw bad;
  return e;
}

std::string Call::Word(const char* key, size_t max, const Refusal& bad) const {
  const std::string& s = *Find(key, true, max);
  if (!MadeOf(s, kLetterChars, 1, max, "0123456789_.-")) throw bad;
  return s;
}

}  // namespace nftservice
