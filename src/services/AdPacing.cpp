/*
 * Puts a loading screen and a time limit around showing an interstitial or rewarded ad. Open
 * starts a timer and asks for the ad; whichever answers first sets m_ADShow, stops the timer,
 * hides the loading screen and runs complete. The later one finds m_ADShow set and does nothing.
 */
#include "src/services/AdPacing.h"

#include "engine/core/Log.h"
#include "src/core/UIRoot.h"
#include "src/game/GameMain.h"
#include "src/services/Ads.h"

ENGINE_REGISTER_COMPONENT(InsertADPlayMgr, engine::Component) {
  fields.Add("m_interADGap", &InsertADPlayMgr::m_interADGap);
  fields.Add("m_waitTime", &InsertADPlayMgr::m_waitTime);
}
ENGINE_REGISTER_COMPONENT(VideoADPlayMgr, engine::Component) { fields.Add("m_waitTime", &VideoADPlayMgr::m_waitTime); }

void InsertADPlayMgr::ClearTimer() {
  m_Timer.Cancel();
  m_Timer = {};
}

void InsertADPlayMgr::Open(std::function<void(bool)> complete, std::function<void()> noInter) {
  ClearTimer();
  m_ADShow = false;
  if (GameMain::Instance()->Ad) {
    // Counts the calls made with ads on: with m_interADGap at 3, the first two run noInter, and
    // the third shows an ad and starts again from 0.
    m_curInterAdGap += 1;
    if (m_curInterAdGap >= m_interADGap) {
      m_curInterAdGap = 0;
      engine::Log::Info("显示插页广告 插页的配置间隔 " + std::to_string(m_interADGap));
      UIRoot::Instance()->ShowLoadingUI();
      engine::Ref<InsertADPlayMgr> self(this);
      // Started before Show, so that an answer given inside Show finds a timer to cancel.
      m_Timer = engine::Timers::After(static_cast<float>(m_waitTime), [self, complete] {
        if (self) self->TimeOut(complete);
      });
      InterstitialAD::Instance()->Show([self, complete](bool state) {
        if (self) self->Answer(state, complete);
      });
      return;
    }
    engine::Log::Info("没有插页，直接显示结算.........");
  }
  if (noInter) noInter();
}

void InsertADPlayMgr::TimeOut(const std::function<void(bool)>& complete) {
  if (m_ADShow) return;
  m_ADShow = true;
  ClearTimer();
  InterstitialAD::Instance()->ClearState();
  UIRoot::Instance()->HideLoadingUI();
  if (complete) complete(false);
}

void InsertADPlayMgr::Answer(bool state, const std::function<void(bool)>& complete) {
  if (m_ADShow) return;
  m_ADShow = true;
  ClearTimer();
  UIRoot::Instance()->HideLoadingUI();
  if (complete) complete(state);
}

void VideoADPlayMgr::ClearTimer() {
  m_Timer.Cancel();
  m_Timer = {};
}

void VideoADPlayMgr::Open(std::function<void(bool)> complete) {
  ClearTimer();
  m_ADShow = false;
  if (GameMain::Instance()->Ad && !GrantRewardsWithoutVideo) {
    UIRoot::Instance()->ShowLoadingUI();
    engine::Ref<VideoADPlayMgr> self(this);
    auto finish = [self, complete](bool state, bool timedOut) {
      // Both the timer and the ad end up here; if the manager is gone or an answer was already
      // given, there is nothing left to report.
      if (!self || self->m_ADShow) return;
      self->m_ADShow = true;
      self->ClearTimer();
      if (timedOut) RewardedVideoAD::Instance()->ClearState();
      UIRoot::Instance()->HideLoadingUI();
      if (complete) complete(state);
    };
    m_Timer = engine::Timers::After(static_cast<float>(m_waitTime), [finish] { finish(false, true); });
    RewardedVideoAD::Instance()->Show([finish](bool state) { finish(state, false); });
    return;
  }
  // With ads off or GrantRewardsWithoutVideo set, the caller gets true at once, without a video.
  if (complete) complete(true);
}
