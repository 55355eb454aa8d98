#include "engine/platform/Device.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace engine {

namespace {

struct DeviceState {
  Device::ClipboardGet clipboardGet;
  Device::ClipboardSet clipboardSet;
  std::string clipboard;
  Device::UrlOpener opener;
  std::vector<long> vibrations;
  bool offline = false;
};

DeviceState& D() {
  static DeviceState s;
  return s;
}

constexpr unsigned kRouteUp = 0x0001;
constexpr unsigned kRouteReject = 0x0200;

bool IsUp(const std::vector<std::string>& up, const std::string& iface) {
  return std::find(up.begin(), up.end(), iface) != up.end();
}

bool ParseHex(const std::string& s, unsigned& out) {
  if (s.empty() || s.size() > 8) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end != '\0') return false;
  out = static_cast<unsigned>(v);
  return true;
}

// Launches xdg-open in a grandchild so that no child is left to reap.
bool LaunchBrowser(const std::string& url) {
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t child = ::fork();
  if (child < 0) {
    if (devnull >= 0) ::close(devnull);
    Log::Error("cannot start the browser: fork failed");
    return false;
  }
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
      }
      ::setsid();
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
      ::execvp("xdg-open", argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  if (devnull >= 0) ::close(devnull);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Error("cannot start the browser");
    return false;
  }
  return true;
}

std::string ReadAll(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

void Device::SetClipboardBackend(ClipboardGet get, ClipboardSet set) {
  D().clipboardGet = std::move(get);
  D().clipboardSet = std::move(set);
}

std::string Device::GetClipboard() { return D().clipboardGet ? D().clipboardGet() : D().clipboard; }

void Device::SetClipboard(std::string_view text) {
  if (D().clipboardSet)
    D().clipboardSet(std::string(text));
  else
    D().clipboard = std::string(text);
}

bool Device::IsOpenableURL(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, std::min<size_t>(url.size(), 8)))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t prefix = 0;
  for (std::string_view s : {"http://", "https://", "mailto:"})
    if (lower.starts_with(s)) prefix = s.size();
  if (prefix == 0 || url.size() <= prefix) return false;
  // Control characters and spaces never belong in an address.
  return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

bool Device::OpenURL(std::string_view url) {
  if (!IsOpenableURL(url)) {
    Log::Error("not opened: only http, https and mailto addresses are opened (\"" + std::string(url.substr(0, 200)) +
               "\")");
    return false;
  }
  std::string u(url);
  if (D().opener) return D().opener(u);
  return LaunchBrowser(u);
}

void Device::SetUrlOpener(UrlOpener opener) { D().opener = std::move(opener); }

void Device::Vibrate(long milliseconds) { D().vibrations.push_back(milliseconds); }
const std::vector<long>& Device::vibrations() { return D().vibrations; }
void Device::ClearVibrations() { D().vibrations.clear(); }

bool Device::HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                             const std::vector<std::string>& interfacesUp) {
  std::istringstream v4{std::string(ipv4Routes)};
  std::string line;
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream f(line);
    std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
    if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    unsigned fl = 0;
    if (dest != "00000000" || mask != "00000000" || !ParseHex(flags, fl)) continue;
    if ((fl & kRouteUp) && !(fl & kRouteReject) && IsUp(interfacesUp, iface)) return true;
  }
  std::istringstream v6{std::string(ipv6Routes)};
  while (std::getline(v6, line)) {
    std::istringstream f(line);
    std::string dest, destLen, src, srcLen, next, metric, refcnt, use, flags, iface;
    if (!(f >> dest >> destLen >> src >> srcLen >> next >> metric >> refcnt >> use >> flags >> iface)) continue;
    unsigned fl = 0;
    if (dest != std::string(32, '0') || destLen != "00" || !ParseHex(flags, fl)) continue;
    if ((fl & kRouteUp) && !(fl & kRouteReject) && IsUp(interfacesUp, iface)) return true;
  }
  return false;
}

bool Device::IsNetworkReachable() {
  if (D().offline) return false;
  std::vector<std::string> up;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      unsigned fl = a->ifa_flags;
      if (!a->ifa_name || (fl & IFF_LOOPBACK) || !(fl & IFF_UP) || !(fl & IFF_RUNNING)) continue;
      if (!IsUp(up, a->ifa_name)) up.emplace_back(a->ifa_name);
    }
    ::freeifaddrs(list);
  }
  if (up.empty()) return false;
  return HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"), up);
}

void Device::SetOffline(bool offline) {
  D().offline = offline;
  HttpClient::SetOffline(offline);
}

bool Device::offline() { return D().offline; }

std::string Device::CountryFromLocale(std::string_view locale, std::string_view fallback) {
  // language[_TERRITORY][.codeset][@modifier]
  size_t cut = locale.find_first_of(".@");
  std::string_view name = locale.substr(0, cut);
  size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::string(fallback);
  std::string_view territory = name.substr(underscore + 1);
  if (territory.size() != 2 || !std::all_of(territory.begin(), territory.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      }))
    return std::string(fallback);
  std::string out(territory);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Device::LocaleCountry() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return CountryFromLocale(v);
  return "US";
}

std::string Device::AdvertisingId() { return "none"; }

void Device::SetOrientation(ScreenOrientation orientation) { Screen::orientation = orientation; }
void Device::SetTargetFrameRate(int framesPerSecond) { Application::targetFrameRate = framesPerSecond; }

}  // namespace engine
