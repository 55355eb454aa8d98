#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace net_test {

// A tiny HTTP/1.1 server on 127.0.0.1 (a free port), one thread per connection, one request
// per connection. Tests script its answers and read what arrived.
class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string target;                          // path and query as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool Has(const std::string& name) const { return headers.count(name) != 0; }
  };
  struct Response {
    Response(int status = 200, std::string body = {}, std::string contentType = "application/json")
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
    int status = 200;
    std::string body;
    std::string contentType;
    bool chunked = false;                   // no Content-Length: the size is unknown up front
    bool hang = false;                      // read the request and never answer
    std::vector<std::string> extraHeaders;  // whole lines, e.g. "Location: /x"
  };
  using Handler = std::function<Response(const Request&)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url(const std::string& path) const;
  std::vector<Request> requests() const;

 private:
  void AcceptLoop();
  void Serve(int fd);

  Handler m_handler;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_acceptor;
  mutable std::mutex m_mutex;
  std::vector<std::thread> m_connections;
  std::vector<Request> m_requests;
};

// Steps frames until `done` holds, waiting on the transfers' sockets between frames; false
// when it still does not hold after `maxFrames`.
bool StepUntil(engine::World& world, const std::function<bool()>& done, int maxFrames = 400);

// A component to own requests.
class NetTestHost : public engine::Component {
  ENGINE_COMPONENT(NetTestHost)
};

}  // namespace net_test
