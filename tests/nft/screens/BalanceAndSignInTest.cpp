// The balance screen and its rows, the transfer and its confirmation, and the sign-in calendar.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "src/core/UIRoot.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFT_AssetItem.h"
#include "src/nft/screens/NFT_Blance.h"
#include "src/nft/screens/NFT_BuyTips.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_SignIn.h"
#include "src/nft/screens/NFT_Trade.h"
#include "src/nft/screens/NFT_Transfer.h"
#include "src/nft/screens/NFT_TransferConfirm.h"
#include "src/nft/screens/ScreenParts.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

using NFT::NFT_AssetItem;
using NFT::NFT_Blance;
using NFT::NFT_SignIn;

// VXT balances are whole units at 10000 to the dollar, written with eight decimals, so 12345
// becomes 1.23450000. A VXT balance that does not parse falls back to the toUsd text as sent, here
// "7". USDC counts one to one and ignores its toUsd (20.5, not 99), while BNB shows toUsd and
// ignores the amount held.
TEST(NftAssetRows, DollarValuesOfTheSpendingRows) {
  struct Case {
    const char* type;
    const char* balance;
    const char* toUsd;
    std::string dollars;
  } cases[] = {
      {"VXT", "12345", "", "1.23450000"}, {"VXT", "123456789", "", "12345.67890000"}, {"VXT", "0", "", "0.00000000"}, {"VXT", "not a number", "7", "7"},
      {"USDC", "20.5", "99", "20.5"},     {"BNB", "3", "912.4", "912.4"},
  };
  for (const Case& c : cases) {
    NFT::API::Withdraw::WithdrawAssetsBalanceData d;
    d.assetsType = c.type;
    d.balance = c.balance;
    d.toUsd = c.toUsd;
    EXPECT_EQ(NFT_AssetItem::SpendingDollars(d), c.dollars) << c.type << " " << c.balance;
  }
}

// The shortened form is seven characters, three dots and seven characters, with the leading 0x
// counted among the first seven. Ten characters come back whole, and an empty address stays empty.
TEST(NftAddresses, ALongAddressShowsItsFirstAndLastSevenCharacters) {
  EXPECT_EQ(NFT::parts::ShortAddress(FakeService::kAddress), "0x5aAeb...f1BeAed");
  EXPECT_EQ(NFT::parts::ShortAddress("0x12345678"), "0x12345678");
  EXPECT_EQ(NFT::parts::ShortAddress(""), "");
}

// Digits past the sixth decimal are cut, not rounded, and the cut comes before the comparison.
// 20.4999999 therefore gives 20.499999, and 20.5000001 becomes 20.500000, which no longer exceeds
// 20.5 and keeps its zeros. 20.500001 still exceeds it after the cut and is replaced by the
// available text. Negative, empty and non-numeric input passes through untouched.
TEST(NftTransferInput, ATypedAmountIsCappedAtWhatIsAvailable) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"50", "20.5"},
               {"20.5", "20.5"},
               {"3", "3"},
               {"-5", "-5"},
               {"abc", "abc"},
               {"", ""},
               {"20.500001", "20.5"},
               {"20.4999999", "20.499999"},
               {"20.5000001", "20.500000"}};
  for (const Case& c : cases) EXPECT_EQ(NFT::NFT_Transfer::Capped(c.typed, "20.5"), c.shown) << c.typed;
}

// Puts a logged-in wallet and four canned replies in place before a test opens a screen.
// assets:balance feeds the spending list and wallet:balance the wallet list. The two hold
// different USDC amounts, 20.5 and 2.5, so a row filled from the wrong reply shows up in the
// figures.
struct Balance : NftScreens {
  void SetUp() override {
    NftScreens::SetUp();
    NFT::NFTServer::WalletRecord record;
    record.success = true;
    // The record's data is empty until this call, and the address may be written through it only
    // afterwards.
    record.data.emplace();
    record.data->walletAddress = FakeService::kAddress;
    NFT::NFTServer::Instance()->SetWalletData(record);
    service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"VXT","balance":"12345","free":"12345"},)"
                                                    R"({"assetsType":"USDC","balance":"20.5","free":"20.5"}])"));
    service.Reply("wallet:balance", FakeService::Ok(R"([{"asset":"USDC","balance":"2.5","toUsd":"0"},)"
                                                    R"({"asset":"BNB","balance":"1","toUsd":"300.25"}])"));
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList({Hippo{.id = 1}, Hippo{.id = 2}})));
    service.Reply("assets:exchangeRate", FakeService::Ok(R"("0.25")"));
  }
  // Reads one column of a list in child order, skipping inactive children and those without an
  // NFT_AssetItem. Just the first letter of the field name is looked at: 'N' picks the name text,
  // anything else the dollar text.
  static std::vector<std::string> Rows(engine::Transform* root, const char* field) {
    std::vector<std::string> out;
    for (engine::Transform* t : root->children())
      if (t->gameObject().activeSelf())
        if (auto* item = t->gameObject().GetComponent<NFT_AssetItem>()) {
          engine::Text* text = field[0] == 'N' ? item->NameText.get() : item->toUsdText.get();
          out.push_back(TextOf(text));
        }
    return out;
  }
};

TEST_F(Balance, BothListsTheTotalTheAddressAndTheHippoTiles) {
  NFT_Blance* b = Open<NFT_Blance>();
  ASSERT_TRUE(b);
  EXPECT_EQ(TextOf(b->AdressText.get()), "0x5aAeb...f1BeAed");
  // The address is checked before this because it comes from the stored wallet record; the rows
  // and the total need the replies to arrive first.
  Settle();
  EXPECT_EQ(Rows(b->AssetsListRoot.get(), "Name"), (std::vector<std::string>{"VXT", "USDC"}));
  EXPECT_EQ(Rows(b->AssetsListRoot.get(), "usd"), (std::vector<std::string>{"≈$1.23450000", "≈$20.5"}));
  EXPECT_EQ(Rows(b->WalletListRoot.get(), "usd"), (std::vector<std::string>{"≈$2.5", "≈$300.25"}));
  // 2.5 USDC plus 300.25 for the BNB. The spending rows, worth 1.2345 and 20.5, are not part of
  // this total, and neither is the "0" sent as toUsd for the wallet's USDC.
  EXPECT_EQ(TextOf(b->BlanceText.get()), "302.75");
  ASSERT_TRUE(b->AssetsListRoot->children()[0]->gameObject().GetComponent<NFT_AssetItem>()->Icon->sprite());
  EXPECT_EQ(b->HipposRoot->children().size(), 2u);
  EXPECT_TRUE(b->HipposRoot->parent()->parent()->gameObject().activeSelf());
  b->WalletBtn->onClick.Invoke();
  EXPECT_TRUE(Shown(b->Distributed.get()));
  EXPECT_FALSE(Shown(b->Centralization.get()));
  b->Show();  // rebuilt whole, in the view last chosen
  Settle();
  EXPECT_TRUE(Shown(b->Distributed.get()));
  EXPECT_EQ(Rows(b->AssetsListRoot.get(), "Name").size(), 2u);
}

// Both buttons open the same NFT_Trade screen, so the difference in refreshes must come from how
// it was opened and not from the screen itself.
TEST_F(Balance, TheExchangeRefreshesTheBalanceWhenClosedOnlyWhenOpenedFromTheSpendingView) {
  NFT_Blance* b = Open<NFT_Blance>();
  Settle();
  struct Case {
    engine::Button* button;
    int refreshes;
  } cases[] = {{b->ExchangeBNBBtn.get(), 1}, {b->TradeBtn.get(), 0}};
  for (const Case& c : cases) {
    // Taken after the replies for the opening have settled and before the tap, so the difference
    // covers the whole visit to the exchange, both its opening and its closing.
    const int before = service.count("wallet:balance");
    c.button->onClick.Invoke();
    NFT::NFT_Trade* t = Find<NFT::NFT_Trade>();
    ASSERT_TRUE(t);
    Settle();
    t->Close();
    Settle();
    EXPECT_EQ(service.count("wallet:balance") - before, c.refreshes);
  }
}

// The first Show fills the total from a good reply. The second gets a refusal: its wallet rows are
// gone, yet the total still reads 302.75 instead of dropping to zero.
TEST_F(Balance, NoHipposHideTheTileAreaAndAFailedWalletReplyKeepsTheTotal) {
  service.Reply("nfts:myHippos", FakeService::Ok("[]"));
  NFT_Blance* b = Open<NFT_Blance>();
  Settle();
  EXPECT_FALSE(b->HipposRoot->parent()->parent()->gameObject().activeSelf());
  service.Reply("wallet:balance", FakeService::Failed("no"));
  b->Show();
  Settle();
  EXPECT_EQ(TextOf(b->BlanceText.get()), "302.75");
  EXPECT_TRUE(Rows(b->WalletListRoot.get(), "Name").empty());
}

// The chain's own coin as the wallet's reply brings it: its name, its amount exactly as sent,
// what it is for where other rows show dollars, outside the dollar total, and no button on its
// row; no row when the reply has none.
TEST_F(Balance, TheNativeCoinRowShowsItsExactAmountAndStaysOutOfTheTotal) {
  // The null entry leaves the coin out of the reply. The long amounts have more digits than a
  // double can carry, so a row that parsed and reprinted its balance would fail the exact text
  // comparison below.
  const char* cases[] = {nullptr, "0", "0.000000000000000001", "98765432109876543210", "1234567.890123456789"};
  NFT_Blance* b = Open<NFT_Blance>();
  ASSERT_TRUE(b);
  Settle();
  for (const char* balance : cases) {
    // The two dollar rows stay the same in each case, so the total must remain 302.75 whatever the
    // coin's amount is.
    std::string reply = R"([{"asset":"USDC","balance":"2.5","toUsd":"0"},{"asset":"BNB","balance":"1","toUsd":"300.25"})";
    if (balance) reply += std::string(R"(,{"asset":"ETH","balance":")") + balance + R"(","native":true})";
    service.Reply("wallet:balance", FakeService::Ok(reply + "]"));
    b->Show();
    Settle();
    const std::string label = balance ? balance : "(absent)";
    std::vector<std::string> names{"USDC", "BNB"};
    if (balance) names.push_back("ETH");
    EXPECT_EQ(Rows(b->WalletListRoot.get(), "Name"), names) << label;
    EXPECT_EQ(TextOf(b->BlanceText.get()), "302.75") << label;
    // The names keep their full size in the narrower name box.
    for (engine::Transform* row : b->WalletListRoot->children()) {
      if (auto* each = row->gameObject().GetComponent<NFT_AssetItem>()) {
        EXPECT_EQ(each->NameText->DrawnPixelSize(0.75f), 26.f) << TextOf(each->NameText.get());
      }
    }
    if (!balance) continue;
    // The coin is appended last to the reply and the rows follow the reply's order, so the last
    // child is its row.
    engine::Transform* last = b->WalletListRoot->children().back();
    auto* item = last->gameObject().GetComponent<NFT_AssetItem>();
    ASSERT_TRUE(item);
    EXPECT_EQ(TextOf(item->FreeText.get()), balance);
    EXPECT_EQ(TextOf(item->toUsdText.get()), NFT_AssetItem::kNativeNote);
    EXPECT_TRUE(item->Icon->sprite()) << "no ICON/ETH";
    EXPECT_FALSE(last->gameObject().GetComponentInChildren<engine::Button>(true)) << label;
    // 540 x 960 shows a unit of the 720 x 1280 screens at 0.75 pixels: the amount stays at 18 px or more.
    const engine::Text& amount = *item->FreeText;
    const float px = amount.DrawnPixelSize(0.75f);
    EXPECT_GE(px, 18.f) << label;
    // Both sides are in drawn pixels: the box width is in screen units and has to be scaled by the
    // same 0.75 as the font size before comparing. The longest amounts have to shrink to fit, but
    // not below the 18 px checked above.
    EXPECT_LE(engine::TextMetrics::Width(amount.text, px, amount.bold), amount.rectTransform()->rect().width * 0.75f)
        << label;
  }
}

// Opens the transfer screen on top of the balance replies and waits until it shows the 20.5 USDC
// from assets:balance. The tests rely on this amount being loaded, since it is the cap for what
// they type.
struct Transfer : Balance {
  NFT::NFT_Transfer* t = nullptr;
  void SetUp() override {
    Balance::SetUp();
    service.Reply("withdraw:queryFee", FakeService::Ok(R"({"amount":"0.5","asset":"USDC"})"));
    service.Reply("withdraw:apply", FakeService::Ok(R"({"withdrawId":"w1","amount":1})"));
    t = Open<NFT::NFT_Transfer>();
    ASSERT_TRUE(t);
    Settle();
    ASSERT_EQ(TextOf(t->AvailableText.get()), "20.5");
  }
};

// SetText goes through the same capping as typing, so the field already holds the corrected text
// when it is read back. Letters stay visible in the field, but the transfer button then opens no
// confirmation; the ALL button replaces them with the available amount.
TEST_F(Transfer, TypingMoreThanAvailableBecomesTheAvailableAmountAndLettersOpenNothing) {
  t->AmountInput->SetText("50");
  EXPECT_EQ(t->AmountInput->text(), "20.5");
  t->AmountInput->SetText("abc");
  EXPECT_EQ(t->AmountInput->text(), "abc");
  t->OnTranferBtn();
  EXPECT_FALSE(Find<NFT::NFT_TransferConfirm>());
  t->AllAmountBnt->onClick.Invoke();
  EXPECT_EQ(t->AmountInput->text(), "20.5");
  t->DirBtn->onClick.Invoke();
  auto* tip = Find<NFT::NFT_QuestionMarkTips>();
  ASSERT_TRUE(tip);
  EXPECT_EQ(TextOf(tip->ContextText.get()), "coming soon...");
  EXPECT_FALSE(Shown(tip->FuncBtn.get()));
}

TEST_F(Transfer, ANegativeAmountGoesToTheServiceUnchanged) {
  t->AmountInput->SetText("-5");
  t->OnTranferBtn();
  auto* c = Find<NFT::NFT_TransferConfirm>();
  ASSERT_TRUE(c);
  Settle();
  c->OnConfirmBtn();
  Settle();
  ASSERT_EQ(service.count("withdraw:queryFee"), 1);
  // The fee request carries its fields in the URL, the withdrawal in its body; the amount must be
  // the same text in both.
  EXPECT_NE(service.requests("withdraw:queryFee")[0].target.find("asset=USDC&amount=-5"), std::string::npos);
  ASSERT_EQ(service.count("withdraw:apply"), 1);
  EXPECT_EQ(service.requests("withdraw:apply")[0].body, "asset=USDC&amount=-5");
}

// Holding a reply back freezes the confirmation in the middle of a request, so taps at that moment
// can be tested without depending on timing. It is locked until the quote arrives and again while
// the withdrawal is under way.
TEST_F(Transfer, TheFeeIsQuotedConfirmWaitsForItAndTappedTwiceWithdrawsOnce) {
  service.Hold("withdraw:queryFee");
  t->AmountInput->SetText("12.5");
  t->OnTranferBtn();
  auto* c = Find<NFT::NFT_TransferConfirm>();
  ASSERT_TRUE(c);
  EXPECT_EQ(TextOf(c->TransferText.get()), "12.5 USDC");
  c->OnConfirmBtn();  // before the quote: ignored
  service.Release("withdraw:queryFee");
  ASSERT_TRUE(StepUntil([&] { return !c->locked(); }));
  EXPECT_EQ(TextOf(c->FeeText.get()), "0.5 USDC");
  service.Hold("withdraw:apply");
  c->OnConfirmBtn();
  c->OnConfirmBtn();
  // The reply is released once the request has reached the service, and the count is read again
  // after settling, when a second request from the double tap would have arrived.
  ASSERT_TRUE(StepUntil([&] { return service.count("withdraw:apply") == 1; }));
  service.Release("withdraw:apply");
  Settle();
  EXPECT_EQ(service.count("withdraw:apply"), 1);
  EXPECT_FALSE(Find<NFT::NFT_TransferConfirm>());
  EXPECT_TRUE(Find<NFT::NFT_Transfer>()) << "only the confirmation closes";
}

// Amounts must survive as text from the field to both requests. Through a floating-point number
// with default formatting, 12345678 could turn into 1.23457e+07 and 0.000001 into 1e-06. Leading
// zeros are dropped while trailing ones stay, so 007.50 is sent as 7.50.
TEST_F(Transfer, TheAmountGoesOutAsTheDecimalTextTheScreenShows) {
  struct Case {
    const char* available;
    const char* typed;  // none: the ALL button
    const char* sent;
  } cases[] = {
      {"12.345678", nullptr, "12.345678"},
      {"20000000", "12345678", "12345678"},
      {"20.5", "0.000001", "0.000001"},
      {"20.5", "0.1", "0.1"},
      {"1000000000", nullptr, "1000000000"},  // the largest balance the service keeps
      {"999999999.999999", nullptr, "999999999.999999"},
      {"20.5", "1.1234567", "1.123456"},  // the field keeps USDC's six places
      {"20.5", "007.50", "7.50"},
  };
  for (const Case& c : cases) {
    // The free figure is 0 throughout, so these transfers get through only because the screen
    // takes the available amount from balance.
    service.Reply("assets:balance", FakeService::Ok(std::string(R"([{"assetsType":"USDC","balance":")") + c.available +
                                                    R"(","free":"0"}])"));
    t->Show();
    Settle();
    if (c.typed)
      t->AmountInput->SetText(c.typed);
    else
      t->AllAmountBnt->onClick.Invoke();
    // The service's counts keep growing over the cases, so each case compares with the counts from
    // just before its own transfer.
    const int fees = service.count("withdraw:queryFee"), applies = service.count("withdraw:apply");
    t->TranferBtn->onClick.Invoke();
    auto* confirm = Find<NFT::NFT_TransferConfirm>();
    ASSERT_TRUE(confirm) << c.sent;
    EXPECT_EQ(TextOf(confirm->TransferText.get()), std::string(c.sent) + " USDC");
    Settle();
    confirm->ConfirmBtn->onClick.Invoke();
    Settle();
    ASSERT_EQ(service.count("withdraw:queryFee"), fees + 1) << c.sent;
    const std::string target = service.requests("withdraw:queryFee").back().target,
                      field = "&amount=" + std::string(c.sent);
    // The amount has to end the URL or be followed by the next field. A plain search would also
    // accept a longer number, such as 0.10 where 0.1 is expected.
    EXPECT_TRUE(target.ends_with(field) || target.find(field + "&") != std::string::npos) << target;
    ASSERT_EQ(service.count("withdraw:apply"), applies + 1) << c.sent;
    EXPECT_EQ(service.requests("withdraw:apply").back().body, std::string("asset=USDC&amount=") + c.sent);
  }
}

TEST_F(Transfer, ConfirmTappedOnEveryFrameWithdrawsOnce) {
  UIRoot::Instance()->gameObject().AddComponent<engine::Canvas>();  // taps land on a canvas
  t->AmountInput->SetText("3");
  t->TranferBtn->onClick.Invoke();
  Settle();
  // A tap queued for every frame: one of them lands in the frame the reply arrives in.
  int taps = 0;
  // The condition runs once per frame and taps as a side effect until the confirmation is gone.
  // The check for the screen comes first, so the loop ends without tapping a closed screen.
  ASSERT_TRUE(StepUntil([&] {
    if (!Find<NFT::NFT_TransferConfirm>()) return true;
    taps += engine::UISystem::Tap("NFT_TransferConfirm/ConfirmBtn");
    return false;
  })) << taps
      << " taps, " << service.count("withdraw:apply") << " withdrawals";
  Settle();
  // Without at least two taps that landed, the single withdrawal below would prove nothing about
  // repeated ones.
  EXPECT_GT(taps, 1) << taps;
  EXPECT_EQ(service.count("withdraw:apply"), 1);
  EXPECT_EQ(service.count("withdraw:queryFee"), 1);
}

TEST_F(Transfer, ADoneWithdrawalSaysSoAndTheScreensReadTheirFiguresAgain) {
  NFT_Blance* b = Open<NFT_Blance>();
  Settle();
  t->AmountInput->SetText("3");
  t->TranferBtn->onClick.Invoke();
  Settle();
  // Swapped in after the fee quote and before confirming, so the new figure can reach the screens
  // only by a fresh request. It is what remains of 20.5 after sending 3 with a fee of 0.5.
  service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"USDC","balance":"17","free":"17"}])"));
  Find<NFT::NFT_TransferConfirm>()->ConfirmBtn->onClick.Invoke();
  Settle();
  auto* tip = Find<NFT::NFT_QuestionMarkTips>();
  ASSERT_TRUE(tip);
  EXPECT_EQ(TextOf(tip->TitelText.get()), "Sent");
  EXPECT_EQ(TextOf(tip->ContextText.get()), "3 USDC, fee 0.5 USDC");
  EXPECT_EQ(TextOf(t->AvailableText.get()), "17");
  // The balance screen was opened before the transfer was confirmed and is not touched since, so
  // its new row shows that it reloads by itself. The new reply has no VXT, which leaves a single
  // row.
  EXPECT_EQ(Rows(b->AssetsListRoot.get(), "usd"), (std::vector<std::string>{"≈$17"}));
}

// After a refusal the confirmation must be unlocked as well as open, or the player could neither
// retry nor see why the button is dead.
TEST_F(Transfer, ARefusedWithdrawalShowsTheServicesMessageAndStaysOpen) {
  service.Reply("withdraw:apply", FakeService::Failed("SD062 over the daily limit"));
  t->AmountInput->SetText("3");
  t->OnTranferBtn();
  auto* c = Find<NFT::NFT_TransferConfirm>();
  Settle();
  c->OnConfirmBtn();
  Settle();
  auto* tip = Find<NFT::NFT_QuestionMarkTips>();
  ASSERT_TRUE(tip);
  EXPECT_EQ(TextOf(tip->ContextText.get()), "SD062 over the daily limit");
  EXPECT_TRUE(Find<NFT::NFT_TransferConfirm>());
  EXPECT_FALSE(c->locked());
}

// ---- the sign-in calendar ----

constexpr int64_t kHour = 3600 * 1000;

// The check-in task is deliberately not the first entry, so code that takes the first one would
// ask for the records of task 3 instead of 9. The seven days have ids 100 to 106 and rewards of
// 100 to 700.
std::string TaskList() {
  std::string days;
  for (int i = 0; i < 7; ++i)
    days += std::string(i ? "," : "") + R"({"id":)" + std::to_string(100 + i) +
            R"(,"name":"day","rewards":[{"amount":")" + std::to_string((i + 1) * 100) + R"("}]})";
  return R"([{"id":3,"name":"Other"},{"id":9,"name":"CheckIn7Days","subTasks":[)" + days + "]}]";
}

// Each pair is a day and the time it was signed in milliseconds. The day goes out as subId counted
// from 0, matching the button's index and not the ids 100 to 106 of the task list.
std::string Records(const std::vector<std::pair<int, int64_t>>& days) {
  std::string list;
  for (size_t i = 0; i < days.size(); ++i)
    list += std::string(i ? "," : "") + R"({"subId":)" + std::to_string(days[i].first) + R"(,"updateTime":)" +
            std::to_string(days[i].second) + "}";
  return R"({"count":)" + std::to_string(days.size()) + R"(,"list":[)" + list + "]}";
}

// Leaves tasks:records without a reply, since that is what the tests vary; each has to set it
// before asking for the calendar.
struct SignIn : NftScreens {
  void SetUp() override {
    NftScreens::SetUp();
    service.Reply("tasks:list", FakeService::Ok(TaskList()));
    service.Reply("tasks:do", FakeService::Ok("[]"));
    service.Reply("shop:products", FakeService::Ok("[]"));
  }
  // A day's look is chosen by which child of its State object is active. The tests expect "1" on
  // days signed earlier, "2" on a day that can be claimed and "0" on one just claimed. A missing
  // child counts as not shown.
  static bool StateShown(engine::Button* b, const char* state) {
    engine::Transform* t = b->transform().Find(std::string("State/") + state);
    return t && t->gameObject().activeInHierarchy();
  }
};

// The next day opens 24 hours after the latest record: 23 hours is too early, 25 is enough. The
// hour of margin on either side keeps the time the test itself takes from mattering. With seven
// days signed the check still reports true, but no day is current.
TEST_F(SignIn, TheDailyCheckAndTheCurrentDayFollowTheRecords) {
  const int64_t now = NFT::Utility::MillisecondNow();
  std::vector<std::pair<int, int64_t>> all;
  // One millisecond apart, so the records have a clear order and day 6 is the latest.
  for (int i = 0; i < 7; ++i) all.push_back({i, now - 48 * kHour + i});
  struct Case {
    const char* what;
    std::vector<std::pair<int, int64_t>> records;
    bool opens;
    int current;  // -1: none
    bool claimable;
  } cases[] = {
      {"no records", {}, true, 0, true},
      {"days 0 and 1, the latest 23 h ago", {{0, now - 47 * kHour}, {1, now - 23 * kHour}}, false, 2, false},
      {"days 0 and 1, the latest 25 h ago", {{0, now - 49 * kHour}, {1, now - 25 * kHour}}, true, 2, true},
      {"all days signed", all, true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.Reply("tasks:records", FakeService::Ok(Records(c.records)));
    // Empty until the callback runs, which keeps "not answered yet" apart from an answer of false.
    std::optional<bool> opened;
    NFT_SignIn::TryShow([&](bool o) { opened = o; });
    ASSERT_TRUE(StepUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(*opened, c.opens);
    EXPECT_NE(service.requests("tasks:records").back().target.find("taskId=9&pageStart=0&pageSize=500"),
              std::string::npos);
    NFT_SignIn* s = Find<NFT_SignIn>();
    // The calendar's contents are checked even where the daily check reports false, so it is
    // opened by hand if it is not already up.
    if (!s) s = Open<NFT_SignIn>();
    ASSERT_TRUE(s);
    Settle();
    ASSERT_EQ(s->SignInBtns.size(), 7u);
    for (int i = 0; i < 7; ++i) {
      engine::Button* b = s->SignInBtns[static_cast<size_t>(i)].get();
      EXPECT_TRUE(Shown(b));
      const bool signedDay = std::any_of(c.records.begin(), c.records.end(), [i](auto& r) { return r.first == i; });
      EXPECT_EQ(StateShown(b, "1"), signedDay) << i;
      EXPECT_EQ(StateShown(b, "2"), i == c.current && c.claimable) << i;
      // The current day's button is renamed to curBtn even when it cannot be claimed yet, as in
      // the 23-hour case; the other six are named null.
      EXPECT_EQ(b->gameObject().name(), i == c.current ? "curBtn" : "null") << i;
      engine::Transform* reward = b->transform().Find("RewardText");
      EXPECT_EQ(TextOf(reward->gameObject().GetComponent<engine::Text>()), std::to_string((i + 1) * 100));
    }
    if (c.current >= 0) {
      const int before = service.count("tasks:do");
      auto claimed = c.records;  // what the service holds after a check-in
      claimed.push_back({c.current, now});
      // Must be set before the tap, so that records read again after the check-in already contain
      // the claimed day.
      if (c.claimable) service.Reply("tasks:records", FakeService::Ok(Records(claimed)));
      s->SignInBtns[static_cast<size_t>(c.current)]->onClick.Invoke();
      Settle();
      // Tapping the current day too early sends nothing to the service.
      EXPECT_EQ(service.count("tasks:do") - before, c.claimable ? 1 : 0);
      if (c.claimable) {
        EXPECT_TRUE(StateShown(s->SignInBtns[static_cast<size_t>(c.current)].get(), "0"));
        EXPECT_FALSE(StateShown(s->SignInBtns[static_cast<size_t>(c.current)].get(), "2"));
      }
    }
    // Counted afresh, because the claim above may already have sent a check-in of its own.
    const int before = service.count("tasks:do");
    s->CloseBtn->onClick.Invoke();
    Settle();
    EXPECT_EQ(service.count("tasks:do") - before, 1) << "closing sends a check-in";
    EXPECT_NE(service.requests("tasks:do").back().body.find("taskId=9"), std::string::npos);
    EXPECT_FALSE(Find<NFT_SignIn>());
    NFT::NFT_BuyTips* notice = Find<NFT::NFT_BuyTips>();
    ASSERT_TRUE(notice) << "the community notice follows";
    notice->Close();
    // The notice is closed and a frame stepped so that the next case does not find this one's
    // screens still there.
    world.StepFrames(1, 1 / 60.f);
  }
}

// Breaks the chain at three points: the task list, the check-in task within it and its records.
// Each must still end in a callback with false, as a caller waiting for the answer would otherwise
// hang. Opened by hand afterwards, the calendar keeps its day buttons hidden.
TEST_F(SignIn, FailedTaskRepliesReportFalseAndLeaveTheDaysHidden) {
  struct Case {
    const char* what;
    Response list, records;
  } cases[] = {
      {"no task list", FakeService::Failed("no"), FakeService::Ok(Records({}))},
      {"no sign-in task", FakeService::Ok(R"([{"id":3,"name":"Other"}])"), FakeService::Ok(Records({}))},
      {"no records", FakeService::Ok(TaskList()), FakeService::Failed("no")},
  };
  for (const Case& c : cases) {
    service.Reply("tasks:list", c.list);
    service.Reply("tasks:records", c.records);
    std::optional<bool> opened;
    NFT_SignIn::TryShow([&](bool o) { opened = o; });
    ASSERT_TRUE(StepUntil([&] { return opened.has_value(); })) << c.what;
    EXPECT_FALSE(*opened) << c.what;
    NFT_SignIn* s = Open<NFT_SignIn>();
    Settle();
    for (auto& b : s->SignInBtns) EXPECT_FALSE(Shown(b.get())) << c.what;
    s->Close();
    world.StepFrames(1, 1 / 60.f);
  }
}

}  // namespace
}  // namespace nft_screens_test
