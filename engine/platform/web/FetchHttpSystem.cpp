// The browser build's transfers: the browser's fetch (through emscripten's fetch API) in place
// of curl, with the same rules (HttpRules) and the same delivery (HttpTransfers): replies are
// kept as they arrive and handed to their callbacks early in the next frame. The browser checks
// certificates against its own store and follows redirects itself.
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/net/HttpRules.h"
#include "engine/net/HttpSystem.h"
#include "engine/net/HttpTransfers.h"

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

namespace {

class FetchTransfers final : public HttpTransfers {
 public:
  ~FetchTransfers() override { DropAll(); }

 private:
  struct Transfer : HttpTransfer {
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;
    std::string postBody;
    HttpSystem::Reply reply;

    ~Transfer() override {
      if (!fetch) return;
      // Closing stops one still running; its callbacks must not run for a transfer that is gone.
      fetch->__attributes.onsuccess = nullptr;
      fetch->__attributes.onerror = nullptr;
      emscripten_fetch_close(fetch);
    }
  };

  // The browser's answer, kept until the next poll delivers it.
  static void Finished(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    const HttpSettings& s = HttpClient::settings();
    t->finished = true;
    t->reply.status = f->status;
    if (f->status == 0) {
      t->reply.error = "the request did not reach the service (network, certificate or timeout)";
    } else if (f->numBytes > s.maxBodyBytes) {
      t->reply.error = BodyOverLimit(s.maxBodyBytes);
    } else if (f->status >= 400) {
      t->reply.error = "HTTP " + std::to_string(f->status);
    } else {
      t->reply.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
  }

  std::unique_ptr<HttpTransfer> Make() override { return std::make_unique<Transfer>(); }

  std::string Begin(HttpTransfer& base, HttpRequest r) override {
    auto& t = static_cast<Transfer&>(base);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.method == HttpMethod::Get ? "GET" : "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(HttpClient::settings().totalTimeoutSeconds * 1000);
    attr.userData = &t;
    attr.onsuccess = &FetchTransfers::Finished;
    attr.onerror = &FetchTransfers::Finished;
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

  // The browser moves the bytes between frames; a page cannot block to wait for them.
  void Answer(HttpTransfer& t, HttpSystem::Reply& reply) override { reply = std::move(static_cast<Transfer&>(t).reply); }
};

}  // namespace

HttpSystem::HttpSystem() : m_transfers(std::make_unique<FetchTransfers>()) {}

}  // namespace engine
