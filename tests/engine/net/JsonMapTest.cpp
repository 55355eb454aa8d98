/*
 * Checks how JSON text is mapped onto plain records and back. Each record lists its keys and
 * members in a static Map function, and the same list serves reading and writing. Reading is all
 * or nothing: a missing or null field keeps its default, while a wrong type, a number out of range
 * or malformed text makes the whole read give none. The default equality operators let the tests
 * compare whole records after a round trip.
 */
#include "engine/net/JsonMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/common/TestWorld.h"

namespace {

using engine::JsonMap;
using engine::JsonMapper;

// Travels as its number: "kind":2 reads as Potion.
enum class Kind { None = 0, Card = 1, Potion = 2 };

struct Item {
  int id = 0;
  std::string name;
  Kind kind = Kind::None;
  // Each call takes a key and a member and returns something that can be called again, hence the
  // chain. Its order is also the order of the keys when written.
  static void Map(JsonMapper<Item>& m) { m("id", &Item::id)("name", &Item::name)("kind", &Item::kind); }
  bool operator==(const Item&) const = default;
};

struct Data {
  std::string address;
  int64_t time = 0;
  std::vector<Item> items;
  std::vector<std::string> words;
  static void Map(JsonMapper<Data>& m) {
    m("address", &Data::address)("time", &Data::time)("items", &Data::items)("words", &Data::words);
  }
  bool operator==(const Data&) const = default;
};

struct Reply {
  // Several defaults differ from the type's zero value, so a kept default such as "none" or 7
  // can't be mistaken for a field that was reset.
  std::string code = "none";
  std::optional<Data> data;
  std::string msg;
  bool success = false;
  int count = 7;
  double ratio = 0.5;
  float speed = 1.5f;
  static void Map(JsonMapper<Reply>& m) {
    m("code", &Reply::code)("data", &Reply::data)("msg", &Reply::msg)("success", &Reply::success)("count", &Reply::count)(
        "ratio", &Reply::ratio)("speed", &Reply::speed);
  }
  bool operator==(const Reply&) const = default;
};

// A reply whose data is a plain value.
struct CountReply {
  std::optional<int64_t> data;
  bool success = false;
  static void Map(JsonMapper<CountReply>& m) { m("data", &CountReply::data)("success", &CountReply::success); }
};

// Null is fine for a field but not as an element of a record list, where no default exists to
// keep. Numbers are checked against the member's type: 2147483648 is one above the largest int,
// 9223372036854775808 one above the largest int64, and 1e300 is beyond float. A single bad value
// deep in a list fails the whole reply.
TEST(JsonMapTest, RepliesMapOntoRecordsOrToNone) {
  struct Case {
    const char* name;
    const char* text;
    bool maps;
  } cases[] = {
      {"empty object keeps every default", "{}", true},
      {"unknown fields are ignored", R"({"other":[1,{"x":2}],"success":true})", true},
      {"null keeps the default", R"({"code":null,"data":null})", true},
      {"nested record and lists",
       R"({"data":{"address":"0xab","time":1700000000123,"items":[{"id":1,"name":"a","kind":2}],"words":["w1","w2"]}})",
       true},
      {"integer-valued float field", R"({"ratio":2,"speed":3})", true},
      {"string for a bool", R"({"success":"true"})", false},
      {"number for a string", R"({"code":200})", false},
      {"fraction for an int", R"({"count":1.5})", false},
      {"int out of range", R"({"count":2147483648})", false},
      {"bool for an int", R"({"count":true})", false},
      {"int64 out of range", R"({"data":{"time":9223372036854775808}})", false},
      {"float out of range", R"({"speed":1e300})", false},
      {"object for a list", R"({"data":{"items":{"id":1}}})", false},
      {"wrong type deep in a list", R"({"data":{"items":[{"id":1},{"id":"2"}]}})", false},
      {"null inside a list of records", R"({"data":{"items":[null]}})", false},
      {"a list where a record is expected", "[]", false},
      {"a bare string", R"("x")", false},
      {"null", "null", false},
      {"empty text", "", false},
      {"malformed", R"({"code":"x",})", false},
      {"trailing text", R"({} {})", false},
      {"invalid UTF-8 in a string", "{\"code\":\"\xff\"}", false},
  };
  for (const Case& c : cases) {
    auto r = JsonMap::Read<Reply>(c.text);
    EXPECT_EQ(r.has_value(), c.maps) << c.name;
  }
}

TEST(JsonMapTest, MissingFieldsKeepTheirDefaultsAndPresentOnesAreRead) {
  auto r = JsonMap::Read<Reply>(R"({"success":true,"msg":"好","data":{"address":"0xab","items":[{"id":3}]}})");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->success);
  EXPECT_EQ(r->msg, "好");
  EXPECT_EQ(r->code, "none");
  EXPECT_EQ(r->count, 7);
  ASSERT_TRUE(r->data);
  EXPECT_EQ(r->data->address, "0xab");
  EXPECT_EQ(r->data->time, 0);
  ASSERT_EQ(r->data->items.size(), 1u);
  EXPECT_EQ(r->data->items[0], (Item{3, "", Kind::None}));
  EXPECT_FALSE(JsonMap::Read<Reply>("{}")->data.has_value());

  // This is 2^53 + 1, which a double can't hold, so it survives only if integers are read without
  // passing through floating point.
  auto n = JsonMap::Read<CountReply>(R"({"data":9007199254740993,"success":true})");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->data, 9007199254740993);
  EXPECT_FALSE(JsonMap::Read<CountReply>(R"({"data":"12"})"));
}

TEST(JsonMapTest, ReadIntoLeavesTheTargetAloneWhenTheTextDoesNotMap) {
  Reply r;
  r.msg = "kept";
  // The good msg comes before the bad count, so writing fields straight into the target would
  // already have changed it when the failure was found.
  EXPECT_FALSE(JsonMap::ReadInto(R"({"msg":"changed","count":"x"})", r));
  EXPECT_EQ(r.msg, "kept");
  EXPECT_TRUE(JsonMap::ReadInto(R"({"msg":"changed"})", r));
  EXPECT_EQ(r.msg, "changed");
}

TEST(JsonMapTest, WrittenRecordsReadBackEqual) {
  Reply r;
  r.code = "0";
  // Mixes non-ASCII text with the characters that need escaping: a quote, a backslash and a line
  // break.
  r.msg = "引号\" and \\ and \n";
  r.success = true;
  r.count = -3;
  r.ratio = 0.1;
  r.speed = 0.1f;
  r.data = Data{"0xab", 1700000000123, {{1, "a", Kind::Card}, {2, "b", Kind::Potion}}, {"w1", "w2"}};
  std::string text = JsonMap::Write(r);
  // Keys in declaration order; a float written as its shortest decimal.
  EXPECT_EQ(text.rfind("\"success\":true,\"count\":-3,\"ratio\":0.1,\"speed\":0.1}"), text.size() - 50) << text;
  auto back = JsonMap::Read<Reply>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);

  Reply empty;
  std::string emptyText = JsonMap::Write(empty);
  EXPECT_EQ(emptyText.find("\"data\""), std::string::npos) << "an absent optional is left out";
  EXPECT_EQ(*JsonMap::Read<Reply>(emptyText), empty);
}

TEST(JsonMapTest, EveryMalformedCaseOfTheCorpusIsRefused) {
  namespace fs = std::filesystem;
  fs::path dir = testing_support::JsonTestSuiteDir();
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // A match at position 0 means the name starts with n_, the corpus's mark for text that a
    // parser must reject.
    if (name.rfind("n_", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(JsonMap::IsValid(text)) << name;
    EXPECT_FALSE(JsonMap::Read<Reply>(text)) << name;
    // Tried with a list as well as a record, so that a text is refused whichever kind of root is
    // expected.
    EXPECT_FALSE(JsonMap::Read<std::vector<Item>>(text)) << name;
    ++seen;
  }
  // Without this, a folder with no matching files would pass without testing anything.
  EXPECT_GT(seen, 0);
}

}  // namespace
