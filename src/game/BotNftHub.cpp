/*
 * Takes the bot through the community notice, the sign-in calendar and the hub's sign-in button,
 * in that order of precedence, with at most one tap per update. Update looks up what is on screen
 * each frame, and TapWhenRead holds a tap back until the same button has been seen for
 * readSeconds. Busy returns the shared flag that Update sets while it has one of these to deal
 * with.
 */
#include "src/game/BotNftHub.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UISystem.h"
#include "src/nft/api/NFTServer.h"

ENGINE_REGISTER_COMPONENT(BotNftHub, engine::Component) { fields.Add("readSeconds", &BotNftHub::readSeconds); }

namespace {
bool OnScreen(const char* path) { return engine::UISystem::FindByPath(path) != nullptr; }
}  // namespace

bool BotNftHub::Busy() { return s_busy; }

bool BotNftHub::TapWhenRead(const char* path) {
  engine::GameObject* button = engine::UISystem::FindByPath(path);
  if (!button) return false;
  const double now = engine::Time::timeAsDouble;
  // One timer serves every path, so a different button starts the wait anew.
  if (m_seen.get() != button) {
    m_seen = button;
    m_seenSince = now;
  }
  if (m_seenSince < 0 || now - m_seenSince < readSeconds) return false;
  m_seenSince = -1;  // one tap per sighting: the next screen is a new object
  return engine::UISystem::Tap(path);
}

void BotNftHub::Update() {
  if (NFT::NFTServer::off()) return;  // --no-nft: no hub, no calendar, no notice
  const bool calendar = OnScreen(kCalendarClosePath);
  const bool notice = OnScreen(kNoticeClosePath);
  s_busy = calendar || notice;
  const double now = engine::Time::timeAsDouble;
  if (!calendar) {
    // Reset while the calendar is away, so that its next opening gets a fresh wait and claim.
    m_calendarSince = -1;
    m_claimTried = false;
  } else if (m_calendarSince < 0) {
    m_calendarSince = now;
  }
  if (notice) {
    if (TapWhenRead(kNoticeClosePath)) engine::Log::Info("bot: community notice closed");
    return;
  }
  if (calendar) {
    // The days show once the service answered; a calendar that stays empty is closed too.
    const bool days = OnScreen(kDayPath) || OnScreen(kSignedDayPath);
    if (!days && now - m_calendarSince < kCalendarWait) return;
    if (!m_claimTried && OnScreen(kDayPath)) {
      if (!OnScreen(kClaimablePath)) {
        m_claimTried = true;  // signed today already
      } else if (TapWhenRead(kDayPath)) {
        m_claimTried = true;
        engine::Log::Info("bot: sign-in day claimed");
      }
      // Going on to the close button while the claim still waits would restart the shared timer
      // each frame, and neither would be tapped.
      return;
    }
    if (TapWhenRead(kCalendarClosePath)) engine::Log::Info("bot: sign-in calendar closed");
    return;
  }
  if (m_visited || !OnScreen(kSignInPath)) return;
  // The flag was recomputed as false above, so it is raised again while the button is being read.
  s_busy = true;
  if (TapWhenRead(kSignInPath)) {
    m_visited = s_visited = true;
    engine::Log::Info("bot: NFT hub sign-in opened");
  }
}
