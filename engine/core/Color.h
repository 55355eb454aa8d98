/*
 * Holds a colour as four floats with channel-by-channel arithmetic, hex conversion and a few
 * presets; the constructor and the operators do not clamp, so a sum can exceed 1.
 */
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  // Channels match when they differ by less than 1e-4, so equal colours need not have equal bits,
  // and a NaN channel makes a colour unequal even to itself.
  bool operator==(const Color& o) const;
  bool operator!=(const Color& o) const { return !(*this == o); }
  // Scales alpha too: white times 0.5 is half transparent as well as grey.
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }

  // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); none for anything else.
  static std::optional<Color> Parse(std::string_view text);
  std::string ToHex(bool withAlpha = false) const;
  static Color Lerp(const Color& a, const Color& b, float t);

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine
