#include "service/http/Guard.h"

#include <fcntl.h>
#include <unistd.h>

#include "service/http/Connections.h"

namespace nftservice {
namespace {

// The listener's accept loop hands each socket straight to the connections; the end of the
// loop ends them.
class Handover : public httplib::TaskQueue {
 public:
  explicit Handover(std::function<void()> end) : m_end(std::move(end)) {}
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override { m_end(); }

 private:
  std::function<void()> m_end;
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
    : httplib::SSLServer(cert, key), m_limits(limits) {
  new_task_queue = [this] {
    auto serve = [this](httplib::Stream& in, bool last, bool& closed) {
      // A server being stopped answers the request it holds and closes.
      return process_request(in, last || svr_sock_ == INVALID_SOCKET, closed, [](httplib::Request&) {});
    };
    m_served = std::make_unique<Connections>(ssl_context(), m_limits, payload_max_length_, serve,
                                             [this](const std::string& peer) { Leave(peer); });
    return new Handover([this] { m_served.reset(); });
  };
}

GuardedServer::~GuardedServer() = default;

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
  const std::string peer = SocketAddress(sock, false);
  if (!Enter(peer)) {
    // Over the cap: closed before any work, so that one address cannot hold the service.
    ::close(sock);
    return false;
  }
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
  m_served->Add(sock, peer);
  return true;
}

std::string HeadRefusal(const std::string& request, const GuardLimits& limits) {
  HeadMeter meter(limits);
  return meter.Take(request.data(), request.size()) ? std::string() : HeadMeter::TooLargeReply();
}

}  // namespace nftservice
