#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class Texture;

// Ordered key/value pairs: the query of a GET, the form of a POST, request headers.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpFields fields;
  HttpFields headers;
  // PEM of authorities this request trusts besides the system's store ("" for none).
  std::string trustedCertificatePem;

  static HttpRequest Get(std::string url, HttpFields query = {});
  static HttpRequest Post(std::string url, HttpFields form = {});
  HttpRequest& Header(std::string name, std::string value);
  HttpRequest& TrustCertificate(std::string pem);
};

// Process-wide limits of every transfer.
struct HttpSettings {
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 30;
  size_t maxBodyBytes = 8u << 20;
  size_t maxPicturePixels = 4096u * 4096u;
  int maxRedirects = 5;
};

struct HttpHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class Result>
class HttpAwaiter;

// HTTP on libcurl's multi interface, polled once per frame by HttpSystem (early in the frame),
// so every reply is delivered on the main thread inside the frame. Addresses are https, or http
// to a loopback host (127.0.0.0/8, localhost, [::1]) only; certificates are always checked; a
// redirect is checked like a new address and never leaves https. A request belongs to a host
// component: once the host is destroyed or its object deactivated the transfer is dropped and
// its callback never runs. A failure (network error, HTTP status 400 and above, a body over
// the cap) logs one error line "address\nerror text" and calls back with none.
class HttpClient {
 public:
  using TextCallback = std::function<void(std::optional<std::string>)>;
  using PictureCallback = std::function<void(std::shared_ptr<Texture>)>;

  static HttpHandle Send(Component& host, HttpRequest request, TextCallback done);
  // The reply is decoded as a PNG picture; a body that is no picture gives none (no log line).
  static HttpHandle SendPicture(Component& host, HttpRequest request, PictureCallback done);
  // For routines running on `host`: `auto text = co_await HttpClient::Fetch(*this, req);`
  static HttpAwaiter<std::optional<std::string>> Fetch(Component& host, HttpRequest request);
  static HttpAwaiter<std::shared_ptr<Texture>> FetchPicture(Component& host, HttpRequest request);

  static void Cancel(HttpHandle handle);
  static size_t inFlight();

  static HttpSettings& settings();
  // Every request fails at once while offline (the --offline switch).
  static void SetOffline(bool offline);
  static bool offline();

  // Percent-encoding of one query or form component (UTF-8 bytes; only A-Z a-z 0-9 - _ . ~
  // stay as they are, so a space is %20 and "+" is %2B).
  static std::string Escape(std::string_view text);
  static std::string EncodeFields(const HttpFields& fields);
  // `url` plus "?" and the encoded query; no "?" without fields.
  static std::string WithQuery(std::string_view url, const HttpFields& query);
  // Why `url` may not be fetched ("" when it may): not https and not http to a loopback host.
  static std::string SchemeRefusal(std::string_view url);
  static bool IsLoopbackHost(std::string_view host);

  // Blocks for at most `timeoutMs` until a transfer has socket activity (tools and tests that
  // wait on real sockets between frames). Returns at once when nothing is in flight.
  static void WaitForActivity(int timeoutMs);
  // Blocks until every transfer in flight has its reply or its failure (each ends by its own
  // time-outs), for at most `timeoutMs`; delivered in the next frame as always. A run on a fixed
  // clock calls it so that a reply lands in the same frame however long the service took.
  static void WaitForReplies(int timeoutMs);
};

// Resumes the routine in the frame the reply arrives (or is refused).
template <class Result>
class HttpAwaiter {
 public:
  struct State {
    bool done = false;
    Result result{};
  };
  explicit HttpAwaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  bool await_ready() const noexcept { return m_state->done; }
  void await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Until;
    p.suspendFrame = -1;  // a reply that arrives this frame resumes the routine this frame
    auto state = m_state;
    p.predicate = [state] { return state->done; };
  }
  Result await_resume() { return std::move(m_state->result); }

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace engine
