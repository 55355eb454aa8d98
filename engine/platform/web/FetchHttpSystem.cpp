// The browser build's transfers: the browser's fetch (through emscripten's fetch API) in place
// of curl, with the same rules (HttpRules) and the same delivery (HttpTransfers): replies are
// kept as they arrive and handed to their callbacks early in the next frame. The browser checks
// certificates against its own store and follows redirects itself.
#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

#include "engine/net/HttpSystem.h"
#include "engine/net/HttpTransfers.h"

namespace engine {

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
