#include "service/Validation.h"

namespace nftservice {

namespace {

// The length of the UTF-8 sequence at `i` without control characters; 0 when it is not one.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x20 || c == 0x7f) return 0;
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (!n || i + n > s.size()) return 0;
  unsigned cp = n == 1 ? c : c & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 2) return 0;
    cp = cp << 6 | (b & 0x3f);
  }
  static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

}  // namespace

bool PlainText(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SequenceAt(s, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xc0) != 0x80;
  return n;
}

bool MadeOf(std::string_view s, std::string_view alphabet, size_t min, size_t max, std::string_view more) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (alphabet.find(c) == std::string_view::npos && more.find(c) == std::string_view::npos) return false;
  return true;
}

std::optional<long long> Digits(std::string_view s, size_t maxDigits) {
  if (maxDigits > 18 || !MadeOf(s, kDigitChars, 1, maxDigits)) return std::nullopt;
  long long v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

bool PlausibleEmail(std::string_view s) {
  size_t at = s.find('@');
  if (s.size() > 254 || at == std::string_view::npos) return false;
  if (!MadeOf(s.substr(0, at), kLetterChars, 1, 64, "0123456789._%+-")) return false;
  std::string_view domain = s.substr(at + 1);
  size_t labels = 0;
  for (size_t start = 0;; ++labels) {
    size_t dot = domain.find('.', start);
    std::string_view label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!MadeOf(label, kLetterChars, 1, 254, "0123456789-")) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return labels >= 1;  // at least one dot: two labels
}

bool TimeZoneOffset(std::string_view s) {
  if (s.size() != 6 || (s[0] != '+' && s[0] != '-') || s[3] != ':') return false;
  auto h = Digits(s.substr(1, 2), 2), m = Digits(s.substr(4, 2), 2);
  // The world's offsets run from -12:00 to +14:00.
  return h && m && *m < 60 && *h * 60 + *m <= (s[0] == '+' ? 14 * 60 : 12 * 60);
}

bool DisplayName(std::string_view s, size_t maxChars) {
  size_t chars = 0, visible = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SequenceAt(s, i);
    if (!n) return false;
    unsigned cp = n == 1 ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>(s[i]) & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    i += n;
    ++chars;
    // C1 controls (U+0085 is a line break), line and paragraph separators, and the marks that
    // turn text around (bidirectional embeddings, overrides and isolates) are not names.
    if ((cp >= 0x80 && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029 || cp == 0x061c || cp == 0x200e ||
        cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069))
      return false;
    // Spaces and zero-width characters are allowed only beside something one can see.
    const bool blank = cp == ' ' || cp == 0xa0 || (cp >= 0x2000 && cp <= 0x200d) || cp == 0x2060 || cp == 0xfeff ||
                       cp == 0x3000 || cp == 0x180e;
    visible += !blank;
  }
  return chars >= 1 && chars <= maxChars && visible >= 1;
}

}  // namespace nftservice
