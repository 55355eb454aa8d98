// Files nested past the limit are refused by every reader, by file and JSON pointer, before a
// recursive walk could overflow the stack.
#include "engine/core/JsonDepth.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/core/Template.h"
#include "engine/net/JsonMap.h"
#include "engine/platform/InputScript.h"
#include "engine/ui/Sprite.h"
#include "tests/common/DeepJson.h"

namespace {

using testing_support::Nested;
using testing_support::Repeat;

TEST(JsonDepth, TheFirstContainerPastTheLimitIsNamedByItsPointer) {
  // Objects and arrays both count as levels, scalars only move the index. In the third row the
  // outer array is level 1, /2 is level 2, /2/1 is level 3, and /2/1/1 is the first past the
  // limit. Pointers hold decoded keys, with ~ written as ~0 and / as ~1.
  struct Row {
    std::string text;
    int limit;
    const char* expected;  // "" when within the limit
  } rows[] = {
      {"[[[]]]", 3, ""},
      {"[[[[]]]]", 3, "/0/0/0: nested deeper than 3 levels"},
      {"[1, 2, [3, [4, [5]]]]", 3, "/2/1/1: nested deeper than 3 levels"},
      {R"({"a/b": {"c~d": {"e": {}}}})", 3, "/a~1b/c~0d/e: nested deeper than 3 levels"},
      {R"({"x": 1, "y": [0, {"z\"q": [[]]}]})", 3, "/y/1/z\"q: nested deeper than 3 levels"},
      {R"({"u": "\u0041", "\u0041": [[{}]]})", 3, "/A/0/0: nested deeper than 3 levels"},
      {R"({"text": "[[[[[[[[ {{{{{{ ]]]", "n": []})", 2, ""},  // brackets in strings are text
      {R"(["\\", ["\"[[[["]])", 2, ""},
      {Nested(32), 64, ""},
      {Nested(33), 64, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.substr(0, 60));
    auto got = engine::JsonTooDeep(r.text, r.limit);
    // The null check comes first because the Nested(33) row has no literal to read; its pointer is
    // built in the last branch.
    if (r.expected && *r.expected == '\0') {
      EXPECT_FALSE(got.has_value()) << *got;
    } else if (r.expected) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, r.expected);
    } else {
      ASSERT_TRUE(got.has_value());
      // Each "/children/0" step goes down two containers, an array and an object, so 32 of them
      // below the root reach container 1 + 2 * 32 = 65.
      EXPECT_EQ(*got, Repeat("/children/0", 32) + ": nested deeper than 64 levels");
    }
  }
}

TEST(JsonDepth, EveryEngineReaderRefusesADeepFileByFileAndPointer) {
  const std::string deep = Nested(20000);
  // The readers stop at the 65th container however much deeper the text goes, so 20000 levels give
  // the same pointer as 33.
  const std::string where = Repeat("/children/0", 32) + ": nested deeper than 64 levels";
  // Expected errors start with the name handed to the reader, except the sprite recipe's, which is
  // the bare pointer.
  struct Row {
    const char* reader;
    std::function<bool(const std::string& text, std::string& error)> read;  // true when it was read
    std::string expected;
  } rows[] = {
      {"template",
       [](const std::string& t, std::string& e) { return engine::Template::Parse(t, "Deep/t", false, &e) != nullptr; },
       "Deep/t: " + where},
      {"scene",
       [](const std::string& t, std::string& e) { return engine::Template::Parse(t, "Deep/s", true, &e) != nullptr; },
       "Deep/s: " + where},
      {"animator controller",
       [](const std::string& t, std::string& e) { return engine::AnimatorController::Parse(t, "Deep/a", &e) != nullptr; },
       "Deep/a: " + where},
      {"sound recipe",
       [](const std::string& t, std::string& e) {
         std::vector<float> samples;
         int rate = 0;
         return engine::SynthesizeRecipe(t, "Deep/r", samples, rate, &e);
       },
       "Deep/r: " + where},
      {"sprite recipe",
       [](const std::string& t, std::string& e) { return engine::Sprites::FromRecipe(t, "deep", &e) != nullptr; }, where},
      {"input script",
       [](const std::string& t, std::string& e) {
         // The added array takes one level and shifts the count: /0 is level 2, 31 steps of two
         // reach level 64, and the next "children" array is level 65. Hence the pointer ends in
         // /children, not in an index.
         engine::InputScript s;
         return s.Parse("[" + t + "]", &e);
       },
       "script: /0" + Repeat("/children/0", 31) + "/children: nested deeper than 64 levels"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.reader);
    std::string error;
    EXPECT_FALSE(r.read(deep, error));
    EXPECT_EQ(error, r.expected);
  }
  struct Record {
    int n = 0;
    // Only "n" is mapped, so the deep value sits under a key the record doesn't use, and the read
    // must still be refused.
    static void Map(engine::JsonMapper<Record>& m) { m("n", &Record::n); }
  };
  EXPECT_FALSE(engine::JsonMap::Read<Record>(R"({"n":1,"x":)" + deep + "}"));
  EXPECT_FALSE(engine::JsonMap::IsValid(deep));
  // The same unmapped key with a shallow value is accepted: 1 + 2 * 20 = 41 levels. This shows
  // that depth, not the extra key, caused the refusal above.
  EXPECT_TRUE(engine::JsonMap::Read<Record>(R"({"n":1,"x":)" + Nested(20) + "}"));
}

}  // namespace
