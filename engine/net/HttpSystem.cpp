/*
 * Runs the world's HTTP requests on one curl multi handle, the desktop side of HttpTransfers.
 * Begin has Configure build an easy handle and attach it; Progress drives the handles, marks
 * finished transfers and passes successful ones to FollowRedirect, which starts the next hop on
 * the same Transfer or sets a refusal; Answer later reads the outcome from the detached easy
 * handle. Curl keeps raw pointers into the Transfer, so it must stay at one address and leave the
 * multi handle before it is destroyed.
 */
#include "engine/net/HttpSystem.h"

#include <curl/curl.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/net/HttpRules.h"
#include "engine/net/HttpTransfers.h"

namespace engine {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// scheme://host:port in lower case, the port filled in for the scheme; "" when unreadable.
std::string Origin(std::string_view url) {
  CURLU* h = curl_url();
  std::string out;
  if (h && curl_url_set(h, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
      char* value = nullptr;
      // With the default port filled in, an https address without a port and the same one with
      // :443 give equal origins, so a redirect between them keeps its token.
      if (curl_url_get(h, part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK || !value) {
        curl_free(value);
        out.clear();
        break;
      }
      for (const char* c = value; *c; ++c) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      out += part == CURLUPART_SCHEME ? "://" : part == CURLUPART_HOST ? ":" : "";
      curl_free(value);
    }
  }
  curl_url_cleanup(h);
  return out;
}

// The length test turns the prefix match into a whole-name match: "Authorization" passes in any
// case, "Authorization-Extra" does not.
bool IsAuthorization(const std::pair<std::string, std::string>& h) {
  return StartsWithNoCase(h.first, "authorization") && h.first.size() == 13;
}

// Adds the request's own authority to the store curl has already filled from the system's.
CURLcode AddTrustedCertificate(CURL*, void* sslctx, void* user) {
  const auto* pem = static_cast<const std::string*>(user);
  BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
  int added = 0;
  // The text may hold several certificates. The store takes its own reference to each, so ours is
  // freed here.
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  BIO_free(bio);
  // Text without a usable certificate fails the transfer instead of going on with the system's
  // authorities alone.
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

class CurlTransfers final : public HttpTransfers {
 public:
  CurlTransfers() {
    GlobalInit();
    multi = curl_multi_init();
  }
  // DropAll has to come first: each Transfer takes its easy handle out of the multi handle as it
  // dies, and the base class would destroy the list only after the multi handle is gone.
  ~CurlTransfers() override {
    DropAll();
    if (multi) curl_multi_cleanup(multi);
  }

 private:
  struct Transfer : HttpTransfer {
    CURLM* multi = nullptr;
    HttpRequest request;  // the current hop, kept for redirects
    int redirects = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody;
    std::string body;
    size_t cap = 0;
    bool overCap = false;
    bool attached = false;
    CURLcode result = CURLE_OK;
    char errbuf[CURL_ERROR_SIZE] = {};

    // Order matters: off the multi handle first, then the easy handle, then the header list the
    // easy handle still points to.
    ~Transfer() override {
      Detach();
      if (easy) curl_easy_cleanup(easy);
      if (headers) curl_slist_free_all(headers);
    }
    void Detach() {
      if (attached) curl_multi_remove_handle(multi, easy);
      attached = false;
    }
  };

  CURLM* multi = nullptr;

  static Transfer& Of(HttpTransfer& t) { return static_cast<Transfer&>(t); }

  std::unique_ptr<HttpTransfer> Make() override {
    auto t = std::make_unique<Transfer>();
    t->multi = multi;
    return t;
  }

  std::string Begin(HttpTransfer& base, HttpRequest request) override {
    Transfer& t = Of(base);
    t.request = std::move(request);
    std::string problem = Configure(t, t.request);
    if (!problem.empty()) t.Detach();
    return problem;
  }

  // Curl calls this for each piece of the body. With a cap of 10 and 8 bytes held, 2 more are kept
  // and 3 more end the transfer; overCap lets Answer tell this from other write errors.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->cap) {
      t->overCap = true;
      return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
  }

  // Prepares one hop, from Begin or again from FollowRedirect, which must have detached the old
  // easy handle. Per-hop state is reset so that nothing of a redirect's reply reaches the next;
  // the redirect count is left alone.
  std::string Configure(Transfer& t, const HttpRequest& r) {
    const HttpSettings& s = HttpClient::settings();
    t.cap = s.maxBodyBytes;
    t.body.clear();
    t.overCap = false;
    t.finished = false;
    t.result = CURLE_OK;
    t.errbuf[0] = '\0';
    if (t.easy) curl_easy_cleanup(t.easy);
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
    t.easy = curl_easy_init();
    if (!t.easy) return "cannot make a transfer";
    CURL* e = t.easy;
    std::string full = r.method == HttpMethod::Get ? HttpClient::WithQuery(r.url, r.fields) : r.url;
    curl_easy_setopt(e, CURLOPT_URL, full.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, so that each target meets the address rules.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s.totalTimeoutSeconds * 1000));
    // Stops a reply whose announced length is over the limit before its body is read; OnBody
    // catches those that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.trustedCertificatePem.empty()) {
      // A store of its own: the shared cached store must not learn this authority.
      curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
      curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddTrustedCertificate);
      // Only the pointer is stored, and the callback reads it during the handshake; hence the
      // Transfer's own copy.
      curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t.request.trustedCertificatePem);
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfers::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    for (const auto& [name, value] : r.headers) {
      // "Name;" is curl's way to send a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headers = curl_slist_append(t.headers, line.c_str());
    }
    if (r.method == HttpMethod::Post) {
      t.postBody = HttpClient::EncodeFields(r.fields);
      t.headers = curl_slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
      t.headers = curl_slist_append(t.headers, "Expect:");  // no 100-continue round trip
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.c_str());
    }
    if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) return "cannot start the transfer";
    t.attached = true;
    return {};
  }

  // A finished 3xx with a Location becomes the next hop, or a refusal when the target breaks
  // the rules: over the limit, not an allowed address, or from https to anything else.
  void FollowRedirect(Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    // Curl gives the target as an absolute address, resolved against the current one. The string
    // belongs to the easy handle, which Configure frees, hence the copy below.
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!IsRedirect(status) || !location) return;
    std::string next = location;
    t.Detach();
    // With a limit of 2, the first two redirects go on and the third finds the count at 2 and is
    // refused; a zero or negative limit refuses the first.
    if (t.redirects >= std::max(0, HttpClient::settings().maxRedirects)) {
      t.refusal = "too many redirects";
      return;
    }
    bool fromHttps = StartsWithNoCase(t.request.url, "https:");
    HttpRequest hop = t.request;
    hop.url = next;
    if (fromHttps && !StartsWithNoCase(next, "https:")) {
      t.refusal = "a redirect may not leave https";
      return;
    }
    if (std::string why = RequestRefusal(hop); !why.empty()) {
      t.refusal = "redirect refused: " + why;
      return;
    }
    // A 307 or 308 would send the form (a recovery phrase, a code) or the token again to
    // wherever the reply points: such a request ends here.
    const bool secret = t.request.method == HttpMethod::Post ||
                        std::any_of(t.request.headers.begin(), t.request.headers.end(), IsAuthorization);
    if (status >= 307 && secret) {
      t.refusal = "a redirect may not re-send a form or a token";
      return;
    }
    // The target carries its own query; a POST answered with 301, 302 or 303 goes on as a GET.
    if (hop.method == HttpMethod::Get || status <= 303) {
      hop.method = HttpMethod::Get;
      hop.fields.clear();
    }
    // Another scheme, host or port is another party: the token stays behind.
    const std::string from = Origin(t.request.url);
    if (from.empty() || from != Origin(next)) std::erase_if(hop.headers, IsAuthorization);
    ++t.redirects;
    // The request is replaced before Configure because curl will point into it; Configure clears
    // finished, which puts the transfer back in flight.
    t.request = std::move(hop);
    if (std::string problem = Configure(t, t.request); !problem.empty()) t.refusal = std::move(problem);
  }

  void Progress() override {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    // The loop only sets flags: removing a handle would invalidate its message, and hops are
    // started once the queue is drained.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      t->finished = true;
      t->result = msg->data.result;
    }
    for (auto& base : transfers()) {
      Transfer& t = Of(*base);
      if (t.finished && t.result == CURLE_OK && !t.overCap) FollowRedirect(t);
    }
    for (auto& t : transfers())
      if (t->ready()) Of(*t).Detach();
  }

  void Answer(HttpTransfer& base, HttpSystem::Reply& reply) override {
    Transfer& t = Of(base);
    // The cap is tested first because OnBody's abort also shows as a curl write error, whose text
    // would hide the cause.
    if (t.overCap || t.result == CURLE_FILESIZE_EXCEEDED)
      reply.error = BodyOverLimit(t.cap);
    else if (t.result != CURLE_OK)
      reply.error = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(t.result));
    if (reply.error.empty() && t.easy) {
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
      if (reply.status >= 400) reply.error = "HTTP " + std::to_string(reply.status);
    }
    if (reply.error.empty()) reply.body = std::move(t.body);
  }

  // curl_multi_poll sleeps out the timeout even without sockets, which keeps the loop in
  // WaitForReplies from spinning.
  void Wait(int timeoutMs) override { curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr); }
};

}  // namespace

HttpSystem::HttpSystem() : m_transfers(std::make_unique<CurlTransfers>()) {}

}  // namespace engine
