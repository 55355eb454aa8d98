#pragma once
#include <string>
#include <string_view>

namespace engine {

// One key as a JSON-pointer path segment ("a/b" -> "a~1b"), for error messages that name where
// in a file something is wrong.
inline std::string JsonPointerEscape(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

}  // namespace engine
