#include "src/nft/screens/NFTFormat.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

namespace NFT::Format {

namespace {

// strtod reads the C locale's decimal point, which is "." unless a program changed it.
template <class T, class F>
std::optional<T> Parse(std::string_view text, F convert) {
  std::string s(text);
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front())) ||
      std::isspace(static_cast<unsigned char>(s.back())))
    return std::nullopt;
  errno = 0;
  char* end = nullptr;
  T v = convert(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

// printf's %G, with the exponent written as the game's texts write it (E+07, E-05).
std::string GeneralDigits(double v, int digits) {
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  return buf;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) { return Parse<float>(text, std::strtof); }
std::optional<double> ParseDouble(std::string_view text) { return Parse<double>(text, std::strtod); }

std::string General(float v) { return GeneralDigits(static_cast<double>(v), 7); }
std::string General(double v) { return GeneralDigits(v, 15); }

std::string Fixed3(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  std::string s = buf;
  if (s == "-0.000") s = "0.000";
  return s;
}

std::optional<std::string> Amount(std::string_view typed, int decimals) {
  std::string_view s = typed;
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  size_t point = s.find('.');
  std::string_view whole = s.substr(0, point);
  std::string_view places = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  auto digits = [](std::string_view d) {
    for (char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (!digits(whole) || !digits(places) || (whole.empty() && places.empty())) return std::nullopt;
  if (places.size() > static_cast<size_t>(decimals < 0 ? 0 : decimals)) return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  std::string out = negative ? "-" : "";
  out += whole.empty() ? "0" : std::string(whole);
  if (!places.empty()) out += "." + std::string(places);
  return out;
}

int CompareAmounts(std::string_view a, std::string_view b) {
  auto zero = [](std::string_view s) { return s.find_first_not_of("-0.") == std::string_view::npos; };
  bool na = !a.empty() && a.front() == '-' && !zero(a), nb = !b.empty() && b.front() == '-' && !zero(b);
  if (na != nb) return na ? -1 : 1;
  if (!a.empty() && a.front() == '-') a.remove_prefix(1);
  if (!b.empty() && b.front() == '-') b.remove_prefix(1);
  // Magnitudes: the longer integer part is larger, else digit by digit with the places padded.
  size_t pa = std::min(a.find('.'), a.size()), pb = std::min(b.find('.'), b.size());
  int magnitude = 0;
  if (pa != pb) {
    magnitude = pa < pb ? -1 : 1;
  } else {
    std::string fa(a.size() > pa ? a.substr(pa + 1) : ""), fb(b.size() > pb ? b.substr(pb + 1) : "");
    fa.resize(std::max(fa.size(), fb.size()), '0');
    fb.resize(fa.size(), '0');
    int c = std::string(a.substr(0, pa)).append(fa).compare(std::string(b.substr(0, pb)).append(fb));
    magnitude = (c > 0) - (c < 0);
  }
  return na ? -magnitude : magnitude;
}

std::string KeepPlaces(std::string_view typed, int decimals) {
  size_t point = typed.find('.');
  if (point == std::string_view::npos || !Amount(typed, static_cast<int>(typed.size()))) return std::string(typed);
  size_t keep = point + (decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0);
  return std::string(typed.substr(0, std::min(keep, typed.size())));
}

std::string VxtWithDollars(float raw) { return General(raw) + "=$" + Fixed3(raw / kRawVxtPerDollar); }

}  // namespace NFT::Format
