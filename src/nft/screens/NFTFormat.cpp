#include "src/nft/screens/NFTFormat.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::string VxtWithDollars(float raw) { return General(raw) + "=$" + Fixed3(raw / kRawVxtPerDollar); }

}  // namespace NFT::Format
