#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Screen.h"

namespace engine {

// An answer that is costly to get, reused for a span of real time. The clock is real time, not
// game time, so a run faster than real time asks no more often than a player's game does.
class PacedAnswer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit PacedAnswer(Clock::duration period) : m_period(period) {}
  // The last answer while it is younger than the period, else a fresh one from `ask`.
  template <class Ask>
  bool Get(Clock::time_point now, Ask&& ask) {
    if (!m_known || now - m_at >= m_period) {
      m_value = ask();
      m_at = now;
      m_known = true;
    }
    return m_value;
  }
  void Forget() { m_known = false; }

 private:
  Clock::duration m_period;
  Clock::time_point m_at{};
  bool m_known = false;
  bool m_value = false;
};

// Services of the machine the game runs on: clipboard, the system browser, vibration,
// network reachability, locale, advertising id, orientation and frame rate.
class Device {
 public:
  // The clipboard. Without a backend (headless runs) it lives in this process; the SDL
  // platform installs the system clipboard. Empty functions restore the in-process one.
  using ClipboardGet = std::function<std::string()>;
  using ClipboardSet = std::function<void(const std::string&)>;
  static void SetClipboardBackend(ClipboardGet get, ClipboardSet set);
  static std::string GetClipboard();
  static void SetClipboard(std::string_view text);

  // Opens an http, https or mailto address in the system browser (xdg-open, started with an
  // argument vector, never through a shell). Any other address is refused with a log line.
  static bool OpenURL(std::string_view url);
  static bool IsOpenableURL(std::string_view url);
  // Replaces the launcher (tests record the addresses instead); an empty function restores it.
  using UrlOpener = std::function<bool(const std::string&)>;
  static void SetUrlOpener(UrlOpener opener);

  // The desktop has no vibrator: requests are recorded.
  static void Vibrate(long milliseconds);
  static const std::vector<long>& vibrations();
  static void ClearVibrations();

  // A real check: a non-loopback interface is up and a default route goes through one.
  // False while offline. The routes are read again once the last reading is
  // kReachabilityReuse of real time old: the game polls five times a second of game time,
  // which a headless run makes hundreds of times a real second.
  static bool IsNetworkReachable();
  static constexpr std::chrono::milliseconds kReachabilityReuse{100};
  // Simulated loss of the network (--offline, and a runtime toggle): reachability reads false
  // and every HTTP request fails at once.
  static void SetOffline(bool offline);
  static bool offline();
  // The parts of the check, over the text of /proc/net/route and /proc/net/ipv6_route and the
  // names of the interfaces that are up.
  static bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                              const std::vector<std::string>& interfacesUp);

  // Two upper-case letters from LC_ALL, LC_MESSAGES or LANG (the first one set), e.g.
  // "en_US.UTF-8" -> "US"; "US" when none names a country.
  static std::string LocaleCountry();
  static std::string CountryFromLocale(std::string_view locale, std::string_view fallback = "US");

  // "none": advertising ids exist only on phones.
  static std::string AdvertisingId();

  static void SetOrientation(ScreenOrientation orientation);
  static void SetTargetFrameRate(int framesPerSecond);
};

}  // namespace engine
