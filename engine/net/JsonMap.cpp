#include "engine/net/JsonMap.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/JsonDepth.h"

namespace engine {

// Keys keep the order records declare them in: stored files and peers may rely on it.
using json = nlohmann::ordered_json;

namespace {
const json* J(const void* p) { return static_cast<const json*>(p); }
json* W(void* p) { return static_cast<json*>(p); }

// The integer a node holds exactly, when it holds one (floats such as 1.0 are not integers).
bool AsInt64(const json& j, int64_t& out) {
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    out = j.get<int64_t>();
    return true;
  }
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  return false;
}
}  // namespace

bool JsonNode::isNull() const { return m_value && J(m_value)->is_null(); }
bool JsonNode::isObject() const { return m_value && J(m_value)->is_object(); }
bool JsonNode::isArray() const { return m_value && J(m_value)->is_array(); }
size_t JsonNode::size() const { return isArray() ? J(m_value)->size() : 0; }

JsonNode JsonNode::at(size_t index) const {
  if (!isArray() || index >= J(m_value)->size()) return JsonNode();
  return JsonNode(&(*J(m_value))[index]);
}

JsonNode JsonNode::Find(std::string_view key) const {
  if (!isObject()) return JsonNode();
  const json& o = *J(m_value);
  auto it = o.find(key);
  return it == o.end() ? JsonNode() : JsonNode(&*it);
}

bool JsonNode::Get(bool& v) const {
  if (!m_value || !J(m_value)->is_boolean()) return false;
  v = J(m_value)->get<bool>();
  return true;
}

bool JsonNode::Get(int& v) const {
  int64_t x = 0;
  if (!m_value || !AsInt64(*J(m_value), x)) return false;
  if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) return false;
  v = static_cast<int>(x);
  return true;
}

bool JsonNode::Get(int64_t& v) const { return m_value && AsInt64(*J(m_value), v); }

bool JsonNode::Get(double& v) const {
  if (!m_value || !J(m_value)->is_number()) return false;
  double d = J(m_value)->get<double>();
  if (!std::isfinite(d)) return false;
  v = d;
  return true;
}

bool JsonNode::Get(float& v) const {
  double d = 0;
  if (!Get(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  v = static_cast<float>(d);
  return true;
}

bool JsonNode::Get(std::string& v) const {
  if (!m_value || !J(m_value)->is_string()) return false;
  v = J(m_value)->get_ref<const std::string&>();
  return true;
}

void JsonOut::Set(bool v) { *W(m_value) = v; }
void JsonOut::Set(int v) { *W(m_value) = v; }
void JsonOut::Set(int64_t v) { *W(m_value) = v; }
void JsonOut::Set(double v) { *W(m_value) = std::isfinite(v) ? json(v) : json(nullptr); }

void JsonOut::Set(float v) {
  if (!std::isfinite(v)) {
    *W(m_value) = nullptr;
    return;
  }
  // The shortest text of the float, so that 0.1f is written as 0.1 and not 0.100000001490116.
  char buf[32];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // The browser toolchain's library has no float to_chars: the fewest digits that read back.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
#else
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  *res.ptr = '\0';
#endif
  *W(m_value) = std::strtod(buf, nullptr);
}

void JsonOut::Set(std::string_view v) { *W(m_value) = std::string(v); }
void JsonOut::MakeObject() { *W(m_value) = json::object(); }
JsonOut JsonOut::Member(std::string_view key) { return JsonOut(&(*W(m_value))[std::string(key)]); }
void JsonOut::MakeArray() { *W(m_value) = json::array(); }

JsonOut JsonOut::Append() {
  json& a = *W(m_value);
  a.push_back(nullptr);
  return JsonOut(&a.back());
}

// The parser reads a NUL byte as the end of the text, so "1\0garbage" would pass; raw NULs
// are never valid JSON.
static bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool JsonMap::Parse(std::string_view text, const std::function<bool(const JsonNode&)>& map) {
  if (HasNul(text) || JsonTooDeep(text)) return false;
  json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return false;
  return map(JsonNode(&root));
}

bool JsonMap::IsValid(std::string_view text) {
  return !HasNul(text) && !JsonTooDeep(text) && json::accept(text.begin(), text.end());
}

std::string JsonMap::Build(const std::function<void(JsonOut)>& fill, int indent) {
  json root;
  fill(JsonOut(&root));
  // Text that is not UTF-8 is written with replacement characters rather than refused.
  return root.dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace engine
