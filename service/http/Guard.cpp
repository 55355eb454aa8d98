#include "service/http/Guard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace nftservice {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, MsLeft(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

std::string PeerAddress(int fd, int* port = nullptr, bool local = false) {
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

// TLS on a non-blocking socket: every wait is bounded by the deadline of the request part
// being read, so a peer that trickles bytes cannot hold the connection past it.
class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(int fd, SSL* ssl, const GuardLimits& limits, std::string peer)
      : m_fd(fd), m_ssl(ssl), m_limits(limits), m_meter(limits), m_peer(std::move(peer)) {
    // The reader asks for both addresses on every request: looked up once.
    PeerAddress(fd, &m_peerPort);
    m_local = PeerAddress(fd, &m_localPort, true);
  }

  // Waits up to the idle time for the next request; false when none comes.
  bool NextRequest() {
    m_meter.BeginRequest();
    if (!Flush()) return false;
    if (is_readable()) return Arm(), true;
    if (!WaitFor(m_fd, POLLIN, Clock::now() + std::chrono::milliseconds(m_limits.idleMs))) return false;
    Arm();
    return true;
  }
  bool over() const { return m_meter.over(); }
  bool failed() const { return m_failed; }

  // With read-ahead a pipelined request may sit in OpenSSL's buffer, unseen by SSL_pending.
  bool is_readable() const override { return m_at < m_buf.size() || SSL_has_pending(m_ssl) == 1; }
  bool is_writable() const override { return !m_failed; }

  ssize_t read(char* ptr, size_t size) override {
    if (m_failed) return -1;
    if (m_at == m_buf.size() && !Fill()) return -1;
    size_t n = std::min(size, m_buf.size() - m_at);
    if (m_meter.inHead() && !m_meter.Take(m_buf.data() + m_at, n)) {
      // Over a cap: answer here, and the reader sees the end of the stream.
      const std::string& reply = HeadMeter::TooLargeReply();
      RawWrite(reply.data(), reply.size());
      m_failed = true;
      return -1;
    }
    std::memcpy(ptr, m_buf.data() + m_at, n);
    m_at += n;
    if (!m_meter.inHead() && !m_bodyArmed) {
      m_deadline = Clock::now() + std::chrono::milliseconds(m_limits.bodyMs);
      m_bodyArmed = true;
    }
    return static_cast<ssize_t>(n);
  }

  // The reader writes a reply's head and body apart: gathered here, they leave as one TLS
  // record and one segment (the client wakes once, not twice).
  ssize_t write(const char* ptr, size_t size) override {
    if (m_failed) return -1;
    m_out.append(ptr, size);
    if (m_out.size() >= kOutBytes && !Flush()) return -1;
    return static_cast<ssize_t>(size);
  }

  // Sends what was gathered; false when the peer does not take it.
  bool Flush() {
    if (m_failed) return false;
    if (m_out.empty()) return true;
    const bool sent = RawWrite(m_out.data(), m_out.size()) >= 0;
    m_out.clear();
    if (m_out.capacity() > 2 * kOutBytes) m_out.shrink_to_fit();
    if (!sent) m_failed = true;
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = m_peer;
    port = m_peerPort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = m_local;
    port = m_localPort;
  }
  socket_t socket() const override { return m_fd; }

 private:
  void Arm() {
    m_deadline = Clock::now() + std::chrono::milliseconds(m_limits.headMs);
    m_bodyArmed = false;
  }

  bool Fill() {
    // A reply may be waited for (100 Continue) before the peer sends more.
    if (!Flush()) return false;
    m_buf.resize(16 * 1024);
    m_at = 0;
    for (;;) {
      int n = SSL_read(m_ssl, m_buf.data(), static_cast<int>(m_buf.size()));
      if (n > 0) {
        m_buf.resize(static_cast<size_t>(n));
        return true;
      }
      int err = SSL_get_error(m_ssl, n);
      short want = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
      if (!want || !WaitFor(m_fd, want, m_deadline)) {
        m_buf.clear();
        m_failed = true;
        return false;
      }
    }
  }

  ssize_t RawWrite(const char* ptr, size_t size) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    size_t done = 0;
    while (done < size) {
      int n = SSL_write(m_ssl, ptr + done, static_cast<int>(std::min<size_t>(size - done, 1 << 30)));
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      int err = SSL_get_error(m_ssl, n);
      short want = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
      if (!want || !WaitFor(m_fd, want, deadline)) return -1;
    }
    return static_cast<ssize_t>(done);
  }

  static constexpr size_t kOutBytes = 16 * 1024;  // one full TLS record

  int m_fd;
  SSL* m_ssl;
  const GuardLimits& m_limits;
  HeadMeter m_meter;
  std::string m_peer, m_local;
  int m_peerPort = 0, m_localPort = 0;
  std::string m_buf, m_out;
  size_t m_at = 0;
  Clock::time_point m_deadline = Clock::now();
  bool m_bodyArmed = false, m_failed = false;
};

}  // namespace

void HeadMeter::BeginRequest() {
  m_inHead = true;
  m_bytes = m_lines = 0;
  m_last[0] = m_last[1] = m_last[2] = 0;
}

bool HeadMeter::Take(const char* data, size_t n) {
  for (size_t i = 0; i < n && m_inHead; ++i) {
    char c = data[i];
    ++m_bytes;
    if (c == '\n') {
      // "\r\n\r\n" or "\n\n" (what the reader takes as the blank line) ends the head.
      if (m_last[2] == '\n' || (m_last[2] == '\r' && m_last[1] == '\n')) {
        m_inHead = false;
        break;
      }
      ++m_lines;
    }
    m_last[0] = m_last[1];
    m_last[1] = m_last[2];
    m_last[2] = c;
    // The request line is not a header line.
    if (m_bytes > m_limits.headBytes || m_lines > m_limits.headerLines + 1) {
      m_over = true;
      return false;
    }
  }
  return true;
}

const std::string& HeadMeter::TooLargeReply() {
  static const std::string body =
      R"({"code":"431","data":null,"msg":"The request's headers are too many or too long","success":false})";
  static const std::string reply = "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body;
  return reply;
}

GuardedServer::GuardedServer(const char* cert, const char* key, GuardLimits limits)
    : httplib::SSLServer(cert, key), m_limits(limits) {}

void GuardedServer::SetBacklog(int backlog) {
  // listen() again on a listening socket only changes its queue length.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, backlog);
}

bool GuardedServer::Enter(const std::string& peer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int& n = m_open[peer];
  if (n >= m_limits.perAddress) return false;
  ++n;
  ++m_connections;
  return true;
}

void GuardedServer::Leave(const std::string& peer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_open.find(peer);
  if (it == m_open.end()) return;
  --m_connections;
  if (--it->second <= 0) m_open.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const std::string peer = PeerAddress(sock);
  if (!Enter(peer)) {
    // Over the cap: closed before any work, so that one address cannot hold every thread.
    ::close(sock);
    return false;
  }
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
  SSL* ssl = SSL_new(ssl_context());
  bool ok = false;
  if (ssl && SSL_set_fd(ssl, sock) == 1) {
    // A record's header and body in one read() rather than two.
    SSL_set_read_ahead(ssl, 1);
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_limits.handshakeMs);
    bool shook = false;
    for (;;) {
      int n = SSL_accept(ssl);
      if (n == 1) {
        shook = true;
        break;
      }
      int err = SSL_get_error(ssl, n);
      short want = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
      if (!want || !WaitFor(sock, want, deadline)) break;
    }
    if (shook) {
      GuardedStream stream(sock, ssl, m_limits, peer);
      size_t served = 0;
      while (is_running() && stream.NextRequest()) {
        bool closed = false;
        const bool last = ++served >= m_limits.keepAliveRequests;
        ok = process_request(stream, last, closed, [](httplib::Request&) {});
        if (!stream.Flush() || !ok || closed || last) break;
      }
      if (stream.over()) {
        // Lets the 431 reach the peer before the unread rest of its head resets the line.
        SSL_shutdown(ssl);
        ::shutdown(sock, SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        char sink[4096];
        for (size_t drained = 0; drained < (1u << 20) && WaitFor(sock, POLLIN, until);) {
          ssize_t n = ::recv(sock, sink, sizeof sink, 0);
          if (n <= 0) break;
          drained += static_cast<size_t>(n);
        }
      } else {
        SSL_shutdown(ssl);
      }
    }
  }
  ERR_clear_error();
  if (ssl) SSL_free(ssl);
  ::close(sock);
  Leave(peer);
  return ok;
}

std::string HeadRefusal(const std::string& request, const GuardLimits& limits) {
  HeadMeter meter(limits);
  return meter.Take(request.data(), request.size()) ? std::string() : HeadMeter::TooLargeReply();
}

}  // namespace nftservice
