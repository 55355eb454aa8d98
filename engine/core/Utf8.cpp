/*
 * Decodes UTF-8 one sequence per call and, on top of that decoder, rebuilds text by copying good
 * sequences byte for byte and substituting for bad ones.
 */
#include "engine/core/Utf8.h"

namespace engine {

int32_t DecodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return -1;
  }
  int32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point each length may carry, indexed by length: C0 80 decodes to 0 with
  // length 2, below 0x80, so it is refused as overlong.
  static const int32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += len;
  return cp;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t from = i;
    if (DecodeUtf8(s, i) < 0)
      out += "\xEF\xBF\xBD";
    else
      out.append(s, from, i - from);
  }
  return out;
}

}  // namespace engine
