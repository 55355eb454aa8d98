#pragma once
// The connections of one listener, served by a few threads that wait on one epoll set: TLS
// without blocking, a request handed to the routes only once it is whole (so a slow peer holds
// no thread), and a watchman that cuts every connection past its deadline. Threads are added
// while every one of them is held up (a slow store, a large reply to a slow reader).
#include <openssl/types.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace httplib {
class Stream;
}

namespace nftservice {

struct GuardLimits;
struct PeerLink;

// A socket's peer (or, `local`, own) address as text, and its port.
std::string SocketAddress(int fd, bool local, int* port = nullptr);

class Connections {
 public:
  // Runs one whole request read from `in` (the reply written to it); false ends the connection.
  using Serve = std::function<bool(httplib::Stream& in, bool last, bool& closed)>;
  Connections(SSL_CTX* ctx, const GuardLimits& limits, size_t bodyMax, Serve serve,
              std::function<void(const std::string&)> leave);
  ~Connections();
  // Takes an accepted socket from `peer` (its connection count already taken).
  void Add(int fd, const std::string& peer);

 private:
  friend struct PeerLink;
  void Work(std::atomic<long long>& busy);
  void Watch();
  void AddWorker();
  void Step(PeerLink& c);
  bool Serving(PeerLink& c);
  bool Advance(PeerLink& c);
  bool Process(PeerLink& c);
  bool Send(PeerLink& c);
  void Refuse(PeerLink& c);
  void Linger(PeerLink& c);
  void Drain(PeerLink& c);
  void Arm(PeerLink& c, unsigned events, long long deadlineMs);
  void Close(PeerLink& c);

  SSL_CTX* m_ctx;
  const GuardLimits& m_limits;
  size_t m_bodyMax;
  Serve m_serve;
  std::function<void(const std::string&)> m_leave;
  int m_epoll = -1;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;  // the open connections and the threads
  std::unordered_set<PeerLink*> m_open;
  std::vector<std::thread> m_workers;
  std::deque<std::atomic<long long>> m_busySince;  // per worker: when its step began, 0 when waiting
  std::thread m_watchman;
};

}  // namespace nftservice
