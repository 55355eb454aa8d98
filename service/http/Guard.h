#pragma once
// What one connection may cost the service before its request reaches the routes: a deadline
// for the TLS handshake and for each request head, caps on the head's lines and bytes (431,
// and no body is read), an idle wait between keep-alive requests and a cap on the connections
// one peer address holds at once.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nftservice {

struct GuardLimits {
  size_t headerLines = 100;          // header lines of one request
  size_t headBytes = 32 * 1024;      // request line and headers together
  int handshakeMs = 10000;           // TLS handshake, from the first poll of the socket
  int headMs = 10000;                // from a request's first byte to its blank line
  int bodyMs = 10000;                // from the blank line to the body's last byte
  int idleMs = 10000;                // keep-alive: the wait for the next request
  int perAddress = 32;               // connections open at once from one peer address
  size_t keepAliveRequests = 100000;
  int threads = 512;                 // threads serving requests at most (a few unless held up)
};

// Counts a request head's bytes and lines as the reader takes them; over a cap it answers
// 431 itself and the request goes no further.
class HeadMeter {
 public:
  explicit HeadMeter(const GuardLimits& limits) : m_limits(limits) {}
  void BeginRequest();
  // Looks at bytes handed to the reader; false when the head broke a cap.
  bool Take(const char* data, size_t n);
  bool inHead() const { return m_inHead; }
  bool started() const { return m_bytes > 0; }
  size_t bytes() const { return m_bytes; }  // of the head so far (all of it, blank line too, once ended)
  bool over() const { return m_over; }
  static const std::string& TooLargeReply();

 private:
  const GuardLimits& m_limits;
  bool m_inHead = true, m_over = false;
  size_t m_bytes = 0, m_lines = 0;
  char m_last[3] = {0, 0, 0};
};

class Connections;

// An HTTPS server whose connections keep the limits above, served without a thread each.
class GuardedServer : public httplib::SSLServer {
 public:
  GuardedServer(const char* cert, const char* key, GuardLimits limits);
  ~GuardedServer() override;
  // The listen queue after binding (httplib's own is 5).
  void SetBacklog(int backlog);
  long long OpenConnections() const { return m_connections; }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Enter(const std::string& peer);
  void Leave(const std::string& peer);

  GuardLimits m_limits;
  std::mutex m_mutex;
  std::unordered_map<std::string, int> m_open;
  std::atomic<long long> m_connections{0};
  std::unique_ptr<Connections> m_served;  // while listening
};

// For the in-memory way in: the head caps on a raw request; the 431 reply when it breaks one.
std::string HeadRefusal(const std::string& request, const GuardLimits& limits = {});

}  // namespace nftservice
