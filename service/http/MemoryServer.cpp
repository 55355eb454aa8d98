/*
 * Runs a raw HTTP request through httplib with no socket: Answer first lets HeadRefusal turn it
 * down, then hands process_request a MemoryStream that reads from the request string and gathers
 * the reply in out.
 */
#include "service/http/MemoryServer.h"

#include <algorithm>
#include <cstring>

#include "service/http/Guard.h"

namespace nftservice {
namespace {

// A request held in memory, read as httplib reads a socket; the reply is kept.
class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(const std::string& in) : m_in(in) {}
  bool is_readable() const override { return m_at < m_in.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // Reading past the end gives 0 bytes, which httplib takes as a closed connection rather than a
    // wait for more.
    size = std::min(size, m_in.size() - m_at);
    std::memcpy(ptr, m_in.data() + m_at, size);
    m_at += size;
    return static_cast<ssize_t>(size);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override { get_remote_ip_and_port(ip, port); }
  socket_t socket() const override { return INVALID_SOCKET; }
  std::string out;

 private:
  const std::string& m_in;
  size_t m_at = 0;
};

}  // namespace

std::string MemoryServer::Answer(const std::string& request) {
  if (std::string refused = HeadRefusal(request); !refused.empty()) return refused;
  // The stream refers to the request without copying it; the true passed below closes after one
  // request.
  MemoryStream stream(request);
  bool closed = false;
  process_request(stream, true, closed, [](httplib::Request&) {});
  return stream.out;
}

}  // namespace nftservice
