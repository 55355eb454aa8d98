/*
 * Answers HTTP requests for tests over loopback sockets and steps a world while transfers run. An
 * acceptor thread gives each connection a thread of its own, which reads one request, records it
 * under the mutex, asks the handler for a response and writes that out. Waits for input also watch
 * the shared stop flag, which lets the destructor join the acceptor first and the connection
 * threads after it.
 */
#include "tests/engine/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/net/HttpClient.h"

namespace net_test {

ENGINE_REGISTER_COMPONENT(NetTestHost, engine::Component) {}

namespace {

// True when a read or accept has something to report, which includes a hang-up. The 20 ms poll
// limit bounds how long a raised stop flag goes unnoticed; a time-out or an interrupted poll just
// goes round again.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 20);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

void SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client gave up (a refused body, a time-out)
    done += static_cast<size_t>(n);
  }
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : m_handler(std::move(handler)) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  m_port = ntohs(addr.sin_port);
  // Started last, when the port is known and the members declared after the thread, such as the
  // mutex, are built.
  m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  m_stop = true;
  // Once the acceptor has ended, no new connection thread can appear.
  m_acceptor.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Joined outside the lock, because a connection thread may still need the mutex to record its
    // request.
    connections.swap(m_connections);
  }
  for (auto& t : connections) t.join();
  ::close(m_listen);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void LoopbackServer::AcceptLoop() {
  while (WaitReadable(m_listen, m_stop)) {
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackServer::Serve(int fd) {
  std::string data;
  char buf[4096];
  size_t headerEnd = std::string::npos;
  size_t need = 0;
  Request req;
  for (;;) {
    // With the blank line at offset 60 and a Content-Length of 10, the request is whole at 60 + 4
    // + 10 = 74 bytes.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + need) break;
    if (!WaitReadable(fd, m_stop)) {
      ::close(fd);
      return;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    data.append(buf, static_cast<size_t>(n));
    // Searches all the data so far, so a blank line split over two reads is still found.
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      size_t lineEnd = data.find("\r\n");
      std::string first = data.substr(0, lineEnd);
      // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
      // from 4.
      size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
      req.method = first.substr(0, sp1);
      req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
      size_t pos = lineEnd + 2;
      while (pos < headerEnd) {
        size_t end = data.find("\r\n", pos);
        std::string line = data.substr(pos, end - pos);
        size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // A repeated header keeps its last value.
        req.headers[name] = value;
        pos = end + 2;
      }
      if (req.Has("content-length")) need = std::stoul(req.headers["content-length"]);
    }
  }
  req.body = data.substr(headerEnd + 4, need);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the handler runs, so a test that has seen the reply also finds the request.
    m_requests.push_back(req);
  }
  // Runs on the connection's thread without the lock, so a handler may call requests(), and
  // handlers of simultaneous connections can overlap.
  Response res = m_handler(req);
  if (res.hang) {
    // Keeps the connection open until the client leaves or the server stops.
    while (WaitReadable(fd, m_stop))
      if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
    ::close(fd);
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n" +
                     "Content-Type: " + res.contentType + "\r\nConnection: close\r\n";
  for (const auto& h : res.extraHeaders) head += h + "\r\n";
  if (res.chunked) {
    SendAll(fd, head + "Transfer-Encoding: chunked\r\n\r\n");
    // A body of 2500 bytes goes out as chunks of 1024, 1024 and 452, with the sizes in hex: 400,
    // 400 and 1c4. An empty body sends just the closing zero chunk.
    for (size_t i = 0; i < res.body.size(); i += 1024) {
      std::string part = res.body.substr(i, 1024);
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      SendAll(fd, size + part + "\r\n");
    }
    SendAll(fd, "0\r\n\r\n");
  } else {
    SendAll(fd, head + "Content-Length: " + std::to_string(res.body.size()) + "\r\n\r\n" + res.body);
  }
  ::shutdown(fd, SHUT_WR);
  // Lets the client read everything before the socket goes away.
  while (WaitReadable(fd, m_stop))
    if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
  ::close(fd);
}

bool StepUntil(engine::World& world, const std::function<bool()>& done, int maxFrames) {
  // The condition is checked before each frame, so nothing is stepped when it already holds. Each
  // frame advances the world by 1/60 s, however long the wait took.
  for (int i = 0; i < maxFrames && !done(); ++i) {
    engine::HttpClient::WaitForActivity(10);
    world.Step(1.0f / 60.0f);
  }
  return done();
}

}  // namespace net_test
