#include "engine/core/JsonDepth.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/JsonPointer.h"

namespace engine {

namespace {

// One open object or array: where the scan is inside it.
struct Level {
  bool object = false;
  size_t index = 0;         // arrays: the element
  std::string_view rawKey;  // objects: the member, as written (escapes not yet decoded)
  bool expectKey = false;   // objects: the next string is a key
};

std::string Segment(const Level& l) {
  if (!l.object) return "/" + std::to_string(l.index);
  auto key = nlohmann::json::parse("\"" + std::string(l.rawKey) + "\"", nullptr, false);
  return "/" + JsonPointerEscape(key.is_string() ? key.get<std::string>() : std::string(l.rawKey));
}

}  // namespace

std::optional<std::string> JsonTooDeep(std::string_view text, int limit) {
  std::vector<Level> open;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      size_t start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      if (!open.empty() && open.back().object && open.back().expectKey) {
        open.back().rawKey = text.substr(start, std::min(i, text.size()) - start);
        open.back().expectKey = false;
      }
    } else if (c == '{' || c == '[') {
      if (static_cast<int>(open.size()) >= limit) {
        std::string pointer;
        for (const Level& l : open) pointer += Segment(l);
        return pointer + ": nested deeper than " + std::to_string(limit) + " levels";
      }
      open.push_back({c == '{', 0, {}, c == '{'});
    } else if (c == '}' || c == ']') {
      if (!open.empty()) open.pop_back();
    } else if (c == ',' && !open.empty()) {
      if (open.back().object)
        open.back().expectKey = true;
      else
        ++open.back().index;
    }
  }
  return std::nullopt;
}

}  // namespace engine
