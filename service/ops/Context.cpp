#include "service/ops/Context.h"

#include <chrono>
#include <iostream>

namespace nftservice {
namespace {

// Valid UTF-8 without control characters. Overlong forms, surrogates and code points past
// U+10FFFF are not UTF-8: the JSON writer refuses them, so a reply that quotes one would fail.
bool CleanText(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return false;
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    unsigned cp = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b >> 6) != 2) return false;
      cp = cp << 6 | (b & 0x3f);
    }
    static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

}  // namespace

long long Context::Now() const {
  if (opt.clock) return opt.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A wildcard listener is reached on loopback by this machine's own clients.
std::string Context::Origin() const {
  std::string host = opt.host;
  if (host == "0.0.0.0")
    host = "127.0.0.1";
  else if (host == "::")
    host = "[::1]";
  else if (host.find(':') != std::string::npos)
    host = "[" + host + "]";
  return "https://" + host + ":" + std::to_string(port);
}

void Context::Log(const std::string& line) const {
  if (!opt.quiet) std::cerr << "nft-service: " << line << std::endl;
}

std::string Call::Field(const char* key, bool required, size_t max) const {
  auto it = fields.find(key);
  if (it == fields.end()) {
    if (required) throw BadRequest{std::string("The field \"") + key + "\" is missing"};
    return {};
  }
  if (it->second.size() > max) throw BadRequest{std::string("The field \"") + key + "\" is too long"};
  if (!CleanText(it->second)) throw BadRequest{std::string("The field \"") + key + "\" is not plain text"};
  return it->second;
}

}  // namespace nftservice
