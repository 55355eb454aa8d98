#pragma once
// The shared part of the hand-written readers of content files (templates, scenes, animator
// controllers, sound recipes, editing scenes). A reader knows its file; every check names the
// JSON pointer of the value it looks at, and the first fault ends the read with one message:
//
//   "Sound/jump.sfx.json: /layers/0/volume: must lie in [0, 4]"
//
// A reader derives from JsonReader (or holds one), walks the parsed value itself and calls the
// typed getters below, which Fail with a uniform text on a value of the wrong kind.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class JsonReader {
 public:
  using Json = nlohmann::json;

  explicit JsonReader(std::string file) : m_file(std::move(file)) {}
  const std::string& file() const { return m_file; }

  // Parses `text` and runs `read` on its root. False, with the message in `error`, when the
  // text is not JSON ("file: not valid JSON") or `read` fails ("file: /pointer: what").
  bool Read(std::string_view text, std::string* error, const std::function<void(const Json& root)>& read) const;

  // Ends the read: "file: pointer: what" ("/" for the root).
  [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const;

  // The pointer of a member or an element below `pointer`.
  static std::string Member(const std::string& pointer, std::string_view key);
  static std::string Index(const std::string& pointer, size_t index);
  // "string", "integer", "object"... for "expected X, got Y".
  static const char* TypeName(const Json& j);
  // The member `key` of an object, or none.
  static const Json* Find(const Json& j, std::string_view key);

  void Object(const Json& j, const std::string& pointer) const;
  // An object whose keys are all in `allowed`.
  void Keys(const Json& j, const std::string& pointer, std::initializer_list<std::string_view> allowed) const;
  void Array(const Json& j, const std::string& pointer) const;
  std::string String(const Json& j, const std::string& pointer) const;
  bool Bool(const Json& j, const std::string& pointer) const;
  // Any number.
  double Number(const Json& j, const std::string& pointer) const;
  // A number in [lo, hi].
  double Number(const Json& j, const std::string& pointer, double lo, double hi) const;
  // A finite number of a sane size for a float (within ±1e9).
  float Float(const Json& j, const std::string& pointer) const;
  // A whole number that fits an int.
  int Int(const Json& j, const std::string& pointer) const;

 private:
  std::string m_file;
};

}  // namespace engine
