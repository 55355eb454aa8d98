/*
 * Checks UTF-8 decoding and repair from one table: each text is decoded to code points, with -1
 * for a malformed byte, and sanitized to text in which each such byte has become U+FFFD (EF BF
 * BD).
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::DecodeUtf8;
using engine::SanitizeUtf8;

TEST(Utf8, DecodesWellFormedTextAndReplacesEveryMalformedSequence) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<int32_t> codePoints;  // -1: a malformed byte
    std::string sanitized;
  } cases[] = {
      {"ascii", "Go!", {'G', 'o', '!'}, "Go!"},
      {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {0xE9, 0x4E2D, 0x1F600},
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"stray continuation", "a\x80z", {'a', -1, 'z'}, "a\xEF\xBF\xBDz"},
      {"cut short at the end", "a\xE4\xB8", {'a', -1, -1}, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lead then ascii", "\xC3" "A", {-1, 'A'}, "\xEF\xBF\xBD" "A"},
      {"overlong slash", "\xC0\xAF", {-1, -1}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three bytes", "\xE0\x80\xAF", {-1, -1, -1}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", {-1, -1, -1}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1},
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"no lead byte is 0xFF", "\xFF", {-1}, "\xEF\xBF\xBD"},
      {"a NUL is text", std::string("a\0b", 3), {'a', 0, 'b'}, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> got;
    // DecodeUtf8 moves i forward itself, so the loop has no step of its own. Malformed input is
    // passed one byte at a time: the bytes E4 B8 at the end of a text give two -1 entries, not
    // one.
    for (size_t i = 0; i < c.in.size();) got.push_back(DecodeUtf8(c.in, i));
    EXPECT_EQ(got, c.codePoints);
    EXPECT_EQ(SanitizeUtf8(c.in), c.sanitized);
  }
}

}  // namespace
