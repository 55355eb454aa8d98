#pragma once
// Maps JSON text onto plain records and back. A record lists its fields once:
//
//   struct Reply {
//     std::string code;
//     std::optional<Data> data;
//     bool success = false;
//     static void Map(engine::JsonMapper<Reply>& m) { m("code", &Reply::code)("data", &Reply::data)("success", &Reply::success); }
//   };
//   std::optional<Reply> r = engine::JsonMap::Read<Reply>(text);
//
// Reading: a field absent from the text (or null) keeps its default; unknown fields are
// ignored; text that is malformed, not an object where a record is expected, or holds a field
// of the wrong type (a string for an int, 1.5 for an int, a number out of range) maps to none.
// Field kinds: bool, int, int64_t, double, float, std::string, enums (as their integer),
// records, std::vector and std::optional of any of these.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// A read-only view of one parsed value; the parser's own types stay in JsonMap.cpp.
class JsonNode {
 public:
  JsonNode() = default;
  explicit JsonNode(const void* value) : m_value(value) {}
  bool exists() const { return m_value != nullptr; }
  bool isNull() const;
  bool isObject() const;
  bool isArray() const;
  size_t size() const;
  JsonNode at(size_t index) const;
  // The member `key` of an object, or a node that does not exist.
  JsonNode Find(std::string_view key) const;
  // False (value untouched) when the node is not of that kind or out of its range.
  bool Get(bool& v) const;
  bool Get(int& v) const;
  bool Get(int64_t& v) const;
  bool Get(double& v) const;
  bool Get(float& v) const;
  bool Get(std::string& v) const;

 private:
  const void* m_value = nullptr;
};

// A value being built.
class JsonOut {
 public:
  explicit JsonOut(void* value) : m_value(value) {}
  void Set(bool v);
  void Set(int v);
  void Set(int64_t v);
  void Set(double v);
  void Set(float v);
  void Set(std::string_view v);
  void MakeObject();
  JsonOut Member(std::string_view key);
  void MakeArray();
  JsonOut Append();

 private:
  void* m_value;
};

template <class T>
class JsonMapper;

namespace json_detail {

template <class T>
concept Record = requires(JsonMapper<T>& m) {
  T::Map(m);
};

inline bool Read(const JsonNode& n, bool& v) { return n.Get(v); }
inline bool Read(const JsonNode& n, int& v) { return n.Get(v); }
inline bool Read(const JsonNode& n, int64_t& v) { return n.Get(v); }
inline bool Read(const JsonNode& n, double& v) { return n.Get(v); }
inline bool Read(const JsonNode& n, float& v) { return n.Get(v); }
inline bool Read(const JsonNode& n, std::string& v) { return n.Get(v); }
template <class E>
requires std::is_enum_v<E>
bool Read(const JsonNode& n, E& v);
template <Record T>
bool Read(const JsonNode& n, T& v);
template <class T>
bool Read(const JsonNode& n, std::vector<T>& v);
template <class T>
bool Read(const JsonNode& n, std::optional<T>& v);

inline void Write(JsonOut o, bool v) { o.Set(v); }
inline void Write(JsonOut o, int v) { o.Set(v); }
inline void Write(JsonOut o, int64_t v) { o.Set(v); }
inline void Write(JsonOut o, double v) { o.Set(v); }
inline void Write(JsonOut o, float v) { o.Set(v); }
inline void Write(JsonOut o, const std::string& v) { o.Set(std::string_view(v)); }
template <class E>
requires std::is_enum_v<E>
void Write(JsonOut o, E v);
template <Record T>
void Write(JsonOut o, const T& v);
template <class T>
void Write(JsonOut o, const std::vector<T>& v);
template <class T>
void Write(JsonOut o, const std::optional<T>& v);

}  // namespace json_detail

// Handed to a record's `static void Map(JsonMapper<T>&)`; reads or writes each listed field.
template <class T>
class JsonMapper {
 public:
  JsonMapper(const JsonNode& in, T& target) : m_in(&in), m_target(&target) {}
  // Lenient reading: a field of the wrong type keeps its value and its name goes to `badFields`.
  JsonMapper(const JsonNode& in, T& target, std::vector<std::string>* badFields)
      : m_in(&in), m_target(&target), m_badFields(badFields) {}
  JsonMapper(JsonOut out, const T& source) : m_out(out), m_source(&source) {}

  template <class M>
  JsonMapper& operator()(const char* name, M T::*member) {
    return Field(
        name, [member](auto& record) -> auto& { return record.*member; });
  }
  // A field that is not a plain member: `access` is called with the record (T& when reading,
  // const T& when writing) and returns a reference to the value.
  template <class Access>
  JsonMapper& Field(const char* name, Access&& access) {
    if (m_target) {
      if (!m_ok) return *this;
      JsonNode f = m_in->Find(name);
      if (!f.exists() || f.isNull()) return *this;
      auto& target = access(*m_target);
      if (m_badFields) {
        auto value = target;  // a failed read may have written part of it
        if (json_detail::Read(f, value))
          target = std::move(value);
        else
          m_badFields->push_back(name);
      } else if (!json_detail::Read(f, target)) {
        m_ok = false;
      }
    } else {
      const auto& value = access(*m_source);
      if constexpr (requires { value.has_value(); }) {
        if (!value.has_value()) return *this;  // absent, which reads back as none
      }
      json_detail::Write(m_out.Member(name), value);
    }
    return *this;
  }
  bool ok() const { return m_ok; }

 private:
  const JsonNode* m_in = nullptr;
  T* m_target = nullptr;
  JsonOut m_out{nullptr};
  const T* m_source = nullptr;
  std::vector<std::string>* m_badFields = nullptr;
  bool m_ok = true;
};

class JsonMap {
 public:
  template <class T>
  static std::optional<T> Read(std::string_view text) {
    T value{};
    if (!ReadInto(text, value)) return std::nullopt;
    return value;
  }
  // `out` is left as it was when the text does not map.
  template <class T>
  static bool ReadInto(std::string_view text, T& out) {
    T copy = out;
    bool ok = Parse(text, [&](const JsonNode& root) { return json_detail::Read(root, copy); });
    if (ok) out = std::move(copy);
    return ok;
  }
  template <class T>
  static std::string Write(const T& value) {
    return Build([&](JsonOut root) { json_detail::Write(root, value); });
  }
  // The same, one member a line, nested members `indent` spaces further in: for files people read.
  template <class T>
  static std::string WritePretty(const T& value, int indent = 2) {
    return Build([&](JsonOut root) { json_detail::Write(root, value); }, indent);
  }
  // One record from a parsed node, field by field: a field of the wrong type keeps the value
  // it had and is named in `badFields`. False only when the node is not an object.
  template <json_detail::Record T>
  static bool ReadLenient(const JsonNode& node, T& out, std::vector<std::string>& badFields) {
    if (!node.isObject()) return false;
    JsonMapper<T> m(node, out, &badFields);
    T::Map(m);
    return true;
  }
  // Parses `text` and hands the root to `visit`; false when the text is not JSON or `visit` says so.
  static bool Visit(std::string_view text, const std::function<bool(const JsonNode&)>& visit) {
    return Parse(text, visit);
  }
  // True when `text` is one well-formed JSON value.
  static bool IsValid(std::string_view text);

 private:
  static bool Parse(std::string_view text, const std::function<bool(const JsonNode&)>& map);
  static std::string Build(const std::function<void(JsonOut)>& fill, int indent = -1);
};

namespace json_detail {

template <class E>
requires std::is_enum_v<E>
bool Read(const JsonNode& n, E& v) {
  int64_t raw = 0;
  if (!n.Get(raw)) return false;
  v = static_cast<E>(raw);
  return true;
}

template <Record T>
bool Read(const JsonNode& n, T& v) {
  if (!n.isObject()) return false;
  JsonMapper<T> m(n, v);
  T::Map(m);
  return m.ok();
}

template <class T>
bool Read(const JsonNode& n, std::vector<T>& v) {
  if (!n.isArray()) return false;
  std::vector<T> items;
  size_t count = n.size();
  items.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    T item{};
    if (!Read(n.at(i), item)) return false;
    items.push_back(std::move(item));
  }
  v = std::move(items);
  return true;
}

template <class T>
bool Read(const JsonNode& n, std::optional<T>& v) {
  if (n.isNull()) {
    v.reset();
    return true;
  }
  T item{};
  if (!Read(n, item)) return false;
  v = std::move(item);
  return true;
}

template <class E>
requires std::is_enum_v<E>
void Write(JsonOut o, E v) { o.Set(static_cast<int64_t>(v)); }

template <Record T>
void Write(JsonOut o, const T& v) {
  o.MakeObject();
  JsonMapper<T> m(o, v);
  T::Map(m);
}

template <class T>
void Write(JsonOut o, const std::vector<T>& v) {
  o.MakeArray();
  for (const T& item : v) Write(o.Append(), item);
}

template <class T>
void Write(JsonOut o, const std::optional<T>& v) {
  if (v) Write(o, *v);
}

}  // namespace json_detail

}  // namespace engine
