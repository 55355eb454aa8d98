/*
 * Decides whether a request may be sent and whether its host may still be answered. RequestRefusal
 * gives the first broken rule as text, and an empty string means allowed; redirect targets pass
 * through it as well as new requests.
 */
#include "engine/net/HttpRules.h"

#include <cctype>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The length 3 is given because the literal holds a NUL, where a view made without it would end.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string RequestRefusal(const HttpRequest& r) {
  if (HttpClient::offline()) return "offline: the network is switched off";
  if (HasLineBreakOrNul(r.url) || r.url.find(' ') != std::string::npos)
    return "the address holds a space or a line break";
  if (std::string why = HttpClient::SchemeRefusal(r.url); !why.empty()) return why;
  for (const auto& [name, value] : r.headers) {
    // A colon, space or line break in a name would change how the header line is split.
    if (name.empty() || name.find(':') != std::string::npos || name.find(' ') != std::string::npos ||
        HasLineBreakOrNul(name))
      return "bad request header name \"" + name + "\"";
    if (HasLineBreakOrNul(value)) return "the value of request header \"" + name + "\" holds a line break";
  }
  return {};
}

bool HostAlive(const Ref<Component>& host) {
  Component* c = host.get();
  return c && c->gameObject().activeInHierarchy();
}

bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

bool HttpClient::IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8 in dotted form: four decimal parts, the first 127.
  int parts = 0, value = -1;
  std::string_view rest = host;
  if (!rest.starts_with("127.")) return false;
  for (char c : host) {
    if (c == '.') {
      if (value < 0) return false;
      ++parts;
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  // Three dots and a digit after the last one: 127.0.0 and 127.0.0. are both refused.
  return parts == 3 && value >= 0;
}

}  // namespace engine
