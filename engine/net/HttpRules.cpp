/*
 * Decides whether a request may be sent, and holds small checks on hosts, redirects and text.
 * RequestRefusal returns the first reason it finds, or an empty string when the request may go.
 * For the address it relies on SchemeRefusal, which splits out scheme and host and accepts plain
 * http only if IsLoopbackHost agrees. Doubtful input ends as an empty host, which both scheme
 * rules refuse.
 */
#include "engine/net/HttpRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The explicit length keeps the NUL in the set; built from the bare literal, the view would end
  // before it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string RequestRefusal(const HttpRequest& r) {
  if (HttpClient::offline()) return "offline: the network is switched off";
  if (HasLineBreakOrNul(r.url) || r.url.find(' ') != std::string::npos)
    return "the address holds a space or a line break";
  if (std::string why = HttpClient::SchemeRefusal(r.url); !why.empty()) return why;
  for (const auto& [name, value] : r.headers) {
    if (name.empty() || name.find(':') != std::string::npos || name.find(' ') != std::string::npos ||
        HasLineBreakOrNul(name))
      return "bad request header name \"" + name + "\"";
    if (HasLineBreakOrNul(value)) return "the value of request header \"" + name + "\" holds a line break";
  }
  return {};
}

namespace {

// The scheme and host of an absolute address: "" for a scheme that is not one, and for a host
// that is missing or whose authority holds more than RFC 3986 allows (a backslash, a second
// "@", a space, bytes past ASCII): parsers disagree about such hosts, so none is trusted.
void SplitUrl(std::string_view url, std::string& scheme, std::string& host) {
  scheme.clear();
  host.clear();
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return;
  }
  scheme = std::string(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return;
  rest.remove_prefix(2);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  for (char ch : rest) {
    unsigned char c = static_cast<unsigned char>(ch);
    // strchr also matches the terminating NUL, so a zero byte has to be ruled out first.
    if (!std::isalnum(c) && (c == 0 || !std::strchr("-._~!$&'()*+,;=%:@[]", c))) return;
  }
  if (std::count(rest.begin(), rest.end(), '@') > 1) return;
  // Drops user information, so "localhost@other" is judged by "other", the host that would be
  // contacted.
  if (size_t at = rest.find('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // An IPv6 host contains colons, so it is cut at its bracket instead of at the port's colon. The
  // brackets stay, as IsLoopbackHost expects; without a closing one the host stays empty.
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
  // The size test makes the prefix match exact; otherwise "httpsx" would pass as https.
  if (StartsWithNoCase(scheme, "https") && scheme.size() == 5 && !host.empty()) return {};
  if (StartsWithNoCase(scheme, "http") && scheme.size() == 4 && IsLoopbackHost(host)) return {};
  return "only https addresses are fetched (plain http only to a loopback host)";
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
  return parts == 3 && value >= 0;
}

}  // namespace engine
