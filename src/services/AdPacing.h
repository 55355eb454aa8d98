#pragma once
#include <functional>

#include "engine/timer/Timer.h"
#include "src/core/MonoSingleton.h"

// Decides at each level result whether an interstitial is due and waits for it at most
// m_waitTime seconds of game time; the caller hears exactly one answer.
class InsertADPlayMgr : public MonoSingleton<InsertADPlayMgr> {
  ENGINE_COMPONENT(InsertADPlayMgr)
 public:
  int m_interADGap = 2;
  int m_waitTime = 15;

  void Open(std::function<void(bool)> complete, std::function<void()> noInter);
  void SetInterADGap(int interADGap) { m_interADGap = interADGap; }
  void ClearTimer();
  int curInterAdGap() const { return m_curInterAdGap; }

 private:
  void TimeOut(const std::function<void(bool)>& complete);
  void Answer(bool state, const std::function<void(bool)>& complete);
  int m_curInterAdGap = 0;
  engine::TimerHandle m_Timer;
  bool m_ADShow = false;
};

// Plays a rewarded video for a screen and reports once whether the reward is earned.
class VideoADPlayMgr : public MonoSingleton<VideoADPlayMgr> {
  ENGINE_COMPONENT(VideoADPlayMgr)
 public:
  int m_waitTime = 15;
  // Development builds may grant rewards without a video (--grant-rewards).
  static inline bool GrantRewardsWithoutVideo = false;

  void Open(std::function<void(bool)> complete);
  void ClearTimer();

 private:
  engine::TimerHandle m_Timer;
  bool m_ADShow = false;
};
