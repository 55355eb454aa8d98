#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace {

using engine::Device;
using engine::PacedAnswer;

// Sets environment variables for one test and puts the old values back.
class EnvScope {
 public:
  // A null value removes the variable, while "" leaves it set but empty. The locale cases need
  // both.
  void Set(const char* name, const char* value) {
    Remember(name);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvScope() {
    // Undone last to first, so a name that was set twice ends with its oldest value. From X=a,
    // Set(X, b) and Set(X, c) save a and then b; going backwards writes b and then a.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  void Remember(const char* name) {
    const char* old = std::getenv(name);
    // The text is copied because the pointer from getenv may no longer hold after the setenv that
    // follows. nullopt marks a variable that did not exist, so that the destructor removes it
    // rather than leaving it empty.
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(DeviceTest, CountryComesFromTheTerritoryOfTheLocaleName) {
  struct Case {
    const char* locale;
    const char* country;
  } cases[] = {
      {"en_US.UTF-8", "US"},
      {"de_DE@euro", "DE"},
      {"pt_BR", "BR"},
      {"zh_CN.GB18030", "CN"},
      {"fr_ca.utf8", "CA"},
      {"C", "??"},
      {"C.UTF-8", "??"},
      {"POSIX", "??"},
      {"", "??"},
      {"es_419", "??"},
      {"en_USA", "??"},
      {"sr_RS@latin", "RS"},
      {"_", "??"},
      {"ja_J1", "??"},
      {"en.US_x", "??"},
  };
  for (const Case& c : cases) EXPECT_EQ(Device::CountryFromLocale(c.locale, "??"), c.country) << c.locale;
}

// An empty variable is passed over like a missing one, but "C" is not: it is taken as the answer,
// holds no country and leads to "US", even though LANG would give GB.
TEST(DeviceTest, LocaleVariablesAreReadInPrecedenceOrder) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* country;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "DE"},
      {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", "FR"},
      {"", "", "en_GB.UTF-8", "GB"},
      {nullptr, nullptr, nullptr, "US"},
      {"C", nullptr, "en_GB.UTF-8", "US"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the old values return before the next one. All three variables
    // are set each time, otherwise the locale of the machine running the test would leak in.
    EnvScope env;
    env.Set("LC_ALL", c.all);
    env.Set("LC_MESSAGES", c.messages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(Device::LocaleCountry(), c.country) << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(DeviceTest, OnlyWebAndMailAddressesAreOpened) {
  std::vector<std::string> opened;
  // The recorder stands in for the real opener, so nothing is launched and the test sees whether
  // an address got as far as being opened.
  Device::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://t.me/chaserun", true},
      {"http://example.org/a?b=c", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"mailto:help@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"-oProxyCommand=x", false},
      {"https://", false},
      {"mailto:", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"", false},
      {"example.org", false},
  };
  for (const Case& c : cases) {
    // A fresh capture for each address makes the line count belong to that one call: one line for
    // a refusal, none for an address that opens.
    engine::LogCapture log;
    opened.clear();
    EXPECT_EQ(Device::OpenURL(c.url), c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    EXPECT_EQ(log.lines().size(), c.opens ? 0u : 1u) << c.url;
  }
  // The recorder holds a reference to the local vector, so it has to be replaced before the vector
  // goes away.
  Device::SetUrlOpener({});
}

TEST(DeviceTest, ClipboardLivesInProcessUntilABackendIsInstalled) {
  Device::SetClipboard("0xWallet");
  EXPECT_EQ(Device::GetClipboard(), "0xWallet");
  std::string system = "from the system";
  // Both callbacks refer to the local string, which is why they are taken out again below, before
  // the test returns.
  Device::SetClipboardBackend([&] { return system; }, [&](const std::string& t) { system = t; });
  EXPECT_EQ(Device::GetClipboard(), "from the system");
  Device::SetClipboard("words words");
  EXPECT_EQ(system, "words words");
  Device::SetClipboardBackend({}, {});
  // The write made while the backend was installed went only to the backend, so the in-process
  // text is still the one from before.
  EXPECT_EQ(Device::GetClipboard(), "0xWallet");
}

// One switch has to reach both Device and HttpClient. It is turned off again here because later
// tests in the same process would see it.
TEST(DeviceTest, OfflineSwitchHidesTheNetworkAndStopsHttp) {
  Device::SetOffline(true);
  EXPECT_TRUE(Device::offline());
  EXPECT_FALSE(Device::IsNetworkReachable());
  EXPECT_TRUE(engine::HttpClient::offline());
  Device::SetOffline(false);
  EXPECT_FALSE(engine::HttpClient::offline());
  // The real check depends on the machine; it only has to answer.
  (void)Device::IsNetworkReachable();
}

// Reachability is read again only once the last reading is a period of real time old.
TEST(DeviceTest, PacedAnswerIsReusedForItsPeriodOfRealTime) {
  using namespace std::chrono_literals;
  PacedAnswer paced(100ms);
  const PacedAnswer::Clock::time_point t0{};
  bool network = true;
  int asked = 0;
  auto ask = [&] {
    ++asked;
    return network;
  };
  EXPECT_TRUE(paced.Get(t0 + 1s, ask)) << "the first call asks";
  network = false;
  // The first answer dates from 1000 ms. At 1099 ms it is 99 ms old and reused, although the
  // network has changed; at 1100 ms it is exactly one period old, and that already counts as
  // expired.
  EXPECT_TRUE(paced.Get(t0 + 1s + 99ms, ask)) << "younger than the period: the last answer";
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(paced.Get(t0 + 1s + 100ms, ask)) << "a period old: asked again";
  network = true;
  // The answer from 1100 ms would be good until 1200 ms. Forgetting it makes the call at 1101 ms
  // ask for the third time.
  paced.Forget();
  EXPECT_TRUE(paced.Get(t0 + 1s + 101ms, ask)) << "forgotten: asked at once";
  EXPECT_EQ(asked, 3);
}

TEST(DeviceTest, DefaultRouteMustGoThroughAnInterfaceThatIsUp) {
  // The layout is that of the Linux routing tables, with numbers in hexadecimal. A default route
  // has zero for both destination and mask; v4LocalOnly has neither. v4Rejected is a default route
  // too, but its flags 0201 contain the reject bit 0200, so it leads nowhere.
  const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const std::string v4Default = header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v4LocalOnly = header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const std::string v4Rejected = header + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
      "00000400 00000002 00000000 00000003     eth0\n";
  const std::string v6LoopbackReject =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "ffffffff 00000001 00000000 00200200       lo\n";
  struct Case {
    const char* name;
    std::string v4, v6;
    // Names of the interfaces taken to be up. A route counts only if its own interface is among
    // them.
    std::vector<std::string> up;
    bool reachable;
  } cases[] = {
      {"ipv4 default route on an interface that is up", v4Default, "", {"eth0"}, true},
      {"default route on an interface that is down", v4Default, "", {"wlan0"}, false},
      {"only a local subnet", v4LocalOnly, "", {"eth0"}, false},
      {"rejecting default route", v4Rejected, "", {"eth0"}, false},
      {"ipv6 default route only", header, v6Default, {"eth0"}, true},
      {"the loopback's unreachable ipv6 route", header, v6LoopbackReject, {"eth0"}, false},
      {"nothing at all", "", "", {}, false},
      {"garbage", "x\ny z\n\t\n", "1 2 3\n", {"eth0"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Device::HasDefaultRoute(c.v4, c.v6, c.up), c.reachable) << c.name;
}

TEST(DeviceTest, VibrationsAreRecordedAndSettingsForwarded) {
  Device::ClearVibrations();
  Device::Vibrate(250);
  Device::Vibrate(100);
  EXPECT_EQ(Device::vibrations(), (std::vector<long>{250, 100}));
  Device::ClearVibrations();

  EXPECT_EQ(Device::AdvertisingId(), "none");

  // These are globals shared with other tests. The EXPECT checks do not leave the test when they
  // fail, so the old values are put back either way.
  auto oldOrientation = engine::Screen::orientation;
  int oldRate = engine::Application::targetFrameRate;
  Device::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  Device::SetTargetFrameRate(60);
  EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
  engine::Screen::orientation = oldOrientation;
  engine::Application::targetFrameRate = oldRate;
}

}  // namespace
