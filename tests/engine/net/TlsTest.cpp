// HTTPS against TLS servers this test starts on 127.0.0.1, with certificates it makes itself:
// only a certificate for this host, in date, from an authority the request trusts, is accepted.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/net/LoopbackServer.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;

// Deleters that let unique_ptr own OpenSSL objects, so keys and certificates are released when a
// test leaves its scope.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

// Adds one extension written in OpenSSL's configuration syntax, such as "CA:FALSE". The context
// names issuer and subject for extensions that refer to them; a self-signed certificate passes
// itself as both.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  // Stores a copy at the end of the list (-1), so the local extension is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `names` (subjectAltName syntax), valid from `fromDays` to `toDays` from now,
// signed by `issuerKey` (itself when there is no issuer).
Cert MakeCert(EVP_PKEY* key, const char* commonName, const char* names, X509* issuer, EVP_PKEY* issuerKey, long fromDays,
              long toDays, bool authority) {
  // Gives each certificate of the run its own serial number, as an issuer's certificates must
  // differ in it.
  static long serial = 1;
  Cert c(X509_new());
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(c.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serial++);
  // Offsets are in seconds from now: -1 day is -86400, so the certificate has been valid since
  // yesterday. From -10 to -1 gives one that has already expired.
  X509_gmtime_adj(X509_getm_notBefore(c.get()), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), toDays * 86400);
  X509_set_pubkey(c.get(), key);
  X509_NAME* name = X509_get_subject_name(c.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Without an issuer the certificate names itself, so the subject has to be filled in first.
  X509_set_issuer_name(c.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : c.get();
  // Chain checks accept a certificate as a signer only when it is marked as an authority. The
  // names are used in the other branch alone, so an authority may pass null for them.
  if (authority) {
    AddExtension(c.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(c.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(c.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExtension(c.get(), signer, NID_subject_alt_name, names);
  }
  // Signing comes last because the signature covers every field and extension set above.
  X509_sign(c.get(), issuerKey ? issuerKey : key, EVP_sha256());
  return c;
}

std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The pointer leads into memory the BIO owns, so the text is copied before the BIO is freed.
  long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(n));
  BIO_free(bio);
  return pem;
}

// A listening socket on 127.0.0.1 at a free port.
int Listen(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(fd, 8);
  socklen_t len = sizeof a;
  // The address was bound with port 0, so the port the system chose has to be read back.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Serves every connection with `reply` (a whole HTTP response) over TLS with `cert`; with no
// certificate it accepts connections and never says a word (a stalled handshake).
class TlsServer {
 public:
  TlsServer(X509* cert, EVP_PKEY* key, std::string reply) : m_reply(std::move(reply)) {
    // A client that refuses the certificate hangs up mid-handshake; writing to it must not end
    // the test program.
    std::signal(SIGPIPE, SIG_IGN);
    m_listen = Listen(m_port);
    if (cert) {
      m_ctx = SSL_CTX_new(TLS_server_method());
      // The context takes its own references to certificate and key, so it does not depend on the
      // caller keeping them.
      SSL_CTX_use_certificate(m_ctx, cert);
      SSL_CTX_use_PrivateKey(m_ctx, key);
    }
    // Started once socket and context are ready, since the loop uses both without a lock.
    m_thread = std::thread([this] { Loop(); });
  }
  ~TlsServer() {
    m_stop = true;
    // Closing a socket does not reliably wake a thread blocked in accept on it; shutting it down
    // does, and the loop then returns on the failed accept.
    shutdown(m_listen, SHUT_RDWR);
    close(m_listen);
    // The loop's thread fills the held list, so it is read here only after the join.
    m_thread.join();
    for (int fd : m_held) close(fd);
    if (m_ctx) SSL_CTX_free(m_ctx);
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }
  // Requests that arrived whole.
  int served() const { return m_served; }

 private:
  void Loop() {
    while (!m_stop) {
      // Connections are served one after another on this single thread.
      int fd = accept(m_listen, nullptr, nullptr);
      if (fd < 0) return;
      if (!m_ctx) {
        // Kept open so that the client sees a connection that stays silent; closing it would end
        // the handshake with an error instead of stalling it.
        m_held.push_back(fd);
        continue;
      }
      SSL* ssl = SSL_new(m_ctx);
      SSL_set_fd(ssl, fd);
      // Fails when the client refuses the certificate during the handshake, and such a connection
      // never counts as served.
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        // Reads up to the blank line after the headers, which is a whole request for the GETs sent
        // here. A client that leaves earlier ends the loop and gets no reply.
        while (request.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          request.append(buf, static_cast<size_t>(n));
        }
        if (request.find("\r\n\r\n") != std::string::npos) {
          ++m_served;  // before the reply, so that the client never sees it first
          SSL_write(ssl, m_reply.data(), static_cast<int>(m_reply.size()));
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      close(fd);
    }
  }

  std::string m_reply;
  int m_listen = -1, m_port = 0;
  SSL_CTX* m_ctx = nullptr;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_served{0};
  std::vector<int> m_held;
  std::thread m_thread;
};

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The test's certificate authority and what it signs.
struct Authority {
  // Members are initialised in the order they are declared, so the key must stand before the
  // certificate it signs.
  Key key = NewKey();
  Cert cert = MakeCert(key.get(), "chaserun test authority", nullptr, nullptr, nullptr, -1, 30, true);
  // Shared by the certificates Sign makes, so they differ in names and dates but not in key.
  Key serverKey = NewKey();
  Cert Sign(const char* names, long fromDays, long toDays) {
    return MakeCert(serverKey.get(), "server", names, cert.get(), key.get(), fromDays, toDays, false);
  }
};

struct TlsTest : ::testing::Test {
  // Declared first, so the world exists before the initialiser of the host creates an object.
  engine::World world;
  net_test::NetTestHost* host = engine::GameObject::Create("Host")->AddComponent<net_test::NetTestHost>();
  // The settings are shared by the whole program. TearDown puts this copy back, so a time-out
  // changed by one test does not reach the next.
  engine::HttpSettings saved = HttpClient::settings();
  Authority ca;
  void TearDown() override { HttpClient::settings() = saved; }

  // The reply of one GET that trusts the test authority; none when it was refused.
  std::optional<std::string> Get(const std::string& url, int maxFrames = 3000) {
    // Counts the callbacks because an empty text alone cannot tell a refused request from one
    // still under way. A refusal must call back too, or the wait below fails the test.
    int calls = 0;
    std::optional<std::string> text;
    HttpClient::Send(*host, HttpRequest::Get(url).TrustCertificate(Pem(ca.cert.get())),
                     [&](std::optional<std::string> t) {
                       ++calls;
                       text = std::move(t);
                     });
    EXPECT_TRUE(net_test::StepUntil(
        world, [&] { return calls > 0; }, maxFrames));
    return text;
  }
};

TEST_F(TlsTest, OnlyAnInDateCertificateForThisHostFromTheTrustedAuthorityIsAccepted) {
  // Each refused row breaks one condition: the self-signed certificate has the right address and
  // dates but no trusted issuer, the next has the wrong name, and the last ended a day ago.
  Key selfKey = NewKey();
  struct Row {
    const char* what;
    Cert cert;
    EVP_PKEY* key;
    bool accepted;
  } rows[] = {
      {"the authority's certificate for this host", ca.Sign("IP:127.0.0.1,DNS:localhost", -1, 30), ca.serverKey.get(),
       true},
      {"a self-signed certificate", MakeCert(selfKey.get(), "self", "IP:127.0.0.1", nullptr, nullptr, -1, 30, false),
       selfKey.get(), false},
      {"another host's certificate", ca.Sign("DNS:nft.example.org", -1, 30), ca.serverKey.get(), false},
      {"an expired certificate", ca.Sign("IP:127.0.0.1,DNS:localhost", -10, -1), ca.serverKey.get(), false},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.what);
    TlsServer server(r.cert.get(), r.key, Ok("hello over tls"));
    // Starts before the request, to catch the log line that a refusal has to leave.
    engine::LogCapture log;
    auto text = Get(server.Url("/hello"));
    if (r.accepted) {
      EXPECT_EQ(text, "hello over tls");
    } else {
      EXPECT_EQ(text, std::nullopt);
      EXPECT_EQ(server.served(), 0) << "no request goes over a refused connection";
      EXPECT_FALSE(log.lines().empty());
    }
  }
}

TEST_F(TlsTest, ARedirectFromHttpsToPlainHttpIsRefused) {
  int plainHits = 0;
  net_test::LoopbackServer plain([&](const net_test::LoopbackServer::Request&) {
    ++plainHits;
    return net_test::LoopbackServer::Response{200, "plain"};
  });
  Cert cert = ca.Sign("IP:127.0.0.1", -1, 30);
  TlsServer server(cert.get(), ca.serverKey.get(),
                   "HTTP/1.1 302 Found\r\nLocation: " + plain.Url("/downgraded") +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Get(server.Url("/start")), std::nullopt);
  // The one served request shows that the HTTPS hop itself worked, so the missing reply comes from
  // the redirect and not from a refused certificate.
  EXPECT_EQ(server.served(), 1);
  EXPECT_EQ(plainHits, 0);
}

TEST_F(TlsTest, AStalledHandshakeEndsWithinTheConnectTimeOut) {
  // The system completes the TCP connection by itself, so the silence begins at the TLS handshake
  // and the limit has to cover that as well.
  HttpClient::settings().connectTimeoutSeconds = 1;
  TlsServer silent(nullptr, nullptr, "");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get(silent.Url("/never"), 2000), std::nullopt);
  // Far above the one-second limit to allow for a slow machine, yet low enough to catch a request
  // that waits without it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
