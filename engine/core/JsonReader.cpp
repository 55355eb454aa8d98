/*
 * Turns JSON text into checked values for the content readers, stopping at the first fault. Read
 * refuses text nested too deep, parses it, then hands the root to the caller's callback; inside
 * that callback the typed getters check a value's kind and range and return it as a plain C++
 * type. A failed check goes through Fail, whose exception Read catches and turns into false plus a
 * message, so the getters belong inside Read. Member and Index build the pointer strings those
 * messages carry.
 */
#include "engine/core/JsonReader.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/JsonDepth.h"
#include "engine/core/JsonPointer.h"

namespace engine {

namespace {

// Thrown by Fail, caught by Read: the first fault ends the whole read.
struct Fault {
  std::string message;
};

std::string Short(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}

}  // namespace

bool JsonReader::Read(std::string_view text, std::string* error,
                      const std::function<void(const Json& root)>& read) const {
  if (auto deep = JsonTooDeep(text)) {
    if (error) *error = m_file + ": " + *deep;
    return false;
  }
  // The false argument turns parse exceptions off, so bad text comes back as a discarded value
  // instead.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = m_file + ": not valid JSON";
    return false;
  }
  try {
    read(j);
  } catch (const Fault& f) {
    if (error) *error = f.message;
    return false;
  } catch (const Json::exception& e) {
    // Library errors, such as a get on the wrong type, lack the file name, so it is added here; a
    // Fault already carries it. Other exception types pass through to the caller.
    if (error) *error = m_file + ": " + e.what();
    return false;
  }
  return true;
}

void JsonReader::Fail(const std::string& pointer, const std::string& what) const {
  throw Fault{m_file + ": " + (pointer.empty() ? "/" : pointer) + ": " + what};
}

std::string JsonReader::Member(const std::string& pointer, std::string_view key) {
  return pointer + "/" + JsonPointerEscape(key);
}

std::string JsonReader::Index(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

const char* JsonReader::TypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    default: return "value";
  }
}

// A non-object gives null just like a missing key, so a caller that must tell them apart calls
// Object first. The pointer leads into `j` and lasts no longer than it.
const JsonReader::Json* JsonReader::Find(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

void JsonReader::Object(const Json& j, const std::string& pointer) const {
  if (!j.is_object()) Fail(pointer, std::string("expected an object, got ") + TypeName(j));
}

// Refuses extra keys but says nothing about absent ones; those show up as null from Find.
void JsonReader::Keys(const Json& j, const std::string& pointer, std::initializer_list<std::string_view> allowed) const {
  Object(j, pointer);
  for (auto& [k, v] : j.items()) {
    bool ok = false;
    for (std::string_view a : allowed) ok = ok || k == a;
    if (!ok) Fail(Member(pointer, k), "unknown key");
  }
}

void JsonReader::Array(const Json& j, const std::string& pointer) const {
  if (!j.is_array()) Fail(pointer, std::string("expected a list, got ") + TypeName(j));
}

std::string JsonReader::String(const Json& j, const std::string& pointer) const {
  if (!j.is_string()) Fail(pointer, std::string("expected a string, got ") + TypeName(j));
  return j.get<std::string>();
}

bool JsonReader::Bool(const Json& j, const std::string& pointer) const {
  if (!j.is_boolean()) Fail(pointer, std::string("expected true or false, got ") + TypeName(j));
  return j.get<bool>();
}

double JsonReader::Number(const Json& j, const std::string& pointer) const {
  if (!j.is_number()) Fail(pointer, std::string("expected a number, got ") + TypeName(j));
  return j.get<double>();
}

double JsonReader::Number(const Json& j, const std::string& pointer, double lo, double hi) const {
  double d = Number(j, pointer);
  // NaN compares false with both bounds, so the finite test has to stand beside them.
  if (!std::isfinite(d) || d < lo || d > hi) Fail(pointer, "must lie in [" + Short(lo) + ", " + Short(hi) + "]");
  return d;
}

float JsonReader::Float(const Json& j, const std::string& pointer) const {
  double d = Number(j, pointer);
  if (!std::isfinite(d) || std::fabs(d) > 1e9) Fail(pointer, "number out of range");
  return static_cast<float>(d);
}

int JsonReader::Int(const Json& j, const std::string& pointer) const {
  if (!j.is_number_integer()) Fail(pointer, std::string("expected a whole number, got ") + TypeName(j));
  // A value above the signed 64-bit range would turn negative if read as long long, so unsigned
  // values are compared in their own type. The limits are symmetric: -2147483647 passes and
  // -2147483648 is refused.
  if (j.is_number_unsigned() ? j.get<unsigned long long>() > 2147483647ULL
                             : (j.get<long long>() < -2147483647LL || j.get<long long>() > 2147483647LL))
    Fail(pointer, "number out of range");
  return static_cast<int>(j.get<long long>());
}

}  // namespace engine
