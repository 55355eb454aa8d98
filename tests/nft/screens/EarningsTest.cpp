// The level-earnings screen with its panels, countdowns and top line, and the two potions.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_BuyStamina.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_Renew.h"
#include "src/nft/screens/NFT_Result.h"
#include "src/nft/screens/StartUp.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

using NFT::NFT_Result;

// A refusal as the service sends it: HTTP status 200 with success false, so the reason can be read
// only from the code in the body.
Response Code(const std::string& code) {
  return Response{200, R"({"code":")" + code + R"(","msg":"no","success":false})"};
}
// The argument is pasted in as raw JSON, so it must be a whole object such as
// {"unit":"hour","duration":1}. Only the stamina potion gets a cool-down, and neither product has
// a price.
std::string Products(const std::string& staminaCoolDown) {
  return R"([{"productId":"p-health","productName":"Potion Of Health"},)"
         R"({"productId":"p-stamina","productName":"Potion Of Stamina","coolDownTime":)" +
         staminaCoolDown + "}]";
}

// Starts each test logged in with one hippo of type 1, earnings of 7 and a stamina potion without
// cool-down. A test changes a reply by calling Reply for the same name again, and has to do so
// before Show, which opens the screen that asks for it.
struct Earnings : NftScreens {
  // Goes up by one whenever the callback handed to GameResult runs, so it tells how often the game
  // went on.
  int completed = 0;
  void SetUp() override {
    NftScreens::SetUp();
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList({{.id = 1, .type = 1}})));
    service.Reply("game:earnedCalculation", FakeService::Ok("7"));
    service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"USDC","balance":"3"},)"
                                                    R"({"assetsType":"VXT","balance":"17000"}])"));
    service.Reply("product:list", FakeService::Ok(Products(R"({"unit":"","duration":0})")));
  }
  // As the win screen does when the player leaves it.
  NFT_Result* Show() {
    // The result is null if GameResult opened no screen, which the test without a login relies on.
    NFT::start_up::GameResult([this] { ++completed; });
    return Find<NFT_Result>();
  }
  // Lists the indexes of the visible panels in rising order. Comparing the whole list, as in {4},
  // also catches a second panel that shows by mistake, and an empty list means that no panel
  // shows.
  std::vector<int> Panels(NFT_Result& r) const {
    std::vector<int> out;
    for (size_t i = 0; i < r.ResultTypes.size(); ++i)
      if (Shown(r.ResultTypes[i].get())) out.push_back(static_cast<int>(i));
    return out;
  }
};

// The reply is held back until two seconds after opening. The button is still hidden then and
// appears soon after the release, so the reply brings it up and not a fixed delay.
TEST_F(Earnings, TheSkipButtonShowsWhenTheEarningsReplyComesAtTwoSeconds) {
  service.Hold("game:earnedCalculation");
  NFT_Result* r = Show();
  ASSERT_TRUE(r);
  // This local hides the fixture's member of the same name, the list of opened links, for the rest
  // of the test.
  double opened = engine::Time::timeAsDouble;
  ASSERT_TRUE(StepUntil([&] { return service.count("game:earnedCalculation") == 1; }));
  // Waiting for the request has already used up some time, so only the rest is stepped: after a
  // wait of 0.1 s this runs 1.9 s.
  Seconds(2.0f - static_cast<float>(engine::Time::timeAsDouble - opened));
  EXPECT_FALSE(Shown(r->SkipBtn.get()));
  service.Release("game:earnedCalculation");
  ASSERT_TRUE(StepUntil([&] { return Shown(r->SkipBtn.get()); }));
  // Half a second is left for the released reply to reach the screen, far below the ten seconds
  // after which the button shows without a reply.
  EXPECT_LT(engine::Time::timeAsDouble - opened, 2.5);
}

// The request goes out but is never answered. The checks at 9.9 s and 10.1 s close in on the
// ten-second limit from both sides.
TEST_F(Earnings, WithoutAnEarningsReplyTheSkipButtonShowsAtTenSecondsAndNoPanelOrAmount) {
  Response hang;
  hang.hang = true;
  service.Reply("game:earnedCalculation", hang);
  NFT_Result* r = Show();
  ASSERT_TRUE(r);
  double opened = engine::Time::timeAsDouble;
  ASSERT_TRUE(StepUntil([&] { return service.count("game:earnedCalculation") == 1; }));
  Seconds(9.9f - static_cast<float>(engine::Time::timeAsDouble - opened));
  EXPECT_FALSE(Shown(r->SkipBtn.get()));
  Seconds(0.2f);
  EXPECT_TRUE(Shown(r->SkipBtn.get()));
  // Running out of time frees the player and nothing more: the screen picks no outcome and claims
  // no amount, not even 0.
  EXPECT_TRUE(Panels(*r).empty());
  EXPECT_EQ(TextOf(r->RewardText.get()), "");
  EXPECT_FALSE(r->earned());
}

// Samples the amount once per frame while it climbs, then checks the order of the samples, the
// time taken and the final value.
TEST_F(Earnings, SevenCountsUpInWholeNumbersToExactlySevenInAboutASecond) {
  NFT_Result* r = Show();
  ASSERT_TRUE(r);
  // The text is empty until the earnings are known, so "0" marks the moment the count starts. The
  // time is measured from here and not from the opening of the screen.
  ASSERT_TRUE(StepUntil([&] { return TextOf(r->RewardText.get()) == "0"; }));
  double start = engine::Time::timeAsDouble;
  std::vector<int> seen;
  // The two-second limit ends the loop if the text never reaches 7, so the test fails at the check
  // below and does not hang.
  while (TextOf(r->RewardText.get()) != "7" && engine::Time::timeAsDouble - start < 2) {
    // The text is read before the frame is stepped, so the final 7 is never stored. That is why
    // the last sample must lie between 0 and 7, both excluded.
    seen.push_back(std::stoi(TextOf(r->RewardText.get())));
    Seconds(1 / 60.f);
  }
  double took = engine::Time::timeAsDouble - start;
  EXPECT_EQ(TextOf(r->RewardText.get()), "7");
  EXPECT_GT(took, 0.8);
  EXPECT_LT(took, 1.1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(seen.back(), 0) << "it climbs before it lands";
  EXPECT_LT(seen.back(), 7);
  EXPECT_EQ(r->earned(), 7);
  // One more second shows that the count stays where it landed.
  Seconds(1);
  EXPECT_EQ(TextOf(r->RewardText.get()), "7");
}

// The reply's code picks a pair of panels, and a second fact picks one of the two. Earnings give 4
// or 5 and SD071 gives 2 or 3, depending on an active hippo. SD072 gives 1 while the stamina
// potion cools down and 0 when it can be used. Cooling down takes both a unit and a duration above
// zero: "hour" with 0, or 3 without a unit, still gives 0. A failed product list counts as cooling
// down, while a list without the potion shows no panel.
TEST_F(Earnings, TheOutcomePanelFollowsTheReplyAndTheHippos) {
  struct Case {
    const char* name;
    Response earned;
    int type;              // of the one owned hippo
    std::string products;  // "" answers the product list with a failure
    std::vector<int> panels;
  } cases[] = {
      {"earned, active hippo", FakeService::Ok("5"), 1, "", {4}},
      {"earned, no active hippo", FakeService::Ok("5"), 2, "", {5}},
      {"no health, active hippo", Code("SD071"), 1, "", {2}},
      {"no health, no active hippo", Code("SD071"), 0, "", {3}},
      {"no stamina, potion without cool-down", Code("SD072"), 1, Products(R"({"unit":"","duration":0})"), {0}},
      {"no stamina, unit but no duration", Code("SD072"), 1, Products(R"({"unit":"hour","duration":0})"), {0}},
      {"no stamina, duration but no unit", Code("SD072"), 1, Products(R"({"unit":"","duration":3})"), {0}},
      {"no stamina, potion cooling down", Code("SD072"), 1, Products(R"({"unit":"hour","duration":1})"), {1}},
      {"no stamina, no potion listed", Code("SD072"), 1, R"([{"productId":"x","productName":"Potion Of Health"}])", {}},
      {"no stamina, no product list", Code("SD072"), 1, "", {1}},
      {"another code", Code("SD999"), 1, "", {NFT_Result::Refused}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.Reply("game:earnedCalculation", c.earned);
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList({{.id = 9, .type = c.type}})));
    service.Reply("product:list", c.products.empty() ? FakeService::Failed("down") : FakeService::Ok(c.products));
    NFT_Result* r = Show();
    ASSERT_TRUE(r);
    ASSERT_TRUE(StepUntil([&] { return Shown(r->SkipBtn.get()); }));
    // The skip button needs only the earnings reply, but the panel can also depend on the hippos
    // and the product list, so those replies get time to arrive.
    Settle();
    EXPECT_EQ(Panels(*r), c.panels);
    // Only type 1 counts as active; the cases with types 0 and 2 both expect false.
    EXPECT_EQ(r->active(), c.type == 1);
    r->SkipBtn->Press();
    // The closed screen is gone after a frame. Without this step the next case could find the old
    // screen instead of its own.
    Seconds(1 / 60.f);
  }
  // Every case leaves through the skip button once, so the callback must have run exactly once per
  // case.
  EXPECT_EQ(completed, static_cast<int>(std::size(cases)));
}

// One dollar is 10000 VXT, shown with three decimals: 17000 gives 1.700, and 123456789 gives
// 12345.6789, rounded to 12345.679. The first VXT entry counts, so 10000 wins over the later 5. A
// missing entry or a balance that is not a number gives a plain 0 on both sides.
TEST_F(Earnings, TheTopLineShowsTheVxtBalanceWithItsDollarValue) {
  struct Case {
    const char* balances;
    const char* shown;
  } cases[] = {
      {R"([{"assetsType":"VXT","balance":"17000"}])", "17000=$1.700"},
      {R"([{"assetsType":"VXT","balance":"10000"},{"assetsType":"VXT","balance":"5"}])", "10000=$1.000"},
      {R"([{"assetsType":"VXT","balance":"123456789"}])", "123456789=$12345.679"},
      {R"([{"assetsType":"USDC","balance":"17000"}])", "0=$0"},
      {R"([{"assetsType":"VXT","balance":"lots"}])", "0=$0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balances);
    service.Reply("assets:balance", FakeService::Ok(c.balances));
    NFT_Result* r = Show();
    ASSERT_TRUE(r);
    Settle();
    EXPECT_EQ(TextOf(r->TopRewardText.get()), c.shown);
    r->Close();
    Seconds(1 / 60.f);
  }
}

TEST_F(Earnings, OnlyTheSkipButtonEndsTheScreenAndGoesOn) {
  NFT_Result* r = Show();
  ASSERT_TRUE(r);
  ASSERT_TRUE(StepUntil([&] { return Shown(r->SkipBtn.get()); }));
  // The panel has to be up before its button is pressed, and it may come later than the skip
  // button.
  Settle();
  r->WithdrawBtn->Press();  // panel 4 carries it: the balance screen opens above
  r->DiscordBtn2->Press();  // hidden with panel 5: nothing
  Seconds(0.1f);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(opened.empty());
  r->SkipBtn->Press();
  // No frame is stepped between the press and this check: the callback runs inside Press, while
  // the screen itself goes away a frame later.
  EXPECT_EQ(completed, 1);
  Seconds(1 / 60.f);
  EXPECT_FALSE(Find<NFT_Result>());
}

// An empty login means logged out. The callback must then run inside GameResult itself, since no
// frame is stepped here, or the player would be stuck after the level.
TEST_F(Earnings, NotLoggedInTheGameGoesOnAtOnceWithoutTheScreen) {
  NFT::NFTServer::Instance()->SetLoginData(std::nullopt);
  EXPECT_FALSE(Show());
  EXPECT_EQ(completed, 1);
}

// ---- the potions ---------------------------------------------------------------------------

TEST_F(Earnings, TheStaminaBuyButtonDoesNothingBeforeTheProductListArrives) {
  // Holding the list keeps the screen without a product id while the button is pressed for the
  // first time.
  service.Hold("product:list");
  service.Reply("product:buy", FakeService::Ok(R"({"orderId":"o1"})"));
  auto* s = Open<NFT::NFT_BuyStamina>();
  ASSERT_TRUE(s);
  ASSERT_TRUE(StepUntil([&] { return service.count("product:list") == 1; }));
  s->BuyBtn->Press();
  service.Release("product:list");
  ASSERT_TRUE(StepUntil([&] { return s->productData().has_value(); }));
  // The early press is dropped, not kept for later: no purchase follows once the list is there.
  EXPECT_EQ(service.count("product:buy"), 0);
  s->BuyBtn->Press();
  Settle();
  auto buys = service.requests("product:buy");
  ASSERT_EQ(buys.size(), 1u);
  EXPECT_EQ(buys[0].method, "GET");
  // The id belongs to the entry with the stamina potion's name. That entry is second in the list,
  // so taking the first one would buy p-health.
  EXPECT_EQ(buys[0].target, "/api/v1/product:buy?productId=p-stamina");
  EXPECT_FALSE(Find<NFT::NFT_BuyStamina>()) << "a purchase that went through closes the screen";
}

TEST_F(Earnings, APayoutRefusedForTheTwentySecondRuleShowsItsMessageInPlaceOfTheAmount) {
  const std::string msg = "One payout per 20 s: the last one was less than 20 s ago";
  service.Reply("game:earnedCalculation", Response{200, R"({"code":"SD073","msg":")" + msg + R"(","success":false})"});
  NFT_Result* r = Show();
  ASSERT_TRUE(r);
  ASSERT_TRUE(StepUntil([&] { return Shown(r->SkipBtn.get()); }));
  Settle();
  // The braces make a list with the single element Refused; with round brackets it would be a list
  // of that many zeros.
  EXPECT_EQ(Panels(*r), std::vector<int>{NFT_Result::Refused});
  EXPECT_EQ(TextOf(r->RefusedText.get()), msg);
  EXPECT_FALSE(Shown(r->RewardPanel.get())) << "no empty EARNED";
  EXPECT_FALSE(r->earned());
}

TEST_F(Earnings, AFailedPurchaseShowsTheServicesMessageAndStaysOpenForAnotherTry) {
  service.Reply("product:buy", FakeService::Failed("not enough VXT"));
  auto* s = Open<NFT::NFT_Renew>();
  ASSERT_TRUE(s);
  ASSERT_TRUE(StepUntil([&] { return s->productData().has_value(); }));
  // Both potions are in the list, and this screen picks the other one than the stamina screen
  // does.
  EXPECT_EQ(s->productData()->productId, "p-health");
  s->RenewBtn->Press();
  s->RenewBtn->Press();  // locked until the reply: one purchase
  Settle();
  EXPECT_EQ(service.count("product:buy"), 1);
  auto* tips = Find<NFT::NFT_QuestionMarkTips>();
  ASSERT_TRUE(tips);
  EXPECT_EQ(TextOf(tips->ContextText.get()), "not enough VXT");
  EXPECT_TRUE(Shown(tips->FuncBtn.get()));
  EXPECT_TRUE(Find<NFT::NFT_Renew>());
  s->RenewBtn->Press();  // the refusal unlocked it
  Settle();
  EXPECT_EQ(service.count("product:buy"), 2);
}

// The hippo in use is the second of the list, so a screen that took the first one would show #1
// and fail.
TEST_F(Earnings, TheHealthPotionShowsTheHippoInUse) {
  service.Reply("game:getUsingHippo", FakeService::Ok(R"("2")"));
  service.Reply("nfts:myHippos", FakeService::Ok(HippoList({{.id = 1}, {.id = 2, .health = 30}})));
  auto* s = Open<NFT::NFT_Renew>();
  ASSERT_TRUE(s);
  ASSERT_TRUE(StepUntil([&] { return TextOf(s->Hippo->TokenText.get()) == "#2"; }));
  EXPECT_EQ(TextOf(s->Hippo->HealthText.get()), "30");
  EXPECT_EQ(TextOf(s->BodyText.get()), NFT::NFT_Renew::Body("Hippo 2 #2", 30));
  // The line above compares the text with the function that builds it. This check does not depend
  // on that function and makes sure the token is really in the text.
  EXPECT_NE(TextOf(s->BodyText.get()).find("#2"), std::string::npos);
}

// What each potion screen shows from the service's replies: the price as the product list sends
// it, what the potion does for the hippo in use, and the cool-down the list reports.
TEST_F(Earnings, ThePotionScreensShowThePriceWhatThePotionRestoresAndTheCoolDownLeft) {
  // Each row sets one potion, its cool-down and the hippo's stamina. The time left is written in
  // the shortest form that fits: 1781 seconds are 29 minutes and 41 seconds, so "29:41", and 2
  // hours give "2:00:00". A unit the screen does not know gives no time, only "Cooling down".
  const struct {
    const char* name;
    bool health;
    const char* coolDown;
    int64_t stamina;  // now; the hippo's full stamina is 10
    std::string price, body, left;
  } cases[] = {
      {"stamina, none", false, R"({"unit":"","duration":0})", 3, "Price: 500 VXT",
       "Refills the stamina of Hippo 1 #1, the hippo in use, from 3 to 10.", "Ready to use"},
      {"stamina cooling, at full", false, R"({"unit":"second","duration":1781})", 10, "Price: 500 VXT",
       "Hippo 1 #1, the hippo in use, has full stamina (10): no potion is needed now.", "Ready in 29:41"},
      {"health cooling", true, R"({"unit":"hour","duration":2})", 3, "Price: 2000 VXT",
       "Restores the health of Hippo 1 #1, the hippo in use: its 30 days of health start again.", "Ready in 2:00:00"},
      {"health, unit not known", true, R"({"unit":"fortnight","duration":1})", 3, "Price: 2000 VXT",
       NFT::NFT_Renew::Body("Hippo 1 #1", 30), "Cooling down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name has to be the screen's own kProduct, because the screen looks its potion up in the
    // list by name.
    std::string product = std::string(R"({"productId":"p","price":")") + (c.health ? "2000" : "500") +
                          R"(","currency":"VXT","productName":")" +
                          (c.health ? NFT::NFT_Renew::kProduct : NFT::NFT_BuyStamina::kProduct) + R"(","coolDownTime":)" +
                          c.coolDown + "}";
    service.Reply("product:list", FakeService::Ok("[" + product + "]"));
    service.Reply("game:getUsingHippo", FakeService::Ok(R"("1")"));
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList({{.id = 1, .health = 30, .stamina = 10}})));
    service.Reply("game:stamina", FakeService::Ok(std::to_string(c.stamina)));
    // Both screens share this base class, so one set of checks serves both.
    NFT::PotionPurchase* s = nullptr;
    if (c.health)
      s = Open<NFT::NFT_Renew>();
    else
      s = Open<NFT::NFT_BuyStamina>();
    ASSERT_TRUE(s);
    ASSERT_TRUE(StepUntil([&] { return s->productData().has_value(); }));
    Settle();
    EXPECT_EQ(TextOf(s->PriceText.get()), c.price);
    EXPECT_EQ(TextOf(s->BodyText.get()), c.body);
    EXPECT_EQ(TextOf(s->CoolDownText.get()), c.left);
    s->Close();
    Settle();
  }
}

// The cool-down counts down on screen in whole seconds and says when the potion is ready.
TEST_F(Earnings, ThePotionCoolDownCountsDownLiveAndSaysReadyAtZero) {
  // The seconds left are rounded up: after 1.5 s there is 1.5 left, shown as 0:02, and after 2.5 s
  // there is 0.5 left, shown as 0:01. So 0:00 does not appear before the text changes at 3 s; the
  // last check is at 3.1 s.
  service.Reply("product:list", FakeService::Ok(Products(R"({"unit":"second","duration":3})")));
  auto* s = Open<NFT::NFT_BuyStamina>();
  ASSERT_TRUE(s);
  ASSERT_TRUE(StepUntil([&] { return s->productData().has_value(); }));
  EXPECT_EQ(TextOf(s->CoolDownText.get()), "Ready in 0:03");
  Seconds(1.5f);
  EXPECT_EQ(TextOf(s->CoolDownText.get()), "Ready in 0:02");
  Seconds(1.0f);
  EXPECT_EQ(TextOf(s->CoolDownText.get()), "Ready in 0:01");
  Seconds(0.6f);
  EXPECT_EQ(TextOf(s->CoolDownText.get()), "Ready to use");
}

}  // namespace
}  // namespace nft_screens_test
