#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The code point of the well-formed UTF-8 sequence at `i`, moving `i` past it. A malformed one
// (a stray or cut-short sequence, an overlong form, a surrogate, past U+10FFFF) gives -1 and
// moves `i` one byte, so that the next call starts at the byte after the bad lead.
int32_t DecodeUtf8(std::string_view s, size_t& i);

// The text with every malformed sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);

}  // namespace engine
