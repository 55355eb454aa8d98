#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The deepest nesting of objects and arrays a file the game reads may have. Our deepest
// content is 15 levels; readers walk trees recursively, and a valid file nested thousands of
// levels deep would overflow the stack.
inline constexpr int kMaxJsonDepth = 64;

// "<JSON pointer>: nested deeper than 64 levels" for the first object or array of `text` past
// `limit`, or none. It reads the text itself, so a deep file is refused before any parser
// builds (and recursively copies or frees) the tree.
std::optional<std::string> JsonTooDeep(std::string_view text, int limit = kMaxJsonDepth);

}  // namespace engine
