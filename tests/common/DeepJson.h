#pragma once
// Texts for the depth limits of the JSON readers.
#include <string>

namespace testing_support {

// `levels` objects, each the only element of its parent's `key` list: 2 * levels deep.
inline std::string Nested(int levels, const std::string& key = "children") {
  std::string s;
  for (int i = 0; i < levels; ++i) s += "{\"name\":\"n\",\"" + key + "\":[";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace testing_support
