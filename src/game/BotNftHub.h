#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

// The bot's visit to the NFT hub, once per game: it opens the sign-in calendar from the hub,
// claims the day when it can, closes the calendar and then the community notice that follows.
// A calendar that opened by itself after the login is handled the same way. Taps only what is
// on screen, after reading it, one tap at a time; the run waits while it is busy.
class BotNftHub : public engine::Component {
  ENGINE_COMPONENT(BotNftHub)
 public:
  static constexpr const char* kSignInPath = "MainUI/NFT_Main/SignInBtn";
  static constexpr const char* kDayPath = "NFT_SignIn/Days/curBtn";
  static constexpr const char* kSignedDayPath = "NFT_SignIn/Days/null";
  static constexpr const char* kClaimablePath = "NFT_SignIn/Days/curBtn/State/2";
  static constexpr const char* kCalendarClosePath = "NFT_SignIn/CloseBtn";
  static constexpr const char* kNoticeClosePath = "NFT_BuyTips/Panel/CloseBtn";
  float readSeconds = 0.5f;
  // Game seconds a calendar may stay without days before it is closed anyway.
  static constexpr double kCalendarWait = 3.0;

  void Update() override;
  // True while the visit is under way or one of its screens is up: the run does not start.
  static bool Busy();
  // True once the hub was visited and its screens were left.
  static bool Visited() { return s_visited && !s_busy; }

 private:
  // Taps `path` once it has been on screen for readSeconds; true when it tapped.
  bool TapWhenRead(const char* path);

  bool m_visited = false;     // the hub's sign-in button was tapped
  bool m_claimTried = false;  // the current day was tapped (or was not claimable)
  double m_seenSince = -1;
  double m_calendarSince = -1;
  engine::Ref<engine::GameObject> m_seen;
  static inline bool s_busy = false;
  static inline bool s_visited = false;
};
