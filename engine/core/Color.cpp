/*
 * Turns colours into hex text and back, compares them within a tolerance and blends them; ToHex
 * clamps each channel to 0..1, so a value above 1 comes back from Parse as 1.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Math.h"

namespace engine {

bool Color::operator==(const Color& o) const {
  return std::fabs(r - o.r) < 1e-4f && std::fabs(g - o.g) < 1e-4f && std::fabs(b - o.b) < 1e-4f &&
         std::fabs(a - o.a) < 1e-4f;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color> Color::Parse(std::string_view t) {
  if (!t.empty() && t[0] == '#') t.remove_prefix(1);
  if (t.size() != 6 && t.size() != 8) return std::nullopt;
  // Alpha stays 1 when the text has only six digits, since the loop then fills three channels.
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < t.size() / 2; ++i) {
    int hi = HexDigit(t[i * 2]), lo = HexDigit(t[i * 2 + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two digits make one byte: "80" is 8 * 16 + 0 = 128, giving 128 / 255, about 0.502, which
    // ToHex rounds back to 80.
    ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::string Color::ToHex(bool withAlpha) const {
  auto byte = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  char buf[16];
  if (withAlpha)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(r), byte(g), byte(b));
  return buf;
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine
