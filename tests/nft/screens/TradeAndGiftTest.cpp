// The exchange screen, the welcome gift, the community notice and the number texts they print.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_BuyTips.h"
#include "src/nft/screens/NFT_Gift.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_Trade.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

using NFT::NFT_Trade;

TEST(NftFormat, NumbersPrintAsTheScreensShowThem) {
  struct Case {
    std::string shown, expected;
  } cases[] = {
      {NFT::Format::General(4.0f), "4"},
      {NFT::Format::General(0.25f), "0.25"},
      {NFT::Format::General(17000.0f), "17000"},
      {NFT::Format::General(1.0f / 3.0f), "0.3333333"},
      {NFT::Format::General(123456789.0f), "1.234568E+08"},
      {NFT::Format::General(0.00001f), "1E-05"},
      {NFT::Format::General(0.0f), "0"},
      {NFT::Format::General(25.0), "25"},
      {NFT::Format::General(0.1 * 3), "0.3"},
      {NFT::Format::Fixed3(1.7f), "1.700"},
      {NFT::Format::Fixed3(0.0f), "0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
  // The whole text has to be a finite number: spaces at either end, trailing letters, the words
  // nan and inf, and a value too large for a double give no result.
  for (const char* bad : {"", " 1", "1 ", "1.5x", "abc", "nan", "inf", "1e999"})
    EXPECT_FALSE(NFT::Format::ParseDouble(bad)) << bad;
  EXPECT_EQ(NFT::Format::ParseFloat("-2.5"), -2.5f);
}

// Dollar values are worked out on the decimal text: a float would show 123456789 raw VXT as
// $12345.680 and 16777217 as $1677.722 (its float is 16777216).
TEST(NftFormat, VxtDollarsAreExactForLargeAndTinyAmounts) {
  // 10000 raw VXT make one dollar, so 123456789 is 12345.6789 and shows as 12345.679 at three
  // places. Halves round away from zero: 5 is 0.0005 and gives 0.001, -5 gives -0.001, while 4
  // gives 0.000. A carry may run through all digits (99995 gives 10.000), and a negative that
  // rounds to zero loses its sign.
  struct Case {
    const char* raw;
    int places;
    std::optional<std::string> dollars;
  } cases[] = {
      {"1000000000000000", 3, "100000000000.000"},  // the largest balance the service keeps
      {"1000000000000000", 8, "100000000000.00000000"},
      {"999999999999999", 3, "100000000000.000"},
      {"123456789", 3, "12345.679"},
      {"123456789", 8, "12345.67890000"},
      {"16777217", 8, "1677.72170000"},
      {"1", 3, "0.000"},
      {"1", 8, "0.00010000"},
      {"5", 3, "0.001"},
      {"4", 3, "0.000"},
      {"99995", 3, "10.000"},
      {"0", 3, "0.000"},
      {"17.9", 3, "0.002"},
      {"0017000", 3, "1.700"},
      {"-5", 3, "-0.001"},
      {"-4", 3, "0.000"},
      {"", 3, std::nullopt},
      {"lots", 3, std::nullopt},
      {"1e3", 3, std::nullopt},
      {" 1", 3, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NFT::Format::VxtDollars(c.raw, c.places), c.dollars) << c.raw;
  // With both numbers 0 the text is rounded to a whole: 12.5 gives 13, not the even 12.
  EXPECT_EQ(NFT::Format::Scaled("12.5", 0, 0), "13");
  EXPECT_EQ(NFT::Format::VxtWithDollars("10000"), "10000=$1.000");
  EXPECT_EQ(NFT::Format::VxtWithDollars("1000000000000000"), "1000000000000000=$100000000000.000");
  EXPECT_EQ(NFT::Format::VxtWithDollars("123456789"), "123456789=$12345.679");
  EXPECT_FALSE(NFT::Format::VxtWithDollars("lots"));
}

// The wallet's dollar total: a float total would show 12345678.123456 + 0.000001 as
// "1.234568E+07" and 0.1 + 0.2 in binary.
TEST(NftFormat, DollarTotalsAreExactSumsOfTheTexts) {
  // Zeros at the end of the fraction are dropped (0.50 - 0.5 is "0"), but those of the whole part
  // stay (10000). No texts at all sum to 0, whereas one empty or unreadable text voids the whole
  // total.
  struct Case {
    std::vector<std::string> texts;
    std::optional<std::string> total;
  } cases[] = {
      {{"2.5", "300.25"}, "302.75"},
      {{"0.1", "0.2"}, "0.3"},
      {{}, "0"},
      {{"12345678.123456", "0.000001"}, "12345678.123457"},
      {{"99999999999.999999", "0.000001"}, "100000000000"},
      {{"999", "1", "9000"}, "10000"},
      {{"5", "-7.5"}, "-2.5"},
      {{"-0.5", "0.50"}, "0"},
      {{"007.10"}, "7.1"},
      {{"1", "abc"}, std::nullopt},
      {{"1e3"}, std::nullopt},
      {{""}, std::nullopt},
  };
  for (const Case& c : cases) {
    // front() must not be called on an empty vector, and one row has no texts.
    SCOPED_TRACE(c.texts.empty() ? "none" : c.texts.front());
    EXPECT_EQ(NFT::Format::Sum(c.texts), c.total);
  }
}

TEST(NftFormat, AmountsStayDecimalTextAndCompareExactly) {
  // `decimals` is a limit, not a rounding: 1.1234567 has seven places and is refused at 6. The
  // text is tidied without changing its value, so 007.50 becomes 7.50 with its last zero kept, .5
  // gains a 0 and 5. loses its point. The sign is let through, and at least one digit is required.
  struct Case {
    const char* typed;
    int decimals;
    std::optional<std::string> sent;
  } cases[] = {
      {"12.345678", 6, "12.345678"},
      {"0.000001", 6, "0.000001"},
      {"007.50", 6, "7.50"},
      {".5", 6, "0.5"},
      {"5.", 6, "5"},
      {"-5", 6, "-5"},
      {"12", 0, "12"},
      {"1.5", 0, std::nullopt},
      {"1.1234567", 6, std::nullopt},
      {"1e3", 6, std::nullopt},
      {"", 6, std::nullopt},
      {" 1", 6, std::nullopt},
      {"1,5", 6, std::nullopt},
      {".", 6, std::nullopt},
      {"-", 6, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NFT::Format::Amount(c.typed, c.decimals), c.sent) << c.typed;
  // The order is by value, not by text: "9" is below "10", and "0.1" above "0.09". The last pair
  // differs by a millionth, which a float could not tell apart.
  struct Order {
    const char *a, *b;
    int sign;
  } orders[] = {{"20.5", "20.5", 0}, {"20.500001", "20.5", 1}, {"9", "10", -1}, {"0.1", "0.09", 1},
                {"-5", "3", -1},     {"-5", "-3", -1},         {"-0", "0", 0},  {"1000000000", "999999999.999999", 1}};
  for (const Order& o : orders) EXPECT_EQ(NFT::Format::CompareAmounts(o.a, o.b), o.sign) << o.a << " " << o.b;
}

TEST(NftTradeTexts, BalanceRateAndResultLines) {
  // The balance label cuts the fraction and does not round it, so 17.9 shows as 17.
  EXPECT_EQ(NFT_Trade::BalanceLine("17.9"), "Balance:17");
  EXPECT_EQ(NFT_Trade::BalanceLine("250"), "Balance:250");
  EXPECT_EQ(NFT_Trade::BalanceLine("0.4"), "Balance:0");
  EXPECT_FALSE(NFT_Trade::BalanceLine("many"));
  // The rate is the USDC price of one VXT, and the line shows its inverse: 1 / 0.25 = 4. Zero,
  // negative and unreadable rates therefore have no line.
  EXPECT_EQ(NFT_Trade::RateLine("0.25"), "1USDC = 4VXT");
  EXPECT_EQ(NFT_Trade::RateLine("0.0001"), "1USDC = 10000VXT");
  for (const char* bad : {"0", "-1", "x", ""}) EXPECT_FALSE(NFT_Trade::RateLine(bad)) << bad;
  // Amount times rate, 100 x 0.25 = 25; if either text is empty the placeholder 0.00 stands in.
  // The exponent form that Amount refuses is read here.
  EXPECT_EQ(NFT_Trade::Gives("100", "0.25"), "25");
  EXPECT_EQ(NFT_Trade::Gives("", "0.25"), "0.00");
  EXPECT_EQ(NFT_Trade::Gives("100", ""), "0.00");
  EXPECT_EQ(NFT_Trade::Gives("1e2", "0.25"), "25");
}

// USDC comes first in the balance reply, so a screen that took the first row would show 2 instead
// of the VXT amount. `closed` lives in the fixture and can be read after the screen has gone.
struct Trade : NftScreens {
  int closed = 0;
  void SetUp() override {
    NftScreens::SetUp();
    service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"USDC","balance":"2"},)"
                                                    R"({"assetsType":"VXT","balance":"17.9"}])"));
    service.Reply("assets:exchangeRate", FakeService::Ok(R"("0.25")"));
    service.Reply("assets:exchange", FakeService::Ok(R"("done")"));
  }
  NFT_Trade* OpenTrade() {
    auto* t = NFT::NFTScreenBase::Open<NFT_Trade>([this](NFT_Trade& s) { s.OnClose = [this] { ++closed; }; });
    EXPECT_TRUE(t);
    return t;
  }
};

TEST_F(Trade, TheRateTheBalanceAndWhatTheTypedAmountGives) {
  NFT_Trade* t = OpenTrade();
  ASSERT_TRUE(t);
  // Read before any frame is stepped, while both replies are still out; the balance has no
  // "Balance:" label yet.
  EXPECT_EQ(TextOf(t->RateText.get()), "Exchange Rate Loading...");
  EXPECT_EQ(TextOf(t->FormBlanceText.get()), "0");
  ASSERT_TRUE(StepUntil([&] { return t->lock() == 0; }));
  // A frame is stepped before the texts are read, in case the screen refreshes them in its update.
  Seconds(1 / 60.f);
  EXPECT_EQ(TextOf(t->RateText.get()), "1USDC = 4VXT");
  EXPECT_EQ(TextOf(t->FormBlanceText.get()), "Balance:17");
  EXPECT_EQ(TextOf(t->BNBText.get()), "0.00");
  t->FormInput->SetText("100");
  Seconds(1 / 60.f);
  EXPECT_EQ(TextOf(t->BNBText.get()), "25");
}

TEST_F(Trade, MaxDoesNothingBeforeBothRepliesAndThenFillsInTheWholeBalance) {
  // lock() drops as replies come in: with the rate held it stops at 1, and the buttons must ignore
  // presses until it is 0.
  service.Hold("assets:exchangeRate");
  NFT_Trade* t = OpenTrade();
  ASSERT_TRUE(t);
  ASSERT_TRUE(StepUntil([&] { return t->lock() == 1; }));
  t->MaxBtn->Press();
  t->TradeBtn->Press();
  EXPECT_EQ(t->FormInput->text(), "");
  service.Release("assets:exchangeRate");
  ASSERT_TRUE(StepUntil([&] { return t->lock() == 0; }));
  t->MaxBtn->Press();
  // MAX fills in the exact balance, although the label shows it as 17.
  EXPECT_EQ(t->FormInput->text(), "17.9");
  // Settling first gives a wrongly sent exchange the time to reach the service before the count is
  // read.
  Settle();
  EXPECT_EQ(service.count("assets:exchange"), 0);
}

TEST_F(Trade, WithoutARateTheScreenIsUsableButExchangesNothing) {
  // Replaces the good rate from SetUp. A failed reply must still release the lock, or the screen
  // would stay blocked.
  service.Reply("assets:exchangeRate", FakeService::Failed("no rate"));
  NFT_Trade* t = OpenTrade();
  ASSERT_TRUE(t);
  ASSERT_TRUE(StepUntil([&] { return t->lock() == 0; }));
  t->FormInput->SetText("5");
  Seconds(1 / 60.f);
  EXPECT_EQ(TextOf(t->BNBText.get()), "0.00");
  EXPECT_EQ(TextOf(t->RateText.get()), "Exchange Rate Loading...");
  t->TradeBtn->Press();
  Settle();
  EXPECT_EQ(service.count("assets:exchange"), 0);
}

TEST_F(Trade, AnExchangeSendsTheAmountAsTypedAndSaysHowItWent) {
  // Both outcomes run on one open screen, so the second also shows that a finished exchange leaves
  // the button working.
  struct Case {
    Response reply;
    const char* tip;
  } cases[] = {{FakeService::Ok(R"("done")"), "Exchange Success"}, {FakeService::Failed("too much"), "too much"}};
  NFT_Trade* t = OpenTrade();
  ASSERT_TRUE(t);
  ASSERT_TRUE(StepUntil([&] { return t->lock() == 0; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    service.Reply("assets:exchange", c.reply);
    // The screen passes a negative amount on unchanged; judging it is left to the service.
    t->FormInput->SetText("-3");
    // Opening the screen has already read the balance, so reads are counted from here.
    const int reads = service.count("assets:balance");
    t->TradeBtn->Press();
    t->TradeBtn->Press();  // locked until the reply
    Settle();
    EXPECT_EQ(service.count("assets:balance") - reads, std::string(c.tip) == "Exchange Success" ? 1 : 0)
        << "the balance is read again after an exchange";
    auto tips = Find<NFT::NFT_QuestionMarkTips>();
    ASSERT_TRUE(tips);
    EXPECT_EQ(TextOf(tips->ContextText.get()), c.tip);
    EXPECT_EQ(TextOf(tips->TitelText.get()), "");
  }
  auto sent = service.requests("assets:exchange");
  // Four presses over two rounds make two requests: the second press of each round was dropped.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, "from=VXT&amount=-3&to=USDC");
  EXPECT_TRUE(Find<NFT_Trade>()) << "the screen stays open";
  t->CloseBtn->Press();
  EXPECT_EQ(closed, 1);
}

TEST_F(NftScreens, TheGiftShowsTheHippoInUseAndClaimingTwiceAsksTheSignInCheckOnce) {
  service.Reply("game:getUsingHippo", FakeService::Ok(R"("2")"));
  // The hippo in use is second in the list, so showing the first one would give "#1". Its type 1
  // is what turns AdvTag on.
  service.Reply("nfts:myHippos", FakeService::Ok(HippoList({{.id = 1}, {.id = 2, .type = 1}})));
  auto* g = Open<NFT::NFT_Gift>();
  ASSERT_TRUE(g);
  ASSERT_TRUE(StepUntil([&] { return TextOf(g->Hippos->TokenText.get()) == "#2"; }));
  EXPECT_TRUE(g->Hippos->AdvTag->gameObject().activeSelf());

  // Opened after the gift, a notice still draws below it.
  auto* notice = Open<NFT::NFT_BuyTips>();
  ASSERT_TRUE(notice);
  Seconds(1 / 60.f);
  auto& siblings = UIRoot::Instance()->transform().children();
  // The last sibling is drawn on top.
  EXPECT_EQ(siblings.back(), &g->transform());

  // The sign-in check leaves either a request or this log line, depending on whether that part is
  // built; the sum counts it both ways.
  const int checksBefore =
      service.count("tasks:list") + LogCount("NFT sign-in not built yet: the daily check is skipped");
  g->CLAIMBtn->Press();
  g->CLAIMBtn->Press();
  Settle();
  const int checks = service.count("tasks:list") + LogCount("NFT sign-in not built yet: the daily check is skipped");
  EXPECT_EQ(checks - checksBefore, 1);
  EXPECT_FALSE(Find<NFT::NFT_Gift>());
}

TEST_F(NftScreens, TheCommunityNoticeComesOnTopAndItsJoinButtonLeavesItOpen) {
  auto* notice = Open<NFT::NFT_BuyTips>();
  ASSERT_TRUE(notice);
  EXPECT_EQ(UIRoot::Instance()->transform().children().back(), &notice->transform());
  notice->JoinBtn->Press();
  // The frame gives a close that is put off until the frame's end the chance to happen, so that
  // staying open means something.
  Seconds(1 / 60.f);
  EXPECT_TRUE(Find<NFT::NFT_BuyTips>());
  notice->CloseBtn->Press();
  Seconds(1 / 60.f);
  EXPECT_FALSE(Find<NFT::NFT_BuyTips>());
}

}  // namespace
}  // namespace nft_screens_test
