// The NFT service's request reading: raw HTTP requests (request line, query string, headers,
// form and chunked bodies) through the service's own reader and paths, in memory. "@TOKEN@" in
// an input stands for a logged-in player's token, so that the fuzzer reaches the tokened paths.
// Every request gets a reply; none is an internal error; no reply carries a key or a file from
// outside the web root.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Service.h"

namespace fs = std::filesystem;

namespace {

const char kOutside[] = "OUTSIDE-THE-WEB-ROOT";

std::string FormValue(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Post(const std::string& word, const std::string& body) {
  return "POST /api/v1/" + word +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The token in a reply that hands one out (registration, login, a refreshed token).
std::string TokenIn(const std::string& reply) {
  size_t at = reply.find("\r\n\r\n");
  if (at == std::string::npos) return {};
  auto j = nlohmann::json::parse(reply.substr(at + 4), nullptr, false);
  if (!j.is_object() || !j.contains("data") || !j["data"].is_object()) return {};
  const auto& d = j["data"];
  return d.contains("token") && d["token"].is_string() ? d["token"].get<std::string>() : std::string();
}

struct Fixture {
  fs::path dir;
  std::unique_ptr<nftservice::Service> service;
  std::string token;

  Fixture() {
    dir = fs::temp_directory_path() / ("chaserun-fuzz-service-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "web/sub");
    std::ofstream(dir / "web/index.html") << "<p>index</p>";
    std::ofstream(dir / "web/sub/page.js") << "1;";
    std::ofstream(dir / "secret.txt") << kOutside;
    nftservice::ServiceOptions opt;
    opt.dataDir = dir / "data";
    opt.webRoot = dir / "web";
    opt.quiet = false;  // its one log line, an internal error, says what went wrong
    opt.rateLimit = 0;
    opt.connections = 1;
    opt.clock = [] { return 1767225600000LL; };
    service = std::make_unique<nftservice::Service>(opt);
    nftservice::SetMeta(service->store(), "vpn:main", "{\"host\":\"127.0.0.1\"}");
    std::string data = nftservice::Base64(service->EncryptForRegistration(R"({"countryCode":"DE","timezone":"+01:00"})"));
    token = TokenIn(service->Answer(Post("wallet:register", "gid=1011&data=" + FormValue(data))));
    if (token.empty()) __builtin_trap();
    nftservice::GrantBalance(service->store(), 1, "spend", "USDC", 5000000, 1767225600000LL);
  }
  ~Fixture() {
    service.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  std::string request(reinterpret_cast<const char*>(data), size);
  for (size_t at; (at = request.find("@TOKEN@")) != std::string::npos;) request.replace(at, 7, f.token);
  std::string reply = f.service->Answer(request);
  if (reply.empty()) return 0;  // the reader gave up before a reply (e.g. the request ended early)
  bool bad = reply.rfind("HTTP/1.1 ", 0) != 0 || reply.compare(9, 3, "500") == 0 ||  // past the field checks
             reply.find(kOutside) != std::string::npos || reply.find("PRIVATE KEY") != std::string::npos;
  if (bad) {
    std::fprintf(stderr, "reply:\n%s\n", reply.substr(0, 2000).c_str());
    __builtin_trap();
  }
  if (std::string t = TokenIn(reply); !t.empty()) f.token = t;  // a refreshed token ends the old one
  return 0;
}
