/*
 * Checks Color::Parse and ToHex: six or eight hex digits of either case, with an optional '#',
 * become channels of value / 255, and the listed malformed texts give an empty optional.
 */
#include "engine/core/Color.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;

TEST(ColorTest, ParsesHexWithAndWithoutAlpha) {
  struct Case {
    const char* text;
    Color expected;
  };
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {"#00ff00", {0, 1, 0, 1}},
      {"#0000FF80", {0, 0, 1, 128 / 255.0f}},
      {"#FFFFFF00", {1, 1, 1, 0}},
      {"#1A2b3C", {0x1A / 255.0f, 0x2B / 255.0f, 0x3C / 255.0f, 1}},
      {"336699", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
  };
  for (const Case& c : cases) {
    auto parsed = Color::Parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(ColorTest, RefusesAnythingElse) {
  // The last entry is seven bytes in UTF-8, as long as "#FF0000", so a length check alone would
  // accept it.
  const char* bad[] = {"",         "#",        "#FFF",     "#FFFF",   "#FF00000", "#FF0000FF0",  "#GG0000", "#FF00 0",
                       " #FF0000", "#FF0000 ", "##FF0000", "#-F0000", "#0x0000",  "#FF0000FFFF", "red",     "#ÿÿÿ"};
  for (const char* text : bad) EXPECT_FALSE(Color::Parse(text).has_value()) << '"' << text << '"';
}

TEST(ColorTest, HexTextRoundTrips) {
  for (const char* text : {"#000000", "#FFFFFF", "#12AB34", "#80808080"}) {
    auto c = Color::Parse(text);
    ASSERT_TRUE(c);
    // Nine characters mean '#' and eight digits, so alpha is requested only there.
    EXPECT_EQ(c->ToHex(std::string_view(text).size() == 9), text);
  }
}

}  // namespace
