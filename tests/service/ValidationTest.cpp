/*
 * Runs one table of texts through several input checks at once, so each row shows both what a
 * check accepts and what its neighbours refuse. Length limits and code point counts, which the
 * table does not cover, follow after the loop.
 */
#include <gtest/gtest.h>

#include "service/Validation.h"

using namespace nftservice;

TEST(Validation, EachCheckTakesItsFormAndNothingElse) {
  struct Case {
    const char* text;
    bool plain, email, zone;
    long long digits;  // Digits(text, 5); -1 for none
  };
  const Case cases[] = {
      {"12345", true, false, false, 12345},
      {"123456", true, false, false, -1},
      {"0", true, false, false, 0},
      {"", true, false, false, -1},
      {"+1", true, false, false, -1},
      {" 1", true, false, false, -1},
      {"-01:30", true, false, true, -1},
      {"+1:30", true, false, false, -1},
      {"+01-30", true, false, false, -1},
      {"rider@example.org", true, true, false, -1},
      {"a.b+c%d_e-f@mail.example.co", true, true, false, -1},
      {"rider@example", true, false, false, -1},
      {"rider@@example.org", true, false, false, -1},
      {"@example.org", true, false, false, -1},
      {"rider@example..org", true, false, false, -1},
      {"rider@example.org.", true, false, false, -1},
      {"ri der@example.org", true, false, false, -1},
      {"caf\xc3\xa9", true, false, false, -1},
      {"tab\there", false, false, false, -1},
      {"\xc0\x80", false, false, false, -1},
      {"\xed\xa0\x80", false, false, false, -1},
      {"\xf4\x90\x80\x80", false, false, false, -1},
      {"\xe2\x82", false, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PlainText(c.text), c.plain);
    EXPECT_EQ(PlausibleEmail(c.text), c.email);
    EXPECT_EQ(TimeZoneOffset(c.text), c.zone);
    // A refusal folds into -1, which no accepted text can yield because a sign is refused. With a
    // limit of 5, "12345" gives 12345 and the six digits of "123456" give -1.
    EXPECT_EQ(Digits(c.text, 5).value_or(-1), c.digits);
  }
  EXPECT_FALSE(PlausibleEmail(std::string(65, 'a') + "@example.org"));
  // The whole address is 2 + 250 + 4 = 256 characters, and its first domain label alone has 250.
  EXPECT_FALSE(PlausibleEmail("a@" + std::string(250, 'b') + ".org"));
  // Ten bytes hold six code points: the accented letter takes two bytes and the emoji four.
  EXPECT_EQ(CodePoints("caf\xc3\xa9 \xf0\x9f\x90\xb4"), 6u);
  EXPECT_EQ(Digits("999999999999999999", 18).value_or(-1), 999999999999999999LL);
  EXPECT_FALSE(Digits("1234567890123456789", 19));  // past 18 digits a long long may overflow
}
