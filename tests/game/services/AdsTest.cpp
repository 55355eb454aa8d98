#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "src/game/GameMain.h"
#include "src/services/AdPacing.h"
#include "src/services/Ads.h"
#include "src/services/TestAdNetwork.h"

namespace {

// A world with the ad layer set up on a scriptable test network.
struct AdWorld {
  engine::World world;
  // Owned by AdNetwork; valid until the next AdNetwork::Set.
  TestAdNetwork* net;
  explicit AdWorld(TestAdSettings s = ReadySettings()) {
    auto n = std::make_unique<TestAdNetwork>(s);
    net = n.get();
    // Installed before the helpers are created, so that they start on this network.
    AdNetwork::Set(std::move(n));
    GameMain::Instance();
    AdsHelper::Instance();
    // One second, against 0.1 s to initialise and 0.1 s to load.
    Frames(60);  // initialised, units loaded
  }
  // Runs while the world member is still alive and leaves a default network for the next test;
  // `net` dangles from here on.
  ~AdWorld() { AdNetwork::Set(std::make_unique<TestAdNetwork>()); }
  static TestAdSettings ReadySettings() {
    TestAdSettings s;
    s.initDelay = 0.1f;
    s.loadDelay = 0.1f;
    s.viewSeconds = 0.5f;
    s.rewardCountdown = 1.0f;
    return s;
  }
  void Frames(int n) { world.StepFrames(n, 1 / 60.f); }
};

TEST(AdUnitsTest, AnInterstitialShownWhileNoneIsLoadedAnswersFalseAtOnceAndAsksForOneLoad) {
  TestAdSettings s = AdWorld::ReadySettings();
  s.forceNotReady = true;
  AdWorld w(s);
  engine::LogCapture log;
  int loadsBefore = w.net->loadRequests();
  std::vector<bool> answers;
  InterstitialAD::Instance()->Show([&](bool v) { answers.push_back(v); });
  // No frame has been stepped since Show, so the answer has to come from within the call.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(w.net->loadRequests(), loadsBefore + 1);
  EXPECT_TRUE(log.Contains("插屏广告还未准备就绪"));
}

TEST(AdUnitsTest, RewardedVideoAnswersExactlyOnceInEveryOrder) {
  struct Case {
    TestAdAnswer answer;
    std::vector<bool> expected;
  };
  // A reward gives true; a display without a reward, an early close and a failure each give false.
  // Comparing whole vectors also catches a second answer.
  for (Case c : {Case{TestAdAnswer::Reward, {true}}, Case{TestAdAnswer::Display, {false}},
                 Case{TestAdAnswer::Close, {false}}, Case{TestAdAnswer::Failure, {false}}}) {
    TestAdSettings s = AdWorld::ReadySettings();
    s.answer = c.answer;
    AdWorld w(s);
    std::vector<bool> answers;
    RewardedVideoAD::Instance()->Show([&](bool v) { answers.push_back(v); });
    // Three seconds outlast the 0.5 s view and the 1 s countdown, so late notices would arrive
    // too.
    w.Frames(180);
    EXPECT_EQ(answers, c.expected) << static_cast<int>(c.answer);
  }
}

// A video that fails to display is used up; the unit loads the next one at once, so the next
// offer (an upgrade, the shop's unlock, the multiplier) plays a video instead of answering no.
TEST(AdUnitsTest, AfterAFailedVideoDisplayTheNextOfferShowsAVideo) {
  TestAdSettings s = AdWorld::ReadySettings();
  s.answer = TestAdAnswer::Failure;
  AdWorld w(s);
  std::vector<bool> answers;
  VideoADPlayMgr::Instance()->Open([&](bool v) { answers.push_back(v); });
  int loadsBefore = w.net->loadRequests();
  w.Frames(30);  // the failure notice, then the new load fills
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(w.net->loadRequests(), loadsBefore + 1);
  ASSERT_TRUE(w.net->IsRewardedAdReady(""));

  w.net->settings.answer = TestAdAnswer::Reward;
  VideoADPlayMgr::Instance()->Open([&](bool v) { answers.push_back(v); });
  w.Frames(12);
  EXPECT_TRUE(w.net->showingDisplayed()) << "the second offer found no video";
  w.Frames(180);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST(AdPacingTest, GapTwoShowsAnInterstitialAtEverySecondResult) {
  for (int gap : {2, 3}) {
    // A new world for each gap, so that the count of results starts afresh.
    AdWorld w;
    InsertADPlayMgr* mgr = InsertADPlayMgr::Instance();
    mgr->SetInterADGap(gap);
    std::vector<std::string> outcome;
    for (int result = 1; result <= 6; ++result) {
      // The two callbacks leave different words: the first reports how a due ad ended, the second
      // that no ad was due.
      mgr->Open([&](bool s) { outcome.push_back(s ? "AdOk" : "AdNo(complete)"); }, [&] { outcome.push_back("AdNo"); });
      w.Frames(120);
    }
    std::vector<std::string> expected;
    // Gap 2 expects ads at results 2, 4 and 6, gap 3 at 3 and 6.
    for (int result = 1; result <= 6; ++result) expected.push_back(result % gap == 0 ? "AdOk" : "AdNo");
    EXPECT_EQ(outcome, expected) << "gap " << gap;
  }
}

TEST(AdPacingTest, TheTimeOutAnswersOnceAndALateNoticeReachesNobody) {
  TestAdSettings s = AdWorld::ReadySettings();
  s.answer = TestAdAnswer::Never;
  AdWorld w(s);
  InsertADPlayMgr* mgr = InsertADPlayMgr::Instance();
  // With a gap of 1 the very first Open is due.
  mgr->SetInterADGap(1);
  std::vector<bool> answers;
  // The second callback pushes true, so a wrong "no ad due" would spoil the expected single false.
  mgr->Open([&](bool v) { answers.push_back(v); }, [&] { answers.push_back(true); });
  // 14 s stay below the 15 s time-out; the 2 s that follow cross it.
  w.Frames(14 * 60);
  EXPECT_TRUE(answers.empty());
  w.Frames(2 * 60);
  EXPECT_EQ(answers, std::vector<bool>{false});
  // The unit forgot the caller: a late display notice changes nothing.
  EXPECT_FALSE(InterstitialAD::Instance()->owesAnswer());
  // Calls the network's display callback directly, as a late network would.
  AdNetwork::Current().interstitial.displayed("test-interstitial", AdInfo{});
  EXPECT_EQ(answers.size(), 1u);
}

TEST(AdPacingTest, TheTimeOutCountsGameTimeSoAPausedGameWaits) {
  TestAdSettings s = AdWorld::ReadySettings();
  s.answer = TestAdAnswer::Never;
  AdWorld w(s);
  std::vector<bool> answers;
  VideoADPlayMgr::Instance()->Open([&](bool v) { answers.push_back(v); });
  engine::Time::timeScale = 0;
  // 20 s of frames at time scale 0 add no game time, so the 15 s have to be counted in full after
  // the scale returns to 1.
  w.Frames(20 * 60);
  EXPECT_TRUE(answers.empty());
  engine::Time::timeScale = 1;
  w.Frames(16 * 60);
  EXPECT_EQ(answers, std::vector<bool>{false});
}

// A player in a window: the close button works only after the display notice, and game time
// stands still behind the ad, so the 15 s time-out cannot fire under an ad that is showing.
TEST(AdPacingTest, AShowingAdClosesOnlyAfterItsDisplayAndHoldsGameTimeStill) {
  TestAdSettings s = AdWorld::ReadySettings();
  s.interactive = true;
  AdWorld w(s);
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded);
    std::vector<bool> answers;
    int noInter = 0;
    if (rewarded) {
      VideoADPlayMgr::Instance()->Open([&](bool v) { answers.push_back(v); });
    } else {
      InsertADPlayMgr::Instance()->SetInterADGap(1);
      InsertADPlayMgr::Instance()->Open([&](bool v) { answers.push_back(v); }, [&] { ++noInter; });
    }
    ASSERT_TRUE(w.net->showing());
    w.net->CloseShowing();  // before the display notice: the ad stays up
    EXPECT_TRUE(w.net->showing());
    w.Frames(12);
    ASSERT_TRUE(w.net->showingDisplayed());
    EXPECT_EQ(engine::Time::timeScale, 0);
    float gameTime = engine::Time::time;
    w.Frames(20 * 60);  // 20 s of real time behind the ad
    EXPECT_EQ(engine::Time::time, gameTime);
    // An interstitial answers when it is displayed, a rewarded video not before it is closed.
    EXPECT_EQ(answers, rewarded ? std::vector<bool>{} : std::vector<bool>{true});  // AdOk at display
    w.net->CloseShowing();
    EXPECT_FALSE(w.net->showing());
    EXPECT_EQ(engine::Time::timeScale, 1);
    // 16 s of running game time would let a time-out still pending add a second answer.
    w.Frames(16 * 60);
    EXPECT_EQ(answers, std::vector<bool>{true});  // one answer; the countdown was over, so it paid
    EXPECT_EQ(noInter, 0);
  }
}

TEST(AdPacingTest, WithAdsOffNoInterstitialIsDueAndTheRewardIsGrantedAtOnce) {
  AdWorld w;
  GameMain::Instance()->Ad = false;
  InsertADPlayMgr* mgr = InsertADPlayMgr::Instance();
  int noInter = 0, rewarded = 0;
  // FAIL in the first callback catches an ad being started; four calls in a row would also reach a
  // due one if results were counted.
  for (int i = 0; i < 4; ++i) mgr->Open([](bool) { FAIL(); }, [&] { ++noInter; });
  EXPECT_EQ(noInter, 4);
  EXPECT_EQ(mgr->curInterAdGap(), 0);
  // Adds 1 for a granted reward, and no frame is stepped before the check.
  VideoADPlayMgr::Instance()->Open([&](bool v) { rewarded += v; });
  EXPECT_EQ(rewarded, 1);
}

}  // namespace
