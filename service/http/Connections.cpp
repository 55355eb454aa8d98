#include "service/http/Connections.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

#include "service/http/Guard.h"

namespace nftservice {

// What a request head says about its body, read as the request reader reads it.
struct BodyShape {
  bool expected = false;  // the method carries a body
  bool chunked = false;
  bool hasLength = false;
  unsigned long long length = 0;
  bool expectContinue = false;
};

namespace {

constexpr long long kNever = LLONG_MAX;
constexpr int kWriteMs = 10000;         // a reply the peer does not take in this long is dropped
constexpr int kDrainMs = 500;           // after a 431: the peer's unread head, read and thrown away
constexpr size_t kDrainBytes = 1u << 20;
constexpr size_t kBlockingBytes = 256 * 1024;  // a reply gathered past this is sent while it is made
constexpr long long kHeldUpMs = 100;    // a worker on one step this long counts as held up
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool NoCaseEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

BodyShape ShapeOf(std::string_view head) {
  BodyShape s;
  const std::string_view method = head.substr(0, head.find(' '));
  s.expected = method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI" || method == "DELETE";
  size_t at = head.find('\n');
  while (at != std::string_view::npos && at + 1 < head.size()) {
    const size_t end = head.find('\n', at + 1);
    std::string_view line = head.substr(at + 1, (end == std::string_view::npos ? head.size() : end) - at - 1);
    at = end;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (NoCaseEqual(name, "content-length") && !s.hasLength) {
      s.hasLength = true;
      s.length = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (NoCaseEqual(name, "transfer-encoding") && !s.chunked) {
      s.chunked = NoCaseEqual(value, "chunked");
    } else if (NoCaseEqual(name, "expect")) {
      s.expectContinue = NoCaseEqual(value, "100-continue");
    }
  }
  return s;
}

// Whether `body` holds a whole chunked body (its last chunk and the trailer's blank line).
bool ChunkedWhole(std::string_view body) {
  size_t at = 0;
  for (;;) {
    const size_t eol = body.find('\n', at);
    if (eol == std::string_view::npos) return false;
    const unsigned long long size = std::strtoull(std::string(body.substr(at, eol - at)).c_str(), nullptr, 16);
    at = eol + 1;
    if (size == 0) break;
    if (size > body.size() || at + size + 2 > body.size()) return false;
    at += size + 2;
  }
  for (;;) {  // trailer lines up to a blank one
    const size_t eol = body.find('\n', at);
    if (eol == std::string_view::npos) return false;
    if (eol == at || (eol == at + 1 && body[at] == '\r')) return true;
    at = eol + 1;
  }
}

short PollFor(int sslError) {
  return sslError == SSL_ERROR_WANT_READ ? POLLIN : sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
}

}  // namespace

std::string SocketAddress(int fd, bool local, int* port) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if ((local ? ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len)
             : ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)) != 0)
    return "";
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
    if (port) *port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
    if (port) *port = ntohs(v6->sin6_port);
  }
  return buf;
}

struct PeerLink {
  enum class State { Handshake, Head, Body, Writing, Draining };
  PeerLink(int f, SSL* s, const std::string& p, const GuardLimits& limits) : fd(f), ssl(s), peer(p), meter(limits) {
    SocketAddress(fd, false, &peerPort);
    local = SocketAddress(fd, true, &localPort);
  }
  int fd;
  SSL* ssl;
  std::string peer, local;
  int peerPort = 0, localPort = 0;
  State state = State::Handshake;
  bool added = false, cut = false, eof = false, closeAfter = false, lingering = false, continued = false;
  std::atomic<long long> deadline{kNever};
  std::string in, out;  // bytes read and not yet served; the reply not yet sent
  size_t start = 0, metered = 0, headLen = 0, sent = 0, served = 0, drained = 0;
  HeadMeter meter;
  BodyShape shape;
};

namespace {

// One whole request as the request reader takes it; the reply is gathered for one write, and
// sent while it is made only when it grows large.
class RequestStream : public httplib::Stream {
 public:
  RequestStream(PeerLink& c, size_t end) : m_c(c), m_at(c.start), m_end(end), m_dropContinue(c.continued) {}
  size_t at() const { return m_at; }
  bool failed() const { return m_failed; }
  bool is_readable() const override { return m_at < m_end; }
  bool is_writable() const override { return !m_failed; }
  ssize_t read(char* ptr, size_t size) override {
    size = std::min(size, m_end - m_at);
    std::memcpy(ptr, m_c.in.data() + m_at, size);
    m_at += size;
    return static_cast<ssize_t>(size);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (m_failed) return -1;
    // The interim reply went out while the body was awaited; the reader would send it again.
    if (std::exchange(m_dropContinue, false) && std::string_view(ptr, size) == kContinue)
      return static_cast<ssize_t>(size);
    m_c.out.append(ptr, size);
    if (m_c.out.size() - m_c.sent >= kBlockingBytes && !SendNow()) m_failed = true;
    return m_failed ? -1 : static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = m_c.peer;
    port = m_c.peerPort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = m_c.local;
    port = m_c.localPort;
  }
  socket_t socket() const override { return m_c.fd; }

 private:
  // A large reply (a file of the page) waits for the peer here, as long as a reply may.
  bool SendNow() {
    const long long deadline = NowMs() + kWriteMs;
    while (m_c.sent < m_c.out.size()) {
      int n = SSL_write(m_c.ssl, m_c.out.data() + m_c.sent, static_cast<int>(std::min<size_t>(m_c.out.size() - m_c.sent, INT_MAX)));
      if (n > 0) {
        m_c.sent += static_cast<size_t>(n);
        continue;
      }
      pollfd p{m_c.fd, PollFor(SSL_get_error(m_c.ssl, n)), 0};
      const long long left = deadline - NowMs();
      if (!p.events || left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    }
    m_c.out.clear();
    m_c.sent = 0;
    return true;
  }

  PeerLink& m_c;
  size_t m_at, m_end;
  bool m_dropContinue, m_failed = false;
};

}  // namespace

Connections::Connections(SSL_CTX* ctx, const GuardLimits& limits, size_t bodyMax, Serve serve,
                         std::function<void(const std::string&)> leave)
    : m_ctx(ctx), m_limits(limits), m_bodyMax(bodyMax), m_serve(std::move(serve)), m_leave(std::move(leave)) {
  m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (m_epoll < 0) throw std::runtime_error("cannot make an epoll set");
  // As many as the cores the service may use: more would only take turns.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  int n = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  n = std::clamp(n, 1, std::max(1, m_limits.threads));
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int i = 0; i < n; ++i) AddWorker();
  m_watchman = std::thread([this] { Watch(); });
}

Connections::~Connections() {
  m_stop = true;
  m_watchman.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    workers.swap(m_workers);
  }
  for (auto& w : workers) w.join();
  while (!m_open.empty()) Close(**m_open.begin());
  ::close(m_epoll);
}

// Called with m_mutex held.
void Connections::AddWorker() {
  std::atomic<long long>& busy = m_busySince.emplace_back(0);  // stays where it is as the deque grows
  m_workers.emplace_back([this, &busy] { Work(busy); });
}

void Connections::Add(int fd, const std::string& peer) {
  SSL* ssl = SSL_new(m_ctx);
  if (!ssl || SSL_set_fd(ssl, fd) != 1) {
    if (ssl) SSL_free(ssl);
    ::close(fd);
    m_leave(peer);
    return;
  }
  // A record's header and body in one read(); a reply sent in parts from where it stopped.
  SSL_set_read_ahead(ssl, 1);
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_set_accept_state(ssl);
  auto* c = new PeerLink(fd, ssl, peer, m_limits);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.insert(c);
  }
  Arm(*c, EPOLLIN, NowMs() + m_limits.handshakeMs);
}

void Connections::Work(std::atomic<long long>& busy) {
  while (!m_stop) {
    epoll_event ev{};
    if (::epoll_wait(m_epoll, &ev, 1, 100) != 1) continue;
    busy = NowMs();
    ERR_clear_error();
    Step(*static_cast<PeerLink*>(ev.data.ptr));
    busy = 0;
  }
}

// Cuts connections past their deadline (the worker that next holds one sees its end) and adds
// workers while all of them are held up.
void Connections::Watch() {
  while (!m_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long now = NowMs();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (PeerLink* c : m_open)
      if (!c->cut && c->deadline.load() < now) {
        c->cut = true;
        ::shutdown(c->fd, SHUT_RDWR);
      }
    bool allHeld = true;
    for (const auto& since : m_busySince) {
      const long long s = since.load();
      allHeld = allHeld && s != 0 && now - s > kHeldUpMs;
    }
    // Half as many again: a burst of held-up requests is met in a few rounds.
    const size_t most = static_cast<size_t>(std::max(1, m_limits.threads));
    for (size_t add = m_workers.size() / 2 + 1; allHeld && add > 0 && m_workers.size() < most; --add) AddWorker();
  }
}

// Hands the connection back to the epoll set: from here another worker may hold it, so
// nothing of it is touched after.
void Connections::Arm(PeerLink& c, unsigned events, long long deadlineMs) {
  c.deadline = deadlineMs;
  epoll_event ev{};
  ev.events = events | EPOLLONESHOT;
  ev.data.ptr = &c;
  const int op = std::exchange(c.added, true) ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
  if (::epoll_ctl(m_epoll, op, c.fd, &ev) != 0) Close(c);
}

void Connections::Close(PeerLink& c) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.erase(&c);
  }
  if (c.state != PeerLink::State::Handshake && !c.lingering) SSL_shutdown(c.ssl);
  ERR_clear_error();
  SSL_free(c.ssl);
  ::close(c.fd);
  m_leave(c.peer);
  delete &c;
}

void Connections::Step(PeerLink& c) {
  using State = PeerLink::State;
  if (c.state == State::Handshake) {
    const int n = SSL_accept(c.ssl);
    if (n != 1) {
      const short want = PollFor(SSL_get_error(c.ssl, n));
      if (!want) return Close(c);
      return Arm(c, want == POLLIN ? EPOLLIN : EPOLLOUT, c.deadline);
    }
    c.state = State::Head;
  }
  if (c.state == State::Draining) return Drain(c);
  if (c.state == State::Writing) {
    if (!Send(c)) return;
    if (c.eof) return Close(c);
    if (c.closeAfter) return Linger(c);
    c.state = State::Head;
  }
  while (Serving(c)) {
  }
}

// Reads what the peer sent and serves each whole request in it; true to go round again (more
// waits in OpenSSL's buffer), false once the connection is armed or closed. One read a round:
// with read-ahead it takes all that has arrived, and a second would mostly find nothing.
bool Connections::Serving(PeerLink& c) {
  char buf[16 * 1024];
  // Past as much as a request may be, what was read is served before more is.
  const bool full = c.in.size() - c.start >= m_limits.headBytes + m_bodyMax + sizeof buf;
  bool more = false;
  if (!full) {
    const int n = SSL_read(c.ssl, buf, sizeof buf);
    if (n > 0) {
      // A request's head is timed from its first byte.
      if (c.state == PeerLink::State::Head && c.in.size() == c.start) c.deadline = NowMs() + m_limits.headMs;
      c.in.append(buf, static_cast<size_t>(n));
      more = SSL_has_pending(c.ssl) == 1;
    } else {
      const int err = SSL_get_error(c.ssl, n);
      if (err == SSL_ERROR_WANT_WRITE) return Arm(c, EPOLLOUT, c.deadline), false;
      // Else nothing yet, or the peer's end, an error or the watchman's cut.
      c.eof = err != SSL_ERROR_WANT_READ;
    }
  }
  if (!Advance(c)) return false;
  if (c.eof) return Close(c), false;
  if (full || more) return true;
  const bool idle = c.state == PeerLink::State::Head && c.in.size() == c.start;
  const long long deadline = idle ? NowMs() + m_limits.idleMs : c.deadline.load();
  Arm(c, EPOLLIN, deadline);
  return false;
}

// Serves the whole requests read so far; false once the connection is armed or closed.
bool Connections::Advance(PeerLink& c) {
  using State = PeerLink::State;
  for (;;) {
    const std::string_view pending(c.in.data() + c.start, c.in.size() - c.start);
    if (c.state == State::Head) {
      if (c.metered < pending.size()) {
        const size_t before = c.meter.bytes();
        if (!c.meter.Take(pending.data() + c.metered, pending.size() - c.metered)) return Refuse(c), false;
        c.metered += c.meter.bytes() - before;
      }
      if (c.meter.inHead()) return true;
      c.headLen = c.meter.bytes();
      c.shape = ShapeOf(pending.substr(0, c.headLen));
      c.state = State::Body;
      c.deadline = NowMs() + m_limits.bodyMs;
    }
    const std::string_view body = pending.substr(c.headLen);
    const BodyShape& s = c.shape;
    const bool tooLarge = s.expected && !s.chunked && s.hasLength && s.length > m_bodyMax;
    const bool whole = !s.expected || tooLarge || body.size() >= m_bodyMax + 16 * 1024 ||
                       (s.chunked ? ChunkedWhole(body) : !s.hasLength || body.size() >= s.length);
    if (!whole) {
      if (s.expectContinue && !c.continued && !c.eof) {
        // The peer waits for this before it sends the body.
        c.continued = true;
        SSL_write(c.ssl, kContinue.data(), static_cast<int>(kContinue.size()));
      }
      return true;
    }
    if (tooLarge) c.closeAfter = true;  // its body is not read: nothing after it can be
    if (!Process(c)) return false;
  }
}

// One whole request through the routes, its reply sent; false once armed or closed.
bool Connections::Process(PeerLink& c) {
  const bool last = ++c.served >= m_limits.keepAliveRequests;
  RequestStream stream(c, c.in.size());
  bool closed = false;
  c.deadline = kNever;
  const bool ok = m_serve(stream, last, closed);
  c.start = stream.at();
  if (c.start == c.in.size()) {
    c.in.clear();
    c.start = 0;
  } else if (c.start > 64 * 1024) {
    c.in.erase(0, c.start);
    c.start = 0;
  }
  c.meter.BeginRequest();
  c.metered = 0;
  c.continued = false;
  c.state = PeerLink::State::Head;
  // A next request already begun is timed from here.
  if (c.start < c.in.size()) c.deadline = NowMs() + m_limits.headMs;
  if (!ok || closed || last || stream.failed()) c.closeAfter = true;
  if (!Send(c)) return false;
  if (c.closeAfter) return (c.eof ? Close(c) : Linger(c)), false;
  return true;
}

// Sends the gathered reply without waiting; false when it waits for the peer (armed) or failed
// (closed).
bool Connections::Send(PeerLink& c) {
  while (c.sent < c.out.size()) {
    const int n = SSL_write(c.ssl, c.out.data() + c.sent, static_cast<int>(std::min<size_t>(c.out.size() - c.sent, INT_MAX)));
    if (n > 0) {
      c.sent += static_cast<size_t>(n);
      continue;
    }
    const short want = PollFor(SSL_get_error(c.ssl, n));
    if (!want) return Close(c), false;
    if (c.state != PeerLink::State::Writing) {
      c.state = PeerLink::State::Writing;
      c.deadline = NowMs() + kWriteMs;
    }
    return Arm(c, want == POLLIN ? EPOLLIN : EPOLLOUT, c.deadline), false;
  }
  c.out.clear();
  if (c.out.capacity() > kBlockingBytes) c.out.shrink_to_fit();
  c.sent = 0;
  return true;
}

// A head over a cap: the 431, and the connection ends.
void Connections::Refuse(PeerLink& c) {
  c.out = HeadMeter::TooLargeReply();
  c.sent = 0;
  c.closeAfter = true;
  if (Send(c)) Linger(c);
}

// The end after a last reply: what the peer still sends (the rest of a head or body) is read
// and thrown away for a moment, so that the reply reaches it before unread bytes reset the line.
void Connections::Linger(PeerLink& c) {
  c.lingering = true;
  SSL_shutdown(c.ssl);
  ::shutdown(c.fd, SHUT_WR);
  c.state = PeerLink::State::Draining;
  Arm(c, EPOLLIN, NowMs() + kDrainMs);
}

void Connections::Drain(PeerLink& c) {
  char sink[4096];
  for (;;) {
    const ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
    if (n > 0 && (c.drained += static_cast<size_t>(n)) < kDrainBytes) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Arm(c, EPOLLIN, c.deadline);
    return Close(c);
  }
}

}  // namespace nftservice
