/*
 * Checks that the typed getters of JsonReader accept a fitting value and otherwise fail with a
 * message made of the file name, a JSON pointer and what was found. The table's cases go through
 * ReadWith, which parses a small object, checks its keys, looks up "v" and hands it to the getter
 * under test. A fault at any of these stages comes back as the error text, which is compared
 * whole. The pointer builders are tested on their own at the end.
 */
#include "engine/core/JsonReader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using engine::JsonReader;
using Json = nlohmann::json;

// Reads {"v": ...} with one getter; the message of the fault, or "" when it read.
std::string ReadWith(const std::string& text, const std::function<void(const JsonReader&, const Json&)>& get) {
  JsonReader r("f.json");
  std::string error;
  bool ok = r.Read(text, &error, [&](const Json& root) {
    // Keys runs before the lookup, so {"v":1,"a/b":2} fails on its extra key although v itself is
    // a good number.
    r.Keys(root, "", {"v", "a/b~"});
    const Json* v = JsonReader::Find(root, "v");
    // The next line dereferences v, so this relies on Fail leaving the callback instead of
    // returning.
    if (!v) r.Fail("/v", "missing");
    get(r, *v);
  });
  // The result and the message must agree: a failure without text, or a success with text, is an
  // error in itself.
  EXPECT_EQ(ok, error.empty()) << text;
  return error;
}

TEST(JsonReaderTest, TypedGettersFailNamingTheFileThePointerAndWhatWasFound) {
  auto str = [](const JsonReader& r, const Json& v) { r.String(v, "/v"); };
  auto boolean = [](const JsonReader& r, const Json& v) { r.Bool(v, "/v"); };
  auto number = [](const JsonReader& r, const Json& v) { r.Number(v, "/v"); };
  auto ranged = [](const JsonReader& r, const Json& v) { r.Number(v, "/v", 0, 1); };
  auto flt = [](const JsonReader& r, const Json& v) { r.Float(v, "/v"); };
  auto whole = [](const JsonReader& r, const Json& v) { r.Int(v, "/v"); };
  auto list = [](const JsonReader& r, const Json& v) { r.Array(v, "/v"); };
  struct Case {
    const char* text;
    std::function<void(const JsonReader&, const Json&)> get;
    const char* expected;
  };
  // The number cases sit at the edges: 1e300 fits a double but not a float, 1.0 is not whole
  // because it was written with a fraction, and Int takes -2147483647 but refuses -2147483648, so
  // its range is symmetrical.
  const Case cases[] = {
      {R"({"v":"a"})", str, ""},
      {R"({"v":1})", str, "f.json: /v: expected a string, got integer"},
      {R"({"v":true})", boolean, ""},
      {R"({"v":"yes"})", boolean, "f.json: /v: expected true or false, got string"},
      {R"({"v":1e300})", number, ""},
      {R"({"v":null})", number, "f.json: /v: expected a number, got null"},
      {R"({"v":0.5})", ranged, ""},
      {R"({"v":1.5})", ranged, "f.json: /v: must lie in [0, 1]"},
      {R"({"v":-1e9})", flt, ""},
      {R"({"v":1e300})", flt, "f.json: /v: number out of range"},
      {R"({"v":-2147483647})", whole, ""},
      {R"({"v":1.0})", whole, "f.json: /v: expected a whole number, got number"},
      {R"({"v":2147483648})", whole, "f.json: /v: number out of range"},
      {R"({"v":-2147483648})", whole, "f.json: /v: number out of range"},
      {R"({"v":[]})", list, ""},
      {R"({"v":{}})", list, "f.json: /v: expected a list, got object"},
      {R"({"v":1,"a/b~":2})", number, ""},
      {R"({"v":1,"a/b":2})", number, "f.json: /a~1b: unknown key"},
      {R"([1])", number, "f.json: /: expected an object, got array"},
      {R"({"v":1)", number, "f.json: not valid JSON"},
      {R"({})", number, "f.json: /v: missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWith(c.text, c.get), c.expected) << c.text;
}

TEST(JsonReaderTest, PointersOfMembersAndElementsAreEscaped) {
  EXPECT_EQ(JsonReader::Member("", "a/b~c"), "/a~1b~0c");
  EXPECT_EQ(JsonReader::Index(JsonReader::Member("/x", "y"), 3), "/x/y/3");
}

}  // namespace
