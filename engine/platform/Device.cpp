/*
 * Connects the game to the desktop or web page through static calls that share one DeviceState.
 * The network check looks in the kernel's route tables for a default route, asks InterfaceFlags
 * about its interface and reuses the answer for a short time. Clipboard and browser calls prefer
 * an installed function and otherwise use the built-in path. The shared state has no lock, so
 * callers keep to one thread.
 */
#include "engine/platform/Device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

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
  PacedAnswer reachable{Device::kReachabilityReuse};
};

// Built on the first call, so it is ready even for code that runs during static initialization.
DeviceState& D() {
  static DeviceState s;
  return s;
}

constexpr unsigned kRouteUp = 0x0001;
constexpr unsigned kRouteReject = 0x0200;

// The route tables are parsed in place: the check runs several times a second on the main
// thread and must not touch the heap.
size_t SplitFields(std::string_view line, std::string_view* out, size_t max) {
  // A run of blanks counts as one separator, and text after the first max fields is ignored. The
  // stored views point into line and are valid only as long as its buffer is.
  size_t n = 0, i = 0;
  while (n < max) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out[n++] = line.substr(start, i - start);
  }
  return n;
}

bool ParseHex(std::string_view s, unsigned& out) {
  // Eight hex digits fill 32 bits, so longer text is refused before v can overflow. On failure out
  // keeps its old value. For "1f", v goes from 1 to 1 * 16 + 15 = 31.
  if (s.empty() || s.size() > 8) return false;
  unsigned v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  out = v;
  return true;
}

bool IsZeros(std::string_view s, size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
}

bool RouteUsable(std::string_view flags) {
  unsigned fl = 0;
  // "0003" passes because the up bit is set. "0201" has that bit too but fails on the reject bit,
  // and flags that don't parse count as unusable.
  return ParseHex(flags, fl) && (fl & kRouteUp) && !(fl & kRouteReject);
}

// A line of /proc/net/route that is a usable default route; `iface` names its interface.
bool DefaultRouteV4(std::string_view line, std::string_view& iface) {
  std::string_view f[8];  // Iface Destination Gateway Flags RefCnt Use Metric Mask
  if (SplitFields(line, f, 8) < 8) return false;
  // The mask must be zero as well as the destination, since a zero destination with a longer mask
  // covers just part of the address space.
  if (f[1] != "00000000" || f[7] != "00000000" || !RouteUsable(f[3])) return false;
  iface = f[0];
  return true;
}

// The same for /proc/net/ipv6_route.
bool DefaultRouteV6(std::string_view line, std::string_view& iface) {
  std::string_view f[10];  // dest destLen src srcLen next metric refcnt use flags iface
  if (SplitFields(line, f, 10) < 10) return false;
  // The default route is the all-zero address with prefix length 00. Flags and interface are the
  // last two columns here, not the fourth and first.
  if (!IsZeros(f[0], 32) || f[1] != "00" || !RouteUsable(f[8])) return false;
  iface = f[9];
  return true;
}

// Calls `onLine` for each line of `text` until it returns true; true when one did.
template <class F>
bool ForEachLine(std::string_view text, F&& onLine) {
  while (!text.empty()) {
    size_t nl = text.find('\n');
    // Without a newline nl is npos and substr takes the rest, so an unterminated last line is
    // still passed on.
    std::string_view line = text.substr(0, nl);
    if (onLine(line)) return true;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return false;
}

// The same over a file, read through a fixed buffer. Lines longer than the buffer are skipped
// (route lines are under 200 bytes).
template <class F>
bool ForEachFileLine(const char* path, F&& onLine) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // A table that can't be opened counts as one without lines, as when the kernel has no IPv6.
  if (fd < 0) return false;
  char buf[4096];
  size_t used = 0;
  bool skipping = false, found = false;
  while (!found) {
    // New bytes go behind the unfinished line kept from the last read, so a line split between two
    // reads is joined. There is room each time, because a full buffer is emptied or shifted below;
    // a read of size zero would look like the end of the file.
    ssize_t got = ::read(fd, buf + used, sizeof buf - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // At the end, what remains is a last line without a newline, unless it is the tail of an
      // over-long one.
      if (used > 0 && !skipping) found = onLine(std::string_view(buf, used));
      break;
    }
    used += static_cast<size_t>(got);
    size_t begin = 0;
    for (size_t i = 0; i < used && !found; ++i) {
      if (buf[i] != '\n') continue;
      if (!skipping) found = onLine(std::string_view(buf + begin, i - begin));
      // This newline ends any over-long line, so the next line is read normally.
      skipping = false;
      begin = i + 1;
    }
    if (begin == 0 && used == sizeof buf) {
      skipping = true;  // one over-long line: drop what we have of it
      used = 0;
    } else {
      // Moves the unfinished line to the front; the ranges may overlap, hence memmove. With 4096
      // bytes used and the last newline at 3999, begin is 4000 and 96 bytes stay.
      std::memmove(buf, buf + begin, used - begin);
      used -= begin;
    }
  }
  ::close(fd);
  return found;
}

// `eachV4` / `eachV6` walk the lines of /proc/net/route and /proc/net/ipv6_route.
template <class V4, class V6, class IsUp>
bool ScanRoutes(V4&& eachV4, V6&& eachV6, IsUp&& isUp) {
  bool header = true;
  std::string_view iface;
  // The IPv4 table starts with a line of column names, which the exchange skips once; the IPv6
  // table has none. A default route over an unusable interface doesn't end the search, and iface
  // is used inside the callback because it points into a buffer that is refilled.
  if (eachV4([&](std::string_view line) {
        if (std::exchange(header, false)) return false;
        return DefaultRouteV4(line, iface) && isUp(iface);
      }))
    return true;
  return eachV6([&](std::string_view line) { return DefaultRouteV6(line, iface) && isUp(iface); });
}

// Whether a network interface is up, running and not the loopback, asked with one ioctl on
// a datagram socket opened on first use.
class InterfaceFlags {
 public:
  ~InterfaceFlags() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Usable(std::string_view name) {
    // ifr_name has IFNAMSIZ bytes including the closing zero, so a name of that length would not
    // fit.
    if (name.empty() || name.size() >= IFNAMSIZ) return false;
    // m_failed keeps a failed open from being repeated for each route.
    if (m_fd < 0 && !m_failed) {
      m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      // The socket is just a handle for the ioctl, so an IPv6 one serves where IPv4 is missing.
      if (m_fd < 0) m_fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      m_failed = m_fd < 0;
    }
    unsigned fl = 0;
    if (m_fd >= 0) {
      // Zeroed first, which gives the name copied below its terminator.
      ifreq req{};
      std::memcpy(req.ifr_name, name.data(), name.size());
      if (::ioctl(m_fd, SIOCGIFFLAGS, &req) != 0) return false;
      // ifr_flags is a signed short; the cast keeps its top bit from spreading into the higher
      // bits of fl.
      fl = static_cast<unsigned short>(req.ifr_flags);
    } else if (!FromList(name, fl)) {
      return false;
    }
    // An interface can be up without a carrier, so IFF_RUNNING is required too.
    return !(fl & IFF_LOOPBACK) && (fl & IFF_UP) && (fl & IFF_RUNNING);
  }

 private:
  // Without sockets (a sandbox) the interface list answers instead.
  static bool FromList(std::string_view name, unsigned& flags) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    // An interface may be listed once per address, and its flags can be taken from the first
    // entry.
    for (ifaddrs* a = list; a && !found; a = a->ifa_next)
      if (a->ifa_name && name == a->ifa_name) {
        flags = a->ifa_flags;
        found = true;
      }
    ::freeifaddrs(list);
    return found;
  }
  int m_fd = -1;
  bool m_failed = false;
};

#ifdef __EMSCRIPTEN__
// In a page the address opens in a new tab, which learns nothing of this one (and so gives
// no handle back to tell whether a blocker stopped it).
EM_JS(int, chaserun_web_open_url, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  return 1;
});
EM_JS(int, chaserun_web_online, (), { return navigator.onLine ? 1 : 0; });

bool LaunchBrowser(const std::string& url) { return chaserun_web_open_url(url.c_str()) != 0; }
#else
// Launches xdg-open in a grandchild so that no child is left to reap.
bool LaunchBrowser(const std::string& url) {
  // Opened before the fork, so the child side is left with plain system calls. The dup2 copies
  // lose the close-on-exec flag and survive into the browser, while this descriptor closes by
  // itself.
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t child = ::fork();
  if (child < 0) {
    if (devnull >= 0) ::close(devnull);
    Log::Error("cannot start the browser: fork failed");
    return false;
  }
  if (child == 0) {
    // The child exits right after this fork, so the wait below is short and the system adopts and
    // reaps the grandchild.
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
  // Status 0 means that the grandchild was started, not that xdg-open was found or opened the
  // address.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Error("cannot start the browser");
    return false;
  }
  return true;
}
#endif

}  // namespace

void Device::SetClipboardBackend(ClipboardGet get, ClipboardSet set) {
  // The two functions are tested separately, so install both or neither; with just one, reads and
  // writes would use different clipboards.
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
  // The check comes first, so a replaced opener receives accepted addresses only.
  if (D().opener) return D().opener(u);
  return LaunchBrowser(u);
}

void Device::SetUrlOpener(UrlOpener opener) { D().opener = std::move(opener); }

void Device::Vibrate(long milliseconds) { D().vibrations.push_back(milliseconds); }
const std::vector<long>& Device::vibrations() { return D().vibrations; }
void Device::ClearVibrations() { D().vibrations.clear(); }

bool Device::HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                             const std::vector<std::string>& interfacesUp) {
  // Runs the same scan as the live check over given texts. The first line of ipv4Routes is skipped
  // as the heading, so it has to be there.
  return ScanRoutes([&](auto&& onLine) { return ForEachLine(ipv4Routes, onLine); },
                    [&](auto&& onLine) { return ForEachLine(ipv6Routes, onLine); },
                    [&](std::string_view iface) {
                      return std::find(interfacesUp.begin(), interfacesUp.end(), iface) != interfacesUp.end();
                    });
}

bool Device::IsNetworkReachable() {
  if (D().offline) return false;
#ifdef __EMSCRIPTEN__
  return chaserun_web_online() != 0;  // the page sees no routes; the browser knows
#endif
  // The lambda runs when the last answer is too old. Its InterfaceFlags lives for one scan, which
  // shares a single socket among the routes and closes it at the end.
  return D().reachable.Get(PacedAnswer::Clock::now(), [] {
    InterfaceFlags flags;
    return ScanRoutes([](auto&& onLine) { return ForEachFileLine("/proc/net/route", onLine); },
                      [](auto&& onLine) { return ForEachFileLine("/proc/net/ipv6_route", onLine); },
                      [&](std::string_view iface) { return flags.Usable(iface); });
  });
}

void Device::SetOffline(bool offline) {
  D().offline = offline;
  // Drops the stored answer, so the first check after coming back online reads the routes again.
  D().reachable.Forget();
  HttpClient::SetOffline(offline);
}

bool Device::offline() { return D().offline; }

std::string Device::CountryFromLocale(std::string_view locale, std::string_view fallback) {
  // language[_TERRITORY][.codeset][@modifier]
  size_t cut = locale.find_first_of(".@");
  // "en_US.UTF-8" is cut to "en_US", which leaves "US" as the territory. Without a dot or @, cut
  // is npos and the whole text is kept.
  std::string_view name = locale.substr(0, cut);
  size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::string(fallback);
  std::string_view territory = name.substr(underscore + 1);
  // Numeric regions such as the one in "es_419" aren't two letters and give the fallback.
  if (territory.size() != 2 || !std::all_of(territory.begin(), territory.end(),
                                            [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }))
    return std::string(fallback);
  std::string out(territory);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Device::LocaleCountry() {
  // An empty variable counts as unset. The first one with text decides, even when it names no
  // country: LC_ALL=C gives "US" without a look at LANG.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return CountryFromLocale(v);
  return "US";
}

std::string Device::AdvertisingId() { return "none"; }

void Device::SetOrientation(ScreenOrientation orientation) { Screen::orientation = orientation; }
void Device::SetTargetFrameRate(int framesPerSecond) { Application::targetFrameRate = framesPerSecond; }

}  // namespace engine
