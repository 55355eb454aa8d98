/*
 * Simulates an ad network on its own clock. Requests queue their answers through After with a due
 * time, and Tick, which the driver calls with unscaled frame time, runs them when due; a
 * forced-ready load answers at once. A full-screen ad goes from Show through a delayed display
 * notice, which freezes game time, to FinishShowing, which unfreezes it and sends the closing
 * notices. The driver also copies the network's state onto the test views, and does nothing while
 * another kind of network is installed.
 */
#include "src/services/TestAdNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"

ENGINE_REGISTER_COMPONENT(TestAdDriver, engine::Component) {}
ENGINE_REGISTER_COMPONENT(TestAdUI, engine::Component) {
  fields.Add("Banner", &TestAdUI::Banner);
  fields.Add("Mrec", &TestAdUI::Mrec);
  fields.Add("Screen", &TestAdUI::Screen);
  fields.Add("CloseBtn", &TestAdUI::CloseBtn);
  fields.Add("Countdown", &TestAdUI::Countdown);
}

namespace {
std::unique_ptr<AdNetwork>& CurrentNetwork() {
  static std::unique_ptr<AdNetwork> n = std::make_unique<TestAdNetwork>();
  return n;
}
}  // namespace

AdNetwork& AdNetwork::Current() { return *CurrentNetwork(); }
// The assignment destroys the previous network, so a reference from Current must not be kept
// across this call. The new pointer must not be null, because Current dereferences it.
void AdNetwork::Set(std::unique_ptr<AdNetwork> network) { CurrentNetwork() = std::move(network); }

bool TestAdSettings::ParseAnswer(const std::string& s, TestAdAnswer& out) {
  static const std::pair<const char*, TestAdAnswer> names[] = {
      {"auto", TestAdAnswer::Auto},     {"display", TestAdAnswer::Display}, {"close", TestAdAnswer::Close},
      {"reward", TestAdAnswer::Reward}, {"failure", TestAdAnswer::Failure}, {"never", TestAdAnswer::Never}};
  for (auto& [n, a] : names)
    if (s == n) {
      out = a;
      return true;
    }
  return false;
}

TestAdNetwork::TestAdNetwork(TestAdSettings s) : settings(s) { m_pending.reserve(16); }

// Gives the game its time scale back if the network is destroyed while an ad is up.
TestAdNetwork::~TestAdNetwork() { Suspend(false); }

void TestAdNetwork::Suspend(bool on) {
  // A repeated call must change nothing: a second Suspend(true) would save the 0 set by the first,
  // and the game would stay frozen after the close.
  if (on == m_suspended) return;
  m_suspended = on;
  if (on) {
    m_timeScaleBefore = engine::Time::timeScale;
    engine::Time::timeScale = 0;
  } else {
    engine::Time::timeScale = m_timeScaleBefore;
  }
}

void TestAdNetwork::After(float delay, std::function<void()> fn) {
  TestAdDriver::Instance();  // make sure something ticks us
  m_pending.push_back({m_now + delay, std::move(fn)});
}

void TestAdNetwork::Tick(float dt) {
  m_now += dt;
  // Notices due now, in the order they were scheduled.
  for (size_t i = 0; i < m_pending.size();) {
    if (m_pending[i].at <= m_now + 1e-6f) {
      // The callback is moved out and erased before it runs, because it may call After, which can
      // reallocate the vector. The index stays put, since the next entry has slid into its place.
      auto fn = std::move(m_pending[i].fn);
      m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
      fn();
    } else {
      ++i;
    }
  }
  if (!m_showing.active) return;
  m_showing.elapsed += dt;
  if (m_showing.rewarded && m_showing.rewardLeft > 0) m_showing.rewardLeft = std::max(0.0f, m_showing.rewardLeft - dt);
  if (!m_showing.displayed) return;
  if (settings.interactive && settings.answer == TestAdAnswer::Auto) return;  // the player closes it
  bool rewardedAuto =
      m_showing.rewarded && (settings.answer == TestAdAnswer::Auto || settings.answer == TestAdAnswer::Reward);
  // An automatically closed rewarded ad has to wait out its countdown to pay: with the default
  // settings it stays max(1, 5) = 5 s, while an interstitial stays 1 s.
  float stay = rewardedAuto ? std::max(settings.viewSeconds, settings.rewardCountdown) : settings.viewSeconds;
  if (m_showing.elapsed >= stay) FinishShowing();
}

void TestAdNetwork::Initialize() {
  if (!m_keySet) engine::Log::Error("test ads: started without an SDK key");
  After(settings.initDelay, [this] {
    m_initialized = true;
    if (onInitialized) onInitialized();
  });
}

AdInfo TestAdNetwork::Info(const std::string& unit) const {
  AdInfo i;
  i.adUnitId = unit;
  i.placement = "test";
  i.networkName = "test ads";
  i.revenue = 0.001;
  return i;
}

void TestAdNetwork::CreateBanner(const std::string&, AdViewPosition) { m_bannerCreated = true; }
void TestAdNetwork::ShowBanner(const std::string& unit) {
  if (!m_bannerCreated) return;
  m_bannerVisible = true;
  // Destroying the banner during the delay drops both notices; hiding it does not.
  After(settings.loadDelay, [this, unit] {
    if (!m_bannerCreated) return;
    if (banner.loaded) banner.loaded(unit, Info(unit));
    if (banner.revenuePaid) banner.revenuePaid(unit, Info(unit));
  });
}
void TestAdNetwork::HideBanner(const std::string&) { m_bannerVisible = false; }
void TestAdNetwork::DestroyBanner(const std::string&) { m_bannerVisible = m_bannerCreated = false; }
void TestAdNetwork::CreateMRec(const std::string&, AdViewPosition) { m_mrecCreated = true; }
void TestAdNetwork::ShowMRec(const std::string& unit) {
  if (!m_mrecCreated) return;
  m_mrecVisible = true;
  After(settings.loadDelay, [this, unit] {
    if (m_mrecCreated && mrec.loaded) mrec.loaded(unit, Info(unit));
  });
}
void TestAdNetwork::HideMRec(const std::string&) { m_mrecVisible = false; }
void TestAdNetwork::DestroyMRec(const std::string&) { m_mrecVisible = m_mrecCreated = false; }

// Decides the fill when asked, not when the notice goes out. With fillRate 0.25, counter values 0
// to 24 fill and 25 to 99 fail, then the pattern repeats; either force flag leaves the counter
// alone.
void TestAdNetwork::Load(const std::string& unit, bool rewarded) {
  ++m_loadRequests;
  // A deterministic fill pattern: of every 100 loads, the first fillRate*100 fill.
  bool fill = settings.forceReady || (!settings.forceNotReady && (m_fillCounter++ % 100) < settings.fillRate * 100.0f);
  float delay = settings.forceReady ? 0.0f : settings.loadDelay;
  auto& notices = rewarded ? this->rewarded : interstitial;
  if (settings.forceReady) {
    (rewarded ? m_rewardReady : m_interReady) = true;
    if (notices.loaded) notices.loaded(unit, Info(unit));
    return;
  }
  After(delay, [this, unit, rewarded, fill] {
    auto& n = rewarded ? this->rewarded : interstitial;
    if (fill) {
      (rewarded ? m_rewardReady : m_interReady) = true;
      if (n.loaded) n.loaded(unit, Info(unit));
    } else if (n.loadFailed) {
      n.loadFailed(unit, {204, "NoFill", "No fill"});
    }
  });
}

void TestAdNetwork::LoadInterstitial(const std::string& unit) { Load(unit, false); }
void TestAdNetwork::LoadRewardedAd(const std::string& unit) { Load(unit, true); }
// One flag serves every unit id, as the argument is ignored. forceNotReady also hides an ad that
// has already loaded.
bool TestAdNetwork::IsInterstitialReady(const std::string&) { return m_interReady && !settings.forceNotReady; }
bool TestAdNetwork::IsRewardedAdReady(const std::string&) { return m_rewardReady && !settings.forceNotReady; }

// Spends the ready flag whatever the answer is, so another load must fill before the ready check
// passes again. Never, Failure and Close return before m_showing is set up, so they don't suspend
// the game.
void TestAdNetwork::Show(const std::string& unit, bool rewarded) {
  (rewarded ? m_rewardReady : m_interReady) = false;
  auto& n = rewarded ? this->rewarded : interstitial;
  switch (settings.answer) {
    case TestAdAnswer::Never: return;
    case TestAdAnswer::Failure:
      After(0.1f, [&n, unit] {
        if (n.displayFailed) n.displayFailed(unit, {-1, "DisplayFailed", "test ad display failed"});
      });
      return;
    case TestAdAnswer::Close:
      After(0.1f, [this, &n, unit] {
        if (n.hidden) n.hidden(unit, Info(unit));
      });
      return;
    default: break;
  }
  m_showing = {};
  m_showing.active = true;
  m_showing.rewarded = rewarded;
  m_showing.unit = unit;
  m_showing.rewardLeft = rewarded ? settings.rewardCountdown : 0;
  // A second Show within the 0.1 s takes the next serial, say 2, so the notice queued with serial
  // 1 finds a mismatch and is dropped instead of marking the new ad as displayed.
  m_showing.serial = ++m_showSerial;
  After(0.1f, [this, &n, unit, serial = m_showing.serial] {
    if (!m_showing.active || m_showing.serial != serial) return;
    m_showing.displayed = true;
    Suspend(true);
    if (n.displayed) n.displayed(unit, Info(unit));
    if (n.revenuePaid) n.revenuePaid(unit, Info(unit));
  });
}

void TestAdNetwork::ShowInterstitial(const std::string& unit) { Show(unit, false); }
void TestAdNetwork::ShowRewardedAd(const std::string& unit) { Show(unit, true); }

void TestAdNetwork::CloseShowing() {
  // Before its display notice the ad has no close button: a close then would answer
  // "closed before displayed" and ask for a reload on top of the one the display asks for.
  if (m_showing.active && m_showing.displayed) FinishShowing();
}

void TestAdNetwork::FinishShowing() {
  // The state is copied and cleared, and time resumed, before the callbacks run, so a callback
  // that shows another ad doesn't have it wiped afterwards.
  Showing s = m_showing;
  m_showing = {};
  Suspend(false);
  auto& n = s.rewarded ? rewarded : interstitial;
  // A rewarded ad closed with 2 s left sends hidden alone; at 0 it sends the reward first, then
  // hidden, unless the answer is Display.
  bool pays = s.rewarded && s.rewardLeft <= 0 && settings.answer != TestAdAnswer::Display;
  if (pays && n.rewardReceived) n.rewardReceived(s.unit, Info(s.unit));
  if (n.hidden) n.hidden(s.unit, Info(s.unit));
}

void TestAdDriver::Update() {
  auto* net = dynamic_cast<TestAdNetwork*>(&AdNetwork::Current());
  if (!net) return;
  net->Tick(engine::Time::unscaledDeltaTime);
  ShowViews(*net);
}

// The banner and MREC bars and the full-screen test ad, drawn over every screen.
void TestAdDriver::ShowViews(TestAdNetwork& net) {
  if (!m_views && !m_triedViews && UIRoot::HasInstance()) {
    // One attempt only, so a failed load isn't repeated every frame.
    m_triedViews = true;
    m_views = UIRoot::Instance()->LoadUI<TestAdUI>("UtilityUI/TestAdUI");
    if (TestAdUI* v = m_views.get())
      if (engine::Button* b = v->CloseBtn.get())
        b->onClick.AddListener([] {
          // Looks the network up at click time, since Set may have replaced the one seen here.
          if (auto* n = dynamic_cast<TestAdNetwork*>(&AdNetwork::Current())) n->CloseShowing();
        });
  }
  TestAdUI* v = m_views.get();
  if (!v) return;
  // Repeated each frame so that sibling screens added later don't cover the ads.
  v->transform().SetAsLastSibling();
  auto set = [](engine::GameObject* view, bool on) {
    if (view && view->activeSelf() != on) view->SetActive(on);
  };
  // Both sit at the bottom centre, as the SDK places them; the MREC covers the banner.
  set(v->Banner.get(), net.bannerVisible() && !net.mrecVisible());
  set(v->Mrec.get(), net.mrecVisible());
  set(v->Screen.get(), net.showing());
  if (engine::Button* close = v->CloseBtn.get()) set(&close->gameObject(), net.showingDisplayed());
  if (net.showing())
    if (engine::Text* txt = v->Countdown.get()) {
      // Adding 0.99 before the cast rounds up: 4.2 s left gives 5.19 and shows 5.
      if (!net.showingRewarded())
        txt->SetText("Close the ad to go on");
      else if (net.rewardLeft() > 0)
        txt->SetText("Reward in " + std::to_string(static_cast<int>(net.rewardLeft() + 0.99f)) + " s");
      else
        txt->SetText("Reward earned - close the ad");
    }
}
