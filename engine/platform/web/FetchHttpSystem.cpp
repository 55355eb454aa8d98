// The browser build's transfers: the browser's fetch (through emscripten's fetch API) in place
// of curl, with the same rules (HttpRules) and the same delivery: replies are kept as they
// arrive and handed to their callbacks early in the next frame, on the game's own stack. The
// browser checks certificates against its own store and follows redirects itself.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRules.h"
#include "engine/net/HttpSystem.h"

namespace engine {

namespace {

// The scheme and host of an absolute address ("" when it has none).
void SplitUrl(std::string_view url, std::string& scheme, std::string& host) {
  scheme.clear();
  host.clear();
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
              (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    if (!ok) return;
  }
  scheme = std::string(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return;
  rest.remove_prefix(2);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (rest.starts_with("[")) {
    size_t close = rest.find(']');
    if (close != std::string_view::npos) host = std::string(rest.substr(0, close + 1));
    return;
  }
  host = std::string(rest.substr(0, rest.find(':')));
}

}  // namespace

std::string HttpClient::SchemeRefusal(std::string_view url) {
  std::string scheme, host;
  SplitUrl(url, scheme, host);
  if (StartsWithNoCase(scheme, "https") && scheme.size() == 5 && !host.empty()) return {};
  if (StartsWithNoCase(scheme, "http") && scheme.size() == 4 && IsLoopbackHost(host)) return {};
  return "only https addresses are fetched (plain http only to a loopback host)";
}

struct HttpSystem::Impl {
  struct Transfer {
    uint64_t id = 0;
    Ref<Component> host;
    std::string url;  // as the caller gave it, without the query: the log line names it
    Done done;
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;
    std::string postBody;
    bool finished = false;
    Reply reply;
    std::string refusal;  // set: fails at the next poll without touching the network

    ~Transfer() {
      if (!fetch) return;
      // Closing stops one still running; its callbacks must not run for a transfer that is gone.
      fetch->__attributes.onsuccess = nullptr;
      fetch->__attributes.onerror = nullptr;
      emscripten_fetch_close(fetch);
    }
  };

  std::vector<std::unique_ptr<Transfer>> transfers;
  std::vector<std::unique_ptr<Transfer>> delivering;
  uint64_t nextId = 1;

  // The browser's answer, kept until the next frame delivers it.
  static void Finished(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    const HttpSettings& s = HttpClient::settings();
    t->finished = true;
    t->reply.status = f->status;
    if (f->status == 0) {
      t->reply.error = "the request did not reach the service (network, certificate or timeout)";
    } else if (f->numBytes > s.maxBodyBytes) {
      t->reply.error = "reply body over the limit of " + std::to_string(s.maxBodyBytes) + " bytes";
    } else if (f->status >= 400) {
      t->reply.error = "HTTP " + std::to_string(f->status);
    } else {
      t->reply.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
  }

  std::string Begin(Transfer& t, const HttpRequest& r) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.method == HttpMethod::Get ? "GET" : "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(HttpClient::settings().totalTimeoutSeconds * 1000);
    attr.userData = &t;
    attr.onsuccess = &Impl::Finished;
    attr.onerror = &Impl::Finished;
    for (const auto& [name, value] : r.headers) {
      t.headerText.push_back(name);
      t.headerText.push_back(value);
    }
    if (r.method == HttpMethod::Post) {
      t.postBody = HttpClient::EncodeFields(r.fields);
      t.headerText.push_back("Content-Type");
      t.headerText.push_back("application/x-www-form-urlencoded");
      attr.requestData = t.postBody.data();
      attr.requestDataSize = t.postBody.size();
    }
    for (const std::string& h : t.headerText) t.headers.push_back(h.c_str());
    t.headers.push_back(nullptr);
    attr.requestHeaders = t.headers.data();
    std::string full = r.method == HttpMethod::Get ? HttpClient::WithQuery(r.url, r.fields) : r.url;
    t.fetch = emscripten_fetch(&attr, full.c_str());
    return t.fetch ? std::string() : std::string("cannot start the transfer");
  }

  void Poll() {
    for (auto& t : transfers)
      if (!HostAlive(t->host)) t.reset();
    transfers.erase(std::remove(transfers.begin(), transfers.end(), nullptr), transfers.end());
    for (auto& t : transfers)
      if (t->finished || !t->refusal.empty()) delivering.push_back(std::move(t));
    transfers.erase(std::remove(transfers.begin(), transfers.end(), nullptr), transfers.end());

    // Callbacks may start, cancel or deactivate anything; each host is checked again.
    for (size_t i = 0; i < delivering.size(); ++i) {
      std::unique_ptr<Transfer>& t = delivering[i];
      if (!t || !HostAlive(t->host)) continue;
      Reply reply = std::move(t->reply);
      if (!t->refusal.empty()) reply.error = t->refusal;
      reply.ok = reply.error.empty();
      if (!reply.ok) {
        reply.body.clear();
        Log::Error(t->url + "\n" + reply.error);
      }
      Done cb = std::move(t->done);
      t.reset();
      if (cb) cb(reply);
    }
    delivering.clear();
  }
};

HttpSystem::HttpSystem() : m_impl(std::make_unique<Impl>()) {}
HttpSystem::~HttpSystem() = default;

HttpHandle HttpSystem::Start(Component& host, HttpRequest request, Done done) {
  auto t = std::make_unique<Impl::Transfer>();
  t->id = m_impl->nextId++;
  t->host = Ref<Component>(&host);
  t->url = request.url;
  t->done = std::move(done);
  t->refusal = RequestRefusal(request);
  if (t->refusal.empty()) t->refusal = m_impl->Begin(*t, request);
  HttpHandle h{t->id};
  m_impl->transfers.push_back(std::move(t));
  return h;
}

void HttpSystem::Cancel(HttpHandle handle) {
  for (auto& t : m_impl->delivering)
    if (t && t->id == handle.id) t.reset();
  auto& list = m_impl->transfers;
  for (auto& t : list)
    if (t && t->id == handle.id) t.reset();
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

size_t HttpSystem::inFlight() const { return m_impl->transfers.size(); }

// A page cannot block: replies come in between frames.
void HttpSystem::WaitForActivity(int) {}

void HttpSystem::EarlyUpdate() { m_impl->Poll(); }

}  // namespace engine
