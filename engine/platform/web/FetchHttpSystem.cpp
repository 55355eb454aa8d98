// The browser build's transfers: the browser's fetch (through emscripten's fetch API) in place
// of curl, with the same rules (HttpRules) and the same delivery (HttpTransfers): replies are
// kept as they arrive and handed to their callbacks early in the next frame. The browser checks
// certificates against its own store and follows redirects itself.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

#include "engine/net/HttpSystem.h"
#include "engine/net/HttpTransfers.h"

// What the game asked for, as the page records it (window.chaserun.requests): a test compares
// it with what the browser sent.
EM_JS(void, chaserun_web_request, (const char* method, const char* url, const char* const* headers),
      { Module.chaserun.request(method, url, headers); });

namespace engine {

namespace {

class FetchTransfers final : public HttpTransfers {
 public:
  ~FetchTransfers() override { DropAll(); }

 private:
  struct Transfer;

  // What the browser holds of one request. The page's side keeps the fetch's address and its
  // callbacks until the request ends, whatever happens on ours, and closing a fetch does not
  // stop its request: so the record lives until the browser reports the end, and only then is
  // the fetch closed. A transfer dropped before that only lets go of it.
  struct Flight {
    Transfer* owner = nullptr;
  };

  struct Transfer : HttpTransfer {
    Flight* flight = nullptr;
    HttpSystem::Reply reply;

    ~Transfer() override {
      if (flight) flight->owner = nullptr;
    }
  };

  // The end of a request, whether its transfer is still there or not.
  static void Ended(emscripten_fetch_t* f) {
    auto* flight = static_cast<Flight*>(f->userData);
    if (Transfer* t = flight->owner) {
      Keep(*t, *f);
      t->flight = nullptr;
    }
    delete flight;
    // Closing an unfinished fetch reports it as failed: this one has ended already.
    f->__attributes.onsuccess = nullptr;
    f->__attributes.onerror = nullptr;
    emscripten_fetch_close(f);
  }

  // The browser's answer, kept until the next poll delivers it.
  static void Keep(Transfer& t, const emscripten_fetch_t& f) {
    const HttpSettings& s = HttpClient::settings();
    t.finished = true;
    t.reply.status = f.status;
    if (f.status == 0) {
      t.reply.error = "the request did not reach the service (network, certificate or timeout)";
    } else if (f.numBytes > s.maxBodyBytes) {
      t.reply.error = BodyOverLimit(s.maxBodyBytes);
    } else if (f.status >= 400) {
      t.reply.error = "HTTP " + std::to_string(f.status);
    } else {
      t.reply.body.assign(f.data, static_cast<size_t>(f.numBytes));
    }
  }

  std::unique_ptr<HttpTransfer> Make() override { return std::make_unique<Transfer>(); }

  std::string Begin(HttpTransfer& base, HttpRequest r) override {
    auto& t = static_cast<Transfer&>(base);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.method == HttpMethod::Get ? "GET" : "POST");
    // REPLACE: straight to the network, never through the fetch API's own IndexedDB cache, which
    // would both answer from old replies and send the request only later.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(HttpClient::settings().totalTimeoutSeconds * 1000);
    attr.onsuccess = &FetchTransfers::Ended;
    attr.onerror = &FetchTransfers::Ended;
    // The fetch copies the address and the headers; the body is copied when the request is sent,
    // before emscripten_fetch returns.
    std::vector<std::string> text;
    for (const auto& [name, value] : r.headers) {
      text.push_back(name);
      text.push_back(value);
    }
    std::string body;
    if (r.method == HttpMethod::Post) {
      body = HttpClient::EncodeFields(r.fields);
      text.push_back("Content-Type");
      text.push_back("application/x-www-form-urlencoded");
      attr.requestData = body.data();
      attr.requestDataSize = body.size();
    }
    std::vector<const char*> headers;
    for (const std::string& h : text) headers.push_back(h.c_str());
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    const std::string full = r.method == HttpMethod::Get ? HttpClient::WithQuery(r.url, r.fields) : r.url;
    chaserun_web_request(attr.requestMethod, full.c_str(), headers.data());
    auto* flight = new Flight{&t};
    t.flight = flight;
    attr.userData = flight;
    // A request the browser refuses at once has ended (and its record gone) when this returns.
    if (emscripten_fetch(&attr, full.c_str())) return {};
    t.flight = nullptr;
    delete flight;
    return "cannot start the transfer";
  }

  // The browser moves the bytes between frames; a page cannot block to wait for them.
  void Answer(HttpTransfer& t, HttpSystem::Reply& reply) override { reply = std::move(static_cast<Transfer&>(t).reply); }
};

}  // namespace

HttpSystem::HttpSystem() : m_transfers(std::make_unique<FetchTransfers>()) {}

}  // namespace engine
