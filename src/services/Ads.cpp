/*
 * Connects the game to the ad network. AdsHelper starts the SDK, and once it reports ready, the
 * four units install their notice handlers. The interstitial and rewarded units also request an ad
 * then, and again after notices that use one up or a Show that finds none ready. Their Show keeps
 * the caller's callback in _callback, and the first notice that settles the outcome takes it out
 * and answers. AdReport sends ad events to analytics and paid revenue to the attribution SDK.
 */
#include "src/services/Ads.h"

#include "engine/core/Log.h"
#include "src/core/User.h"
#include "src/core/Project.h"
#include "src/services/AnalyticsHelper.h"

ENGINE_REGISTER_COMPONENT(AdsHelper, engine::Component) {}
ENGINE_REGISTER_COMPONENT(BannerAD, engine::Component) {}
ENGINE_REGISTER_COMPONENT(MrecAD, engine::Component) {}
ENGINE_REGISTER_COMPONENT(InterstitialAD, engine::Component) {}
ENGINE_REGISTER_COMPONENT(RewardedVideoAD, engine::Component) {}

static const char* kSdkName = "Zorva";

// Copies the settings again on every call, so a change in Project reaches the next ad call. The
// copy is static, which keeps the `unit` references taken from it in the Show methods valid after
// the return; a later call writes into the same object.
static const AdSdkAbout& Units() {
  static AdSdkAbout about;
  about = Project::Instance().AdSdkAbout;
  return about;
}

void AdReport::Event(AdType type, AdAction action) {
  AnalyticsHelper::Instance()->LogAd(kSdkName, std::to_string(User::Instance()->Data().level), type, action);
}

void AdReport::ForwardRevenue(const AdInfo& info) {
  AttributionSdk& a = Sdks::Attribution();
  a.AdRevenue(a.MediationSourceId(), info.placement);
}

// ---- AdsHelper -------------------------------------------------------------------------

void AdsHelper::Start() {
  if (m_started) return;
  m_started = true;
  InitZorva(Project::Instance().AdSdkAbout.AdSdkKey);
}

void AdsHelper::InitZorva(const std::string& sdkKey) {
  AdNetwork& net = AdNetwork::Current();
  // The handler is in place before Initialize, so the ready notice finds it even if it comes
  // during that call. The units wait for this notice because two of their Init methods request ads
  // at once.
  net.onInitialized = [] {
    engine::Log::Info("Zorva SDK 初始化完成 开始初始化广告");
    BannerAD::Instance()->Init();
    InterstitialAD::Instance()->Init();
    RewardedVideoAD::Instance()->Init();
    MrecAD::Instance()->Init();
  };
  net.SetSdkKey(sdkKey);
  net.Initialize();
}

// ---- banner and MREC -------------------------------------------------------------------

void BannerAD::Init() {
  // Only installs handlers; no banner is requested until Show creates one. Loads and clicks are
  // just logged, while a failed load is also reported as FailedShow.
  AdUnitNotices& n = AdNetwork::Current().banner;
  n.loaded = [](const std::string&, const AdInfo&) { engine::Log::Info("Banner 加载成功"); };
  n.loadFailed = [](const std::string&, const AdErrorInfo& e) {
    engine::Log::Info("Banner 加载失败 ： " + e.codeName);
    engine::Log::Info(e.message);
    AdReport::Event(AdType::Banner, AdAction::FailedShow);
  };
  n.clicked = [](const std::string&, const AdInfo&) { engine::Log::Info("Banner 点击"); };
  n.revenuePaid = [](const std::string&, const AdInfo& info) {
    engine::Log::Info("Banner ad revenue paid");
    AdReport::ForwardRevenue(info);
  };
}

void BannerAD::Show() {
  AdNetwork& net = AdNetwork::Current();
  const std::string& unit = Units().BannerAdUnitId;
  // Every Show creates the view again, also after a Hide. The Show event below records the request
  // and does not wait for the loaded notice.
  net.CreateBanner(unit, AdViewPosition::BottomCenter);
  net.SetBannerBackgroundColor(unit, engine::Color(0, 0, 0, 1));
  net.ShowBanner(unit);
  AdReport::Event(AdType::Banner, AdAction::Show);
}
void BannerAD::Hide() { AdNetwork::Current().HideBanner(Units().BannerAdUnitId); }
void BannerAD::Destroy() { AdNetwork::Current().DestroyBanner(Units().BannerAdUnitId); }

void MrecAD::Init() {
  AdUnitNotices& n = AdNetwork::Current().mrec;
  n.loaded = [](const std::string&, const AdInfo&) { engine::Log::Info("Mrec 加载成功"); };
  n.loadFailed = [](const std::string&, const AdErrorInfo& e) {
    engine::Log::Info("Mrec 加载失败 ： " + e.codeName);
    engine::Log::Info(e.message);
    // AdType has no MREC value, so MREC failures and shows are counted under Banner in analytics.
    AdReport::Event(AdType::Banner, AdAction::FailedShow);
  };
  n.clicked = [](const std::string&, const AdInfo&) { engine::Log::Info("Mrec 点击"); };
  n.revenuePaid = [](const std::string&, const AdInfo& info) {
    engine::Log::Info("Mrec ad revenue paid");
    AdReport::ForwardRevenue(info);
  };
}

void MrecAD::Show() {
  AdNetwork& net = AdNetwork::Current();
  const std::string& unit = Units().MRecAdUnitId;
  net.CreateMRec(unit, AdViewPosition::BottomCenter);
  net.ShowMRec(unit);
  AdReport::Event(AdType::Banner, AdAction::Show);
}
void MrecAD::Hide() { AdNetwork::Current().HideMRec(Units().MRecAdUnitId); }
void MrecAD::Destroy() { AdNetwork::Current().DestroyMRec(Units().MRecAdUnitId); }

// ---- interstitial ----------------------------------------------------------------------

void InterstitialAD::GiveAnswer(bool value) {
  // Takes the callback out of the field before running it. That gives one answer per Show however
  // many notices follow, and lets the callback call Show again without its new callback being
  // wiped here. With nothing waiting, the call does nothing.
  auto cb = std::move(_callback);
  _callback = nullptr;
  if (cb) cb(value);
}

void InterstitialAD::Init() {
  AdUnitNotices& n = AdNetwork::Current().interstitial;
  n.loaded = [](const std::string& unit, const AdInfo&) {
    engine::Log::Info("插屏加载成功 : " + unit);
    AdReport::Event(AdType::Interstitial, AdAction::Loaded);
    AdReport::Event(AdType::Interstitial, AdAction::Clicked);
  };
  // A failed load also answers false to a caller still waiting. It requests no further ad itself;
  // a later Show that finds nothing ready does that.
  n.loadFailed = [](const std::string& unit, const AdErrorInfo& e) {
    engine::Log::Info("插屏加载失败 : " + unit);
    engine::Log::Info(e.message);
    InterstitialAD::Instance()->GiveAnswer(false);
    AnalyticsHelper::Instance()->LogAnalyticsError(
        "load_Interstitial_Failed_kelvo：" + std::to_string(User::Instance()->Data().level) + ":" + e.message,
        ErrorSeverity::Error);
  };
  n.displayed = [](const std::string& unit, const AdInfo&) {
    engine::Log::Info("插屏展示完成 : " + unit);
    InterstitialAD* self = InterstitialAD::Instance();
    // Written out here because the event depends on whether a callback was waiting, which
    // GiveAnswer does not tell. After ClearState, for example, a display gives no answer and no
    // event.
    if (self->_callback) {
      auto cb = std::move(self->_callback);
      self->_callback = nullptr;
      cb(true);
      AdReport::Event(AdType::Interstitial, AdAction::RewardReceived);
    }
    self->_callback = nullptr;
    self->RefreshInterstitia();
  };
  n.displayFailed = [](const std::string& unit, const AdErrorInfo&) {
    engine::Log::Info("插屏展示失败 : " + unit);
    InterstitialAD::Instance()->GiveAnswer(false);
    InterstitialAD::Instance()->RefreshInterstitia();
  };
  n.hidden = [](const std::string& unit, const AdInfo&) {
    engine::Log::Info("插屏广告关闭 : " + unit);
    // After a display, the answer true has already emptied _callback, so this false reaches a
    // caller only if no displayed notice came first.
    InterstitialAD::Instance()->GiveAnswer(false);
    InterstitialAD::Instance()->RefreshInterstitia();
  };
  n.revenuePaid = [](const std::string&, const AdInfo& info) {
    engine::Log::Info("Interstitial revenue paid");
    AdReport::ForwardRevenue(info);
  };
  // Comes last so that the handlers above are in place for the notices of this first load.
  RefreshInterstitia();
}

void InterstitialAD::RefreshInterstitia() {
  AdNetwork::Current().LoadInterstitial(Units().InterstitialAdUnitId);
  AdReport::Event(AdType::Interstitial, AdAction::Request);
}

void InterstitialAD::Show(std::function<void(bool)> callBack) {
  AdNetwork& net = AdNetwork::Current();
  const std::string& unit = Units().InterstitialAdUnitId;
  if (net.IsInterstitialReady(unit)) {
    net.ShowInterstitial(unit);
    _callback = std::move(callBack);
    AdReport::Event(AdType::Interstitial, AdAction::Show);
    return;
  }
  engine::Log::Info("插屏广告还未准备就绪");
  // Drops a callback left by an earlier Show without answering it. The new caller hears false
  // before Show returns, whereas with an ad ready the answer comes from a notice.
  _callback = nullptr;
  if (callBack) callBack(false);
  RefreshInterstitia();
}

// ---- rewarded video --------------------------------------------------------------------

void RewardedVideoAD::GiveAnswer(bool value) {
  auto cb = std::move(_callback);
  _callback = nullptr;
  if (cb) cb(value);
}

void RewardedVideoAD::Init() {
  AdUnitNotices& n = AdNetwork::Current().rewarded;
  n.loaded = [](const std::string& unit, const AdInfo&) {
    engine::Log::Info("激励视频加载成功：" + unit);
    AdReport::Event(AdType::RewardedVideo, AdAction::Loaded);
  };
  n.loadFailed = [](const std::string& unit, const AdErrorInfo& e) {
    engine::Log::Info("激励视频加载失败 " + unit + " : " + e.message);
    engine::Log::Info(e.message);
    RewardedVideoAD::Instance()->GiveAnswer(false);
    AnalyticsHelper::Instance()->LogAnalyticsError(
        "load_RewardedVideoAD_Failed_kelvo：" + std::to_string(User::Instance()->Data().level) + ":" + e.message,
        ErrorSeverity::Error);
  };
  n.displayFailed = [](const std::string& unit, const AdErrorInfo& e) {
    engine::Log::Info("奖励视频播放失败 " + unit + " : " + e.message);
    RewardedVideoAD::Instance()->GiveAnswer(false);
    AdReport::Event(AdType::RewardedVideo, AdAction::FailedShow);
    // The failed ad is used up: without a new load the next offer would find nothing ready.
    RewardedVideoAD::Instance()->RefreshRewardedVideo();
  };
  // A display settles nothing here, unlike for an interstitial: the caller goes on waiting for the
  // reward or the close.
  n.displayed = [](const std::string&, const AdInfo&) {};
  n.clicked = [](const std::string& unit, const AdInfo&) { engine::Log::Info("奖励视频获点击 ：" + unit); };
  n.hidden = [](const std::string& unit, const AdInfo&) {
    engine::Log::Info("关闭 激励视频 ：" + unit);
    RewardedVideoAD::Instance()->GiveAnswer(false);
    RewardedVideoAD::Instance()->RefreshRewardedVideo();
  };
  // The first notice decides. Reward then close gives true, and the false from hidden finds
  // _callback empty; a close alone gives false. A reward notice arriving after the close would
  // find no callback to answer.
  n.rewardReceived = [](const std::string& unit, const AdInfo&) {
    engine::Log::Info("奖励视频获得奖励 ：" + unit);
    RewardedVideoAD::Instance()->GiveAnswer(true);
    RewardedVideoAD::Instance()->RefreshRewardedVideo();
    AdReport::Event(AdType::RewardedVideo, AdAction::RewardReceived);
  };
  n.revenuePaid = [](const std::string&, const AdInfo& info) {
    engine::Log::Info("Rewarded ad revenue paid");
    AdReport::ForwardRevenue(info);
  };
  RefreshRewardedVideo();
}

void RewardedVideoAD::RefreshRewardedVideo() {
  AdNetwork::Current().LoadRewardedAd(Units().RewardedAdUnitId);
  AdReport::Event(AdType::RewardedVideo, AdAction::Request);
}

void RewardedVideoAD::Show(std::function<void(bool)> callBack) {
  AdNetwork& net = AdNetwork::Current();
  const std::string& unit = Units().RewardedAdUnitId;
  if (net.IsRewardedAdReady(unit)) {
    net.ShowRewardedAd(unit);
    _callback = std::move(callBack);
    AdReport::Event(AdType::RewardedVideo, AdAction::Show);
    return;
  }
  engine::Log::Info("激励视频还未准备就绪");
  _callback = nullptr;
  // Nothing to show counts as no reward. The load requested afterwards can only serve a later
  // Show.
  if (callBack) callBack(false);
  RefreshRewardedVideo();
}
