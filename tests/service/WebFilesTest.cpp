// The browser build at /play/: what a browser needs from the files, and nothing outside them.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <fstream>

#include "service/DevPostgres.h"
#include "service/Pki.h"
#include "tests/service/ServiceHarness.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A web root (the page's folder) inside a build folder with a secret file and the build's own
// files, and a service that serves that root.
struct WebSite {
  fs::path base = TempDir("site");
  fs::path root = base / "www";
  std::unique_ptr<Harness> h;
  WebSite() {
    Write(root / "index.html", "<p>game</p>");
    Write(root / "game.js", "run()");
    Write(root / "game.wasm", std::string("\0asm plain", 10));
    Write(root / "game.wasm.gz", "gzipped wasm");
    Write(root / "game.wasm.br", "brotli wasm");
    Write(root / "game.data", "packed");
    Write(root / "only.js.gz", "only compressed");
    Write(root / ".hidden", "dot file");
    Write(base / "secret.txt", "secret");
    Write(base / "CMakeCache.txt", "secret build settings");
    nftservice::ServiceOptions o;
    o.webRoot = root;
    h = std::make_unique<Harness>(o);
  }
  ~WebSite() {
    h.reset();
    RemoveTree(base);
  }
  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    auto c = h->api().Client();
    c->set_decompress(false);  // the bytes as sent: the test checks which twin came
    return c->Get(path.c_str(), headers);
  }
};

TEST(WebFiles, EachFileComesWithTheTypeABrowserNeeds) {
  WebSite site;
  struct Case {
    const char* path;
    const char* type;
    const char* body;
  };
  for (const Case& c : {Case{"/play/", "text/html; charset=utf-8", "<p>game</p>"},
                        Case{"/play/index.html", "text/html; charset=utf-8", "<p>game</p>"},
                        Case{"/play/game.js", "text/javascript; charset=utf-8", "run()"},
                        Case{"/play/game.data", "application/octet-stream", "packed"}}) {
    auto r = site.Get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
  }
  // WebAssembly streaming compilation refuses any other type.
  auto wasm = site.Get("/play/game.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  EXPECT_EQ(wasm->body, std::string("\0asm plain", 10));
  auto bare = site.Get("/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 302);
  EXPECT_EQ(bare->get_header_value("Location"), "/play/");
}

// The page asks the service that served it for the client settings; nothing else of the data
// folder is reachable that way.
TEST(WebFiles, ThePageReadsTheClientSettingsOfItsOwnService) {
  WebSite site;
  Write(site.root / "client" / "NFT_Config.json", "{\"stale\": true}");
  auto r = site.Get("/play/client/NFT_Config.json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  auto cfg = json::parse(r->body, nullptr, false);
  ASSERT_TRUE(cfg.is_object()) << r->body;
  EXPECT_EQ(cfg.value("ProductionUrl", ""), site.h->service().BaseUrl());
  EXPECT_NE(cfg.value("TrustedCertificate", "").find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_EQ(r->body.find("PRIVATE KEY"), std::string::npos);
  for (const char* other : {"/play/client/../ca.key", "/play/client/ca.key", "/play/client/../service.json"}) {
    auto o = site.Get(other);
    ASSERT_TRUE(o) << other;
    EXPECT_EQ(o->status, 404) << other;
  }
}

TEST(WebFiles, APreCompressedTwinIsServedOnlyToABrowserThatTakesIt) {
  WebSite site;
  struct Case {
    const char* accept;
    const char* encoding;  // "" : the plain file
    const char* body;
  };
  for (const Case& c : {Case{"gzip, deflate, br", "br", "brotli wasm"}, Case{"gzip", "gzip", "gzipped wasm"},
                        Case{"br;q=0, gzip;q=0.5", "gzip", "gzipped wasm"}, Case{"BR", "br", "brotli wasm"},
                        Case{"*", "br", "brotli wasm"}, Case{"gzip;q=0, br;q=0", "", "\0asm plain"},
                        Case{"", "", "\0asm plain"}, Case{"identity", "", "\0asm plain"}}) {
    httplib::Headers headers;
    if (*c.accept) headers.emplace("Accept-Encoding", c.accept);
    auto r = site.Get("/play/game.wasm", headers);
    ASSERT_TRUE(r) << c.accept;
    EXPECT_EQ(r->status, 200) << c.accept;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding) << c.accept;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/wasm") << c.accept;
    EXPECT_EQ(r->get_header_value("Vary"), "Accept-Encoding") << c.accept;
    EXPECT_EQ(r->body, *c.encoding ? std::string(c.body) : std::string(c.body, 10)) << c.accept;
  }
  // A file that exists only compressed cannot be given to a browser that takes no compression.
  auto gz = site.Get("/play/only.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(gz);
  EXPECT_EQ(gz->status, 200);
  EXPECT_EQ(gz->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  auto none = site.Get("/play/only.js");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

TEST(WebFiles, TheBrowserRevalidatesAndARebuiltFileIsNeverStale) {
  WebSite site;
  auto first = site.Get("/play/game.js");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
  const std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  auto same = site.Get("/play/game.js", {{"If-None-Match", tag}});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 304);
  EXPECT_TRUE(same->body.empty());
  // The compressed twin is another representation, with a tag of its own.
  auto br = site.Get("/play/game.wasm", {{"Accept-Encoding", "br"}});
  auto plain = site.Get("/play/game.wasm");
  ASSERT_TRUE(br && plain);
  EXPECT_NE(br->get_header_value("ETag"), plain->get_header_value("ETag"));

  Write(site.root / "game.js", "run(2)");
  auto rebuilt = site.Get("/play/game.js", {{"If-None-Match", tag}});
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->status, 200);
  EXPECT_EQ(rebuilt->body, "run(2)");
  EXPECT_NE(rebuilt->get_header_value("ETag"), tag);
}

TEST(WebFiles, NoPathLeavesTheRoot) {
  WebSite site;
  fs::create_symlink(site.base / "secret.txt", site.root / "link.txt");
  fs::create_symlink(site.h->dir(), site.root / "data");
  // httplib decodes the path once before it reaches the handler, so "%2e%2e" arrives as "..";
  // a twice-encoded one arrives as a literal name that does not exist.
  for (const std::string& bad : std::vector<std::string>{
           "/play/../secret.txt", "/play/%2e%2e/secret.txt", "/play/%2E%2E%2Fsecret.txt", "/play/..%2fsecret.txt",
           "/play/%252e%252e/secret.txt", "/play/..%5csecret.txt", "/play/%5c..%5csecret.txt", "/play/index.html%00.png",
           "/play//etc/passwd", "/play/%2fetc%2fpasswd", "/play/.hidden", "/play/link.txt", "/play/data/ca.key",
           "/play/data/server.key", "/play/.%2e/www/index.html", "/play/game.js/", "/play/nothing.html",
           "/play/CMakeCache.txt"}) {
    for (const char* method : {"GET", "HEAD"}) {
      httplib::Request req;
      req.method = method;
      req.path = bad;
      auto r = site.h->api().Client()->send(req);
      ASSERT_TRUE(r) << method << " " << bad;
      EXPECT_EQ(r->status, 404) << method << " " << bad;
      EXPECT_EQ(r->body.find("secret"), std::string::npos) << bad;
      EXPECT_EQ(r->body.find("PRIVATE KEY"), std::string::npos) << bad;
    }
  }
}

TEST(WebFiles, WithoutAWebRootThePagesAreMissingNotBroken) {
  nftservice::ServiceOptions o;
  const fs::path parent = TempDir("absent");
  o.webRoot = parent / "no-such-folder";
  {
    Harness h(o);
    auto r = h.Raw("/play/");
    EXPECT_TRUE(r);
    if (r) {
      EXPECT_EQ(r->status, 404);
    }
    EXPECT_TRUE(h.Get("server:status").ok());
  }
  RemoveTree(parent);
}

// A phone dials the machine's network address: the certificate must name it. The authority
// may sign only for the names it was made for, so a new address takes a new authority; fewer
// names keep both.
TEST(WebFiles, TheCertificateIsIssuedAgainForANewAddressBySameAuthority) {
  fs::path dir = TempDir("pki");
  auto files = nftservice::EnsureCredentials(dir);
  const std::string ca = nftservice::ReadFile(files.caCert);
  const std::string loopbackOnly = nftservice::ReadFile(files.serverCert);
  auto check = [&](const std::vector<std::string>& names) {
    std::string pem = nftservice::ReadFile(files.serverCert);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(cert, nullptr);
    EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
    for (const auto& n : names) EXPECT_EQ(X509_check_ip_asc(cert, n.c_str(), 0), 1) << n;
    EXPECT_NE(X509_check_ip_asc(cert, "192.0.2.99", 0), 1);
    X509_free(cert);
  };
  check({});
  nftservice::EnsureCredentials(dir, {"192.0.2.7", "2001:db8::7"});
  check({"192.0.2.7", "2001:db8::7"});
  EXPECT_NE(nftservice::ReadFile(files.serverCert), loopbackOnly);
  EXPECT_NE(nftservice::ReadFile(files.caCert), ca);
  // Asking for fewer (or the same) names keeps the certificate and its authority.
  const std::string wide = nftservice::ReadFile(files.serverCert);
  const std::string wideCa = nftservice::ReadFile(files.caCert);
  nftservice::EnsureCredentials(dir, {"192.0.2.7"});
  nftservice::EnsureCredentials(dir);
  EXPECT_EQ(nftservice::ReadFile(files.serverCert), wide);
  EXPECT_EQ(nftservice::ReadFile(files.caCert), wideCa);
  RemoveTree(dir);
}

// The authority a phone is asked to install: critical name constraints for loopback,
// localhost and the listen addresses, about a year of life; a certificate it signs for any
// other name does not verify. Read with the openssl program, as a user would check it.
TEST(WebFiles, TheAuthoritySignsOnlyForLoopbackLocalhostAndTheListenAddresses) {
  fs::path dir = TempDir("nc");
  auto files = nftservice::EnsureCredentials(dir, {"192.0.2.7", "2001:db8::7"});
  std::string text;
  ASSERT_EQ(nftservice::RunProgram({"openssl", "x509", "-in", files.caCert.string(), "-noout", "-text"}, &text), 0);
  for (const char* has : {"X509v3 Name Constraints: critical", "IP:127.0.0.0/255.0.0.0",
                          "IP:0:0:0:0:0:0:0:1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF", "DNS:localhost",
                          "IP:192.0.2.7/255.255.255.255", "IP:2001:DB8:0:0:0:0:0:7/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF"})
    EXPECT_NE(text.find(has), std::string::npos) << has << "\n" << text;
  // At most 400 days: -checkend says whether it is still valid that many seconds from now.
  EXPECT_NE(nftservice::RunProgram({"openssl", "x509", "-in", files.caCert.string(), "-noout", "-checkend",
                                    std::to_string(400L * 86400)}),
            0);
  struct Case {
    const char* san;
    bool verifies;
  } cases[] = {{"IP:192.0.2.7", true},       {"DNS:localhost", true},   {"IP:127.0.0.1", true},
               {"DNS:example.org", false},   {"IP:192.0.2.8", false},   {"DNS:www.bank.example", false},
               {"IP:2001:db8::8", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.san);
    fs::path leaf = dir / "leaf.pem", key = dir / "leaf.key";
    ASSERT_EQ(nftservice::RunProgram({"openssl", "req", "-x509", "-new", "-newkey", "ec", "-pkeyopt",
                                      "ec_paramgen_curve:P-256", "-nodes", "-keyout", key.string(), "-subj", "/CN=leaf",
                                      "-addext", std::string("subjectAltName=") + c.san, "-CA", files.caCert.string(),
                                      "-CAkey", files.caKey.string(), "-days", "1", "-out", leaf.string()}),
              0);
    std::string out;
    EXPECT_EQ(nftservice::RunProgram({"openssl", "verify", "-CAfile", files.caCert.string(), leaf.string()}, &out) == 0,
              c.verifies)
        << out;
  }
  RemoveTree(dir);
}

}  // namespace
