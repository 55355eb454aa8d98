#pragma once
// The development ad network ("test ads"): initialises after a short delay, fills loads after
// a delay and at a fill rate, and shows a full-screen test ad. In a window the player closes
// it; headless runs and tests script the answer. Timing runs on real (unscaled) time.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "src/core/MonoSingleton.h"
#include "src/services/AdNetwork.h"

enum class TestAdAnswer {
  Auto,     // a window waits for the player; headless: display then close (rewarded: reward too)
  Display,  // displayed, then closed without a reward
  Close,    // closed without being displayed
  Reward,   // displayed, rewarded, closed
  Failure,  // display failed
  Never,    // no notice at all
};

struct TestAdSettings {
  float initDelay = 0.3f;
  float loadDelay = 1.0f;
  float fillRate = 1.0f;         // share of loads that fill
  bool forceReady = false;       // loads fill at once
  bool forceNotReady = false;    // loads fail
  float viewSeconds = 1.0f;      // headless: how long a test ad stays up
  float rewardCountdown = 5.0f;  // a rewarded ad pays only after this
  bool interactive = false;      // a window shows the ad screen and waits for the player
  TestAdAnswer answer = TestAdAnswer::Auto;
  static bool ParseAnswer(const std::string& s, TestAdAnswer& out);
};

class TestAdNetwork : public AdNetwork {
 public:
  explicit TestAdNetwork(TestAdSettings s = {});
  ~TestAdNetwork() override;
  TestAdSettings settings;

  void SetSdkKey(const std::string& key) override { m_keySet = !key.empty(); }
  void Initialize() override;
  void CreateBanner(const std::string& unit, AdViewPosition pos) override;
  void SetBannerBackgroundColor(const std::string&, engine::Color c) override { m_bannerColor = c; }
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;
  void DestroyBanner(const std::string& unit) override;
  void CreateMRec(const std::string& unit, AdViewPosition pos) override;
  void ShowMRec(const std::string& unit) override;
  void HideMRec(const std::string& unit) override;
  void DestroyMRec(const std::string& unit) override;
  void LoadInterstitial(const std::string& unit) override;
  bool IsInterstitialReady(const std::string& unit) override;
  void ShowInterstitial(const std::string& unit) override;
  void LoadRewardedAd(const std::string& unit) override;
  bool IsRewardedAdReady(const std::string& unit) override;
  void ShowRewardedAd(const std::string& unit) override;

  // Advanced by TestAdDriver every frame with real time.
  void Tick(float realDelta);
  // The full-screen test ad's close button; a rewarded ad pays when its countdown is over.
  // It works only once the ad has been displayed.
  void CloseShowing();
  bool showing() const { return m_showing.active; }
  // The display notice of the showing ad has gone out: the game is suspended behind it.
  bool showingDisplayed() const { return m_showing.active && m_showing.displayed; }
  bool showingRewarded() const { return m_showing.rewarded; }
  float rewardLeft() const { return m_showing.rewardLeft; }
  bool bannerVisible() const { return m_bannerVisible; }
  bool mrecVisible() const { return m_mrecVisible; }
  int loadRequests() const { return m_loadRequests; }

 private:
  struct Pending {
    float at;
    std::function<void()> fn;
  };
  struct Showing {
    bool active = false;
    bool rewarded = false;
    bool rewardGiven = false;
    bool displayed = false;
    unsigned serial = 0;
    std::string unit;
    float elapsed = 0;
    float rewardLeft = 0;
  };
  void After(float delay, std::function<void()> fn);
  void Load(const std::string& unit, bool rewarded);
  void Show(const std::string& unit, bool rewarded);
  void FinishShowing();
  // A full-screen ad suspends the game: game time stands still from its display to its close.
  void Suspend(bool on);
  AdInfo Info(const std::string& unit) const;

  float m_now = 0;
  std::vector<Pending> m_pending;
  bool m_keySet = false;
  bool m_initialized = false;
  bool m_interReady = false, m_rewardReady = false;
  bool m_bannerVisible = false, m_mrecVisible = false, m_bannerCreated = false, m_mrecCreated = false;
  engine::Color m_bannerColor;
  Showing m_showing;
  unsigned m_showSerial = 0;
  bool m_suspended = false;
  float m_timeScaleBefore = 1;
  int m_loadRequests = 0;
  unsigned m_fillCounter = 0;
};

namespace engine {
class Button;
class Text;
}  // namespace engine

// The views of the test ads: the banner and MREC bars and the full-screen ad with its close
// button and countdown.
class TestAdUI : public engine::Component {
  ENGINE_COMPONENT(TestAdUI)
 public:
  engine::Ref<engine::GameObject> Banner, Mrec, Screen;
  engine::Ref<engine::Button> CloseBtn;
  engine::Ref<engine::Text> Countdown;
};

// Steps the test network every frame and draws its views (banner and MREC bars, the ad screen).
class TestAdDriver : public MonoSingleton<TestAdDriver> {
  ENGINE_COMPONENT(TestAdDriver)
 public:
  void Update() override;

 private:
  void ShowViews(TestAdNetwork& net);
  engine::Ref<TestAdUI> m_views;
  bool m_triedViews = false;
};
