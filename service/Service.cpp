/*
 * Answers the game's HTTP calls for accounts, hippos, shop, check-ins, exchange and withdrawals,
 * and serves pictures and the web client. HandleApi limits the rate, looks the word up in the
 * route table, checks the token and runs the handler; the JSON it returns goes into an envelope,
 * and a thrown Refusal or BadRequest becomes the error reply. Handlers keep their state in the
 * store and group related writes in one Transact. The constructor prepares keys, store and
 * pictures; Bind must come before Run, since it opens the port and writes the client settings that
 * contain it. Answer runs the same routes without a socket.
 */
#include "service/Service.h"

#include <httplib.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>
#include <unordered_map>

#include "service/Crypto.h"
#include "service/Pictures.h"
#include "service/Pki.h"
#include "service/Wallet.h"
#include "service/WebFiles.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace nftservice {

// A variable that is set but empty counts as unset, otherwise the folder would land at a path made
// from nothing. With neither variable the result is relative, so it depends on the directory the
// process was started in.
fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "chaserun-nft";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/chaserun-nft";
  return fs::path("chaserun-nft");
}

fs::path MailboxFile(const fs::path& dataDir) { return dataDir / "mailbox.jsonl"; }

namespace {

constexpr long long kServiceVersion = 1;

// The addresses a listener on `host` is dialled at beyond loopback: every interface address of
// the machine for a wildcard, else the host itself.
std::vector<std::string> NetworkNames(const std::string& host) {
  // Loopback needs no extra names because the certificate covers it already.
  if (host == "127.0.0.1" || host == "::1" || host == "localhost") return {};
  if (host != "0.0.0.0" && host != "::") return {host};
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  // When the interfaces cannot be listed the result is empty, and the certificate then covers
  // loopback alone; the start goes on.
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before the family is read
    // through it.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
    } else if (host == "::" && a->ifa_addr->sa_family == AF_INET6) {
      const auto* six = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
      // A link-local IPv6 address works only together with an interface name, so it is of no use
      // as a name in a certificate.
      if (IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr)) continue;
      inet_ntop(AF_INET6, &six->sin6_addr, buf, sizeof buf);
    } else {
      continue;
    }
    if (std::find(out.begin(), out.end(), buf) == out.end()) out.emplace_back(buf);
  }
  freeifaddrs(list);
  return out;
}
// Largest request body in bytes, set on both the HTTPS server and the in-memory one.
constexpr size_t kMaxBody = 16 * 1024;
// Default limit for one field in bytes. Handlers pass their own where a value is known to be
// shorter or, as with the registration data, longer.
constexpr size_t kMaxField = 1024;

// A request the service cannot read: HTTP 400, nothing changes.
struct BadRequest {
  std::string msg;
};

// One shop item. The price is in the smallest unit of its currency and is formatted with that
// currency's decimals; the stamina flag decides which part of the hippo OnProductBuy restores.
struct Product {
  const char* id;
  const char* name;
  long long price;
  const char* currency;
  // Counted from the player's last order of this same product, so the two potions cool down
  // independently.
  long long coolDownMs;
  bool stamina;  // else health
  const char* image;
  const char* sku;
};
// The ids must stay whole numbers written as text, because OnProductList also sends them through
// std::stoll. Orders store the id, so changing one cuts old orders off from their cool-down.
const Product kProducts[] = {
    {"1", "Potion Of Stamina", 500, "VXT", 30 * 60 * kMsPerSecond, true, "potion_stamina.png", "POTION-STAMINA"},
    {"2", "Potion Of Health", 2000, "VXT", kMsPerHour, false, "potion_health.png", "POTION-HEALTH"},
};
constexpr long long kRemoveAdsPrice = 50000;  // VXT: five dollars

constexpr long long kCheckInTaskId = 1;
// Indexed by the number of earlier check-ins modulo 7. A full round adds up to 2000, the sum
// OnTasksList announces.
const long long kCheckInRewards[7] = {100, 150, 200, 250, 300, 400, 600};  // VXT per day

// Valid UTF-8 without control characters. Overlong forms, surrogates and code points past
// U+10FFFF are not UTF-8: the JSON writer refuses them, so a reply that quotes one would fail.
bool CleanText(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // The lead byte tells the length: 0xE2 shifted right by 4 is 14, so three bytes. A stray
    // continuation byte such as 0x80 fits no case and gives 0, which is refused below, as is a
    // sequence cut off by the end of the text.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC it leaves 2, and the two
    // continuation bytes add six bits each, giving 0x20AC.
    unsigned cp = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b >> 6) != 2) return false;
      cp = cp << 6 | (b & 0x3f);
    }
    // Smallest code point that needs each length. C0 80 decodes to 0, which is below 0x80 for two
    // bytes and therefore overlong.
    static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

// Checks the shape alone, not whether the mailbox exists; a domain without a dot is refused. The
// length test stands first so that the regular expression never runs over a long text.
bool PlausibleEmail(const std::string& e) {
  static const std::regex re(R"(^[A-Za-z0-9._%+\-]{1,64}@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)");
  return e.size() <= 254 && std::regex_match(e, re);
}

// Stamina is not ticked up by a timer but worked out from the stored value and its time. With 3
// stored at time 0, one point per 1000 ms and a maximum of 10, time 2500 gives 3 + 2 = 5. A clock
// that went back gains nothing, and a regeneration time of 0 switches the gain off.
long long CurrentStamina(long long stored, long long since, long long max, long long now, long long regenMs) {
  long long gained = regenMs > 0 && now > since ? (now - since) / regenMs : 0;
  return std::min(max, stored + gained);
}

// A token bucket for each peer address: a request costs one token and tokens flow back with time.
// The bucket holds two seconds' worth but at least one token: 5 per second allows a burst of 10,
// and 0.2 per second still allows 1, without which no request could pass.
class RateLimiter {
 public:
  explicit RateLimiter(double perSecond) : m_rate(perSecond), m_burst(std::max(1.0, perSecond * 2)) {}
  bool Allow(const std::string& peer) {
    // A rate of zero or less switches the limit off.
    if (m_rate <= 0) return true;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clearing forgets every peer, so each one starts again with a full burst.
    if (m_buckets.size() > 10000) m_buckets.clear();  // bounded memory under address floods
    auto& b = m_buckets[peer];
    // A time of zero marks a bucket that the lookup above has just created. It starts full;
    // otherwise the elapsed time would be counted from the clock's own origin.
    if (b.last.time_since_epoch().count() == 0) {
      b.tokens = m_burst;
      b.last = now;
    }
    b.tokens = std::min(m_burst, b.tokens + std::chrono::duration<double>(now - b.last).count() * m_rate);
    b.last = now;
    // A refused request costs no token. The fraction gained so far is kept, so at 2 per second a
    // peer with an empty bucket gets through again after half a second, even if it asked in
    // between.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point last{};
  };
  double m_rate, m_burst;
  std::mutex m_mutex;
  std::unordered_map<std::string, Bucket> m_buckets;
};

// A request held in memory, read as httplib reads a socket; the reply is kept.
class MemoryStream : public httplib::Stream {
 public:
  // Keeps a reference, not a copy, so the request text must outlive the stream;
  // MemoryServer::Answer holds both for the length of one call.
  explicit MemoryStream(const std::string& in) : m_in(in) {}
  bool is_readable() const override { return m_at < m_in.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // Cut to what is left, so a read at the end returns 0, which a socket reader takes as the end
    // of the stream.
    size = std::min(size, m_in.size() - m_at);
    std::memcpy(ptr, m_in.data() + m_at, size);
    m_at += size;
    return static_cast<ssize_t>(size);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    // This is the peer the rate limiter sees, so all in-memory requests draw on one bucket, the
    // same one as real clients on IPv4 loopback.
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override { get_remote_ip_and_port(ip, port); }
  socket_t socket() const override { return INVALID_SOCKET; }
  std::string out;

 private:
  const std::string& m_in;
  size_t m_at = 0;
};

// Derives from the httplib server because process_request is protected there and a subclass may
// call it.
class MemoryServer : public httplib::Server {
 public:
  std::string Answer(const std::string& request) {
    MemoryStream stream(request);
    bool closed = false;
    // The second argument asks for the connection to close after the reply, as there is just one
    // request in the text.
    process_request(stream, true, closed, [](httplib::Request&) {});
    return stream.out;
  }
};

}  // namespace

// Lives for one request and refers to httplib's request object, so it must not be kept after
// HandleApi returns. The time is read once, so that all checks and rows of a request agree on it.
// User and token hash are filled by Authorise and stay 0 and empty on routes that need no token.
struct Call {
  const httplib::Request& req;
  long long now = 0;
  long long user = 0;
  std::string tokenHash;

  // A field's text; missing fields read as empty unless required.
  std::string Field(const char* key, bool required = true, size_t max = kMaxField) const {
    auto it = req.params.find(key);
    if (it == req.params.end()) {
      if (required) throw BadRequest{std::string("The field \"") + key + "\" is missing"};
      return {};
    }
    // The limit counts bytes, not characters, and is tested before the text is scanned. An
    // optional field that was sent must pass both tests too.
    if (it->second.size() > max) throw BadRequest{std::string("The field \"") + key + "\" is too long"};
    if (!CleanText(it->second)) throw BadRequest{std::string("The field \"") + key + "\" is not plain text"};
    return it->second;
  }
};

// Shared by all server threads. Options, keys and routes are set in the constructor and afterwards
// only read; the limiter locks itself, mailMutex guards the mailbox file and memoryMutex the
// in-memory server.
struct Service::Impl {
  // Must stay declared ahead of the limiter: members are built in order of declaration, and the
  // limiter's constructor argument is read from here.
  ServiceOptions opt;
  CredentialFiles files;
  std::unique_ptr<RegistrationKey> regKey;
  // The hashes of e-mailed codes depend on it as well. With a different key the sealed values no
  // longer open, known phrases are not found by their index and pending codes stop matching.
  std::string sealKey;  // service key: seals phrases and keys, keys the phrase index
  std::unique_ptr<Store> db;
  std::unique_ptr<httplib::SSLServer> http;
  std::unique_ptr<MemoryServer> memory;
  std::mutex memoryMutex;
  RateLimiter limiter;
  // Stays 0 until Serve has bound the socket, and Origin puts it into every URL, so URLs made
  // before Bind carry port 0.
  int port = 0;
  // Atomic because Stop may run on another thread than Run and WaitUntilRunning.
  std::atomic<bool> stopping{false};
  fs::path pictures;
  std::mutex mailMutex;

  using Handler = json (Impl::*)(Call&);
  // A word has exactly one method; calling it with the other one is answered with 405.
  struct Route {
    bool post;
    bool auth;
    Handler fn;
  };
  // Filled once by the constructor, before a server exists, so the request threads can look words
  // up without a lock.
  std::unordered_map<std::string, Route> routes;

  explicit Impl(ServiceOptions o) : opt(std::move(o)), limiter(opt.rateLimit) {
    // A client that goes away mid-reply must not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    // The keys come first, since the registration key, the sealing key and the HTTPS server all
    // read files made here.
    files = EnsureCredentials(opt.dataDir, NetworkNames(opt.host));
    regKey = std::make_unique<RegistrationKey>(files.registrationKey);
    // 64 hex digits are the 32 bytes of the key; anything after them, such as a line end, is
    // ignored. A damaged file stops the start, because carrying on with another key would leave
    // the stored accounts unreadable.
    auto key = FromHex(ReadFile(files.serviceKey).substr(0, 64));
    if (!key || key->size() != 32)
      throw std::runtime_error("the service key file is damaged: " + files.serviceKey.string());
    sealKey = *key;
    // An empty option means an SQLite file in the data folder; otherwise the text is handed to
    // OpenStore as it is.
    db = OpenStore(opt.db.empty() ? (opt.dataDir / "nft.sqlite").string() : opt.db, opt.connections);
    // The database holds sealed keys and token hashes, so it is narrowed to the owner. The two
    // side files exist only in some states of SQLite, hence the test for each.
    for (const char* f : {"nft.sqlite", "nft.sqlite-wal", "nft.sqlite-shm"})
      if (fs::exists(opt.dataDir / f)) ::chmod((opt.dataDir / f).c_str(), 0600);
    pictures = opt.dataDir / "pictures";
    fs::create_directories(pictures);
    DrawFixedPictures();
    Routes();
  }

  long long Now() const {
    // A clock given in the options replaces the system time, so that cool-downs and expiry can be
    // driven without waiting. Both count in milliseconds.
    if (opt.clock) return opt.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // A wildcard listener is reached on loopback by this machine's own clients.
  std::string HostForUrl() const {
    if (opt.host == "0.0.0.0") return "127.0.0.1";
    if (opt.host == "::") return "[::1]";
    // An IPv6 address needs brackets in a URL, or its colons would run into the port: ::1 becomes
    // [::1].
    return opt.host.find(':') != std::string::npos ? "[" + opt.host + "]" : opt.host;
  }
  std::string Origin() const { return "https://" + HostForUrl() + ":" + std::to_string(port); }

  void Log(const std::string& line) const {
    if (!opt.quiet) std::cerr << "nft-service: " << line << std::endl;
  }

  // ---- pictures ------------------------------------------------------------------------------

  void DrawFixedPictures() {
    auto put = [&](const std::string& name, const std::function<std::string()>& draw) {
      fs::path p = pictures / name;
      // The drawing function runs only when the file is missing, so later starts are quick. It
      // also means that a changed drawing shows up only after the old file is removed.
      if (!fs::exists(p)) WriteFileAtomic(p, draw(), 0644);
    };
    for (int i = 1; i <= kAvatarCount; ++i) put("avatar_" + std::to_string(i) + ".png", [i] { return DrawAvatarPng(i); });
    put("potion_stamina.png", [] { return DrawPotionPng(true); });
    put("potion_health.png", [] { return DrawPotionPng(false); });
    put("icon_vxt.png", [] { return DrawCoinPng(true); });
    put("icon_usdc.png", [] { return DrawCoinPng(false); });
  }

  // Only names the service hands out, only files in the picture folder.
  bool ServePicture(const std::string& name, httplib::Response& res) {
    static const std::regex allowed(R"(^[a-z0-9_]{1,48}\.png$)");
    static const std::regex hippo(R"(^hippo_([0-9]{1,15})\.png$)");
    // The pattern allows neither a slash nor a second dot, so the joined path stays inside the
    // picture folder.
    if (!std::regex_match(name, allowed)) return false;
    fs::path p = pictures / name;
    std::smatch m;
    // Hippo pictures are drawn on first request and then served from the file.
    if (!fs::exists(p) && std::regex_match(name, m, hippo)) {
      // At most 15 digits got through the pattern, so the conversion cannot overflow.
      long long id = std::stoll(m[1]);
      // Without this check a request for any number would draw a picture and leave a file behind.
      if (db->Exec("SELECT 1 FROM hippos WHERE id = $1", {id}).empty()) return false;
      WriteFileAtomic(p, DrawHippoPng(id), 0644);
    }
    if (!fs::is_regular_file(p)) return false;
    res.set_content(ReadFile(p), "image/png");
    return true;
  }

  // ---- overlay and run file --------------------------------------------------------------------

  void WriteOverlay() {
    fs::path dir = opt.dataDir / "client";
    fs::create_directories(dir);
    std::string xml = regKey->PublicXml();
    std::string base = Origin() + "/api/v1/";
    // Entries 1 and 2 of the configured game ids are written for Android and iOS; a shorter list
    // falls back to 1001 and 1002. Both platforms get the same public key, and both URLs name this
    // service.
    json cfg = {{"Android_id", opt.gameIds.size() > 1 ? opt.gameIds[1] : 1001},
                {"Android_RSAKey", xml},
                {"IOS_id", opt.gameIds.size() > 2 ? opt.gameIds[2] : 1002},
                {"IOS_RSAKey", xml},
                {"linktree", Origin() + "/community/linktree"},
                {"telegram", Origin() + "/community/telegram"},
                {"twitter", Origin() + "/community/twitter"},
                {"discord", Origin() + "/community/discord"},
                {"Version", opt.gameVersion},
                {"ProductionUrl", base},
                {"TestUrl", base},
                {"TestRSAKey", xml},
                {"TrustedCertificate", ReadFile(files.caCert)}};
    // Readable by other users, as it carries only public keys, a certificate and URLs.
    WriteFileAtomic(dir / "NFT_Config.json", cfg.dump(2) + "\n", 0644);
    json run = {{"pid", static_cast<long long>(getpid())}, {"url", base}};
    // Tells local tools the process id and the address, which they cannot guess when the system
    // chose the port. The destructor of Service removes it.
    WriteFileAtomic(opt.dataDir / "service.json", run.dump() + "\n", 0600);
  }

  // ---- envelope ------------------------------------------------------------------------------

  static json Envelope(bool ok, const std::string& code, const std::string& msg, json data = nullptr) {
    // The data is null unless a handler supplied some, and the code is text even where it looks
    // like a number.
    return {{"code", code}, {"data", std::move(data)}, {"msg", msg}, {"success", ok}};
  }

  static void Send(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
  }

  void HandleApi(const httplib::Request& req, httplib::Response& res, bool post) {
    // Tested before the word and the token, so a refused request costs no store access.
    if (!limiter.Allow(req.remote_addr)) return Send(res, 429, Envelope(false, "429", "Too many requests"));
    // Everything after the version prefix is the word, slashes included, as in trading/orders:my.
    const std::string word = req.matches[1];
    auto it = routes.find(word);
    if (it == routes.end()) return Send(res, 404, Envelope(false, "404", "Unknown operation"));
    if (it->second.post != post) return Send(res, 405, Envelope(false, "405", "Wrong method for this operation"));
    Call call{req, 0, 0, {}};
    call.now = Now();
    try {
      // Inside the try block because the token lookup reads the store; a failure there becomes a
      // 500 reply instead of leaving the handler.
      if (it->second.auth && !Authorise(call)) return Send(res, 401, Envelope(false, "401", "Not logged in"));
      json data = (this->*(it->second.fn))(call);
      Send(res, 200, Envelope(true, "0", "ok", std::move(data)));
    } catch (const Refusal& r) {
      // A refusal under the game's rules still goes out as HTTP 200, and the client tells it by
      // the success flag and the code. Other statuses mean that the call itself was not accepted
      // or failed.
      Send(res, 200, Envelope(false, r.code, r.msg));
    } catch (const BadRequest& b) {
      Send(res, 400, Envelope(false, "400", b.msg));
    } catch (const DbConstraint&) {
      // OnLogin handles this error itself for a few attempts; from the other handlers it arrives
      // here directly.
      Send(res, 200, Envelope(false, "SD090", "The request conflicts with the current state"));
    } catch (const std::exception& e) {
      // The details go to the log only, and the client gets a general text.
      Log("error in " + word + ": " + e.what());
      Send(res, 500, Envelope(false, "500", "Internal error"));
    }
  }

  bool Authorise(Call& call) {
    std::string token = call.req.get_header_value("authorization");
    // The whole header is the token, with no scheme word in front of it. The length limit keeps
    // the hash from running over a large header.
    if (token.empty() || token.size() > 256) return false;
    // The store knows only the hash, so its rows cannot be used to log in. OnRefreshToken later
    // deletes the row by this same hash.
    call.tokenHash = Hex(Sha256(token));
    DbResult r = db->Exec("SELECT user_id, expires FROM tokens WHERE hash = $1", {call.tokenHash});
    // A token is already invalid in the very millisecond of its expiry.
    if (r.empty() || r[0].Int(1) <= call.now) return false;
    call.user = r[0].Int(0);
    return true;
  }

  // ---- accounts ------------------------------------------------------------------------------

  std::string PhraseIndex(const std::string& phrase) const { return Hex(HmacSha256(sealKey, "phrase:" + phrase)); }

  // What a login reply needs, gathered inside the transaction and turned into JSON after the
  // commit. The plain token exists only here and in the reply.
  struct Login {
    long long user;
    std::string token, address, name, email;
    long long loginTime;
  };

  // Runs in the caller's transaction, so the token appears together with whatever the caller
  // changed, or not at all.
  Login IssueToken(DbTx& tx, long long user, long long now) {
    std::string token = Hex(RandomBytes(32));
    tx.Exec("INSERT INTO tokens (hash, user_id, created, expires) VALUES ($1, $2, $3, $4)",
            {Hex(Sha256(token)), user, now, now + opt.rules.tokenSeconds * kMsPerSecond});
    // Clears the user's expired tokens at each login, which keeps the table from growing. Tokens
    // that are still valid stay, so several devices can be logged in at once.
    tx.Exec("DELETE FROM tokens WHERE user_id = $1 AND expires <= $2", {user, now});
    DbResult u = tx.Exec("SELECT address, name, email FROM users WHERE id = $1", {user});
    return {user, token, u[0].Str(0), u[0].Str(1), u[0].Str(2), now};
  }

  json LoginJson(const Login& l, bool withEmail) const {
    // Mind the units: loginTime and refreshTime are points in time in milliseconds, while
    // expiresIn is a length in seconds. A login at 1000 with a refresh delay of 5000 gives a
    // refreshTime of 6000.
    json j = {{"loginTime", l.loginTime},
              {"refreshTime", l.loginTime + opt.rules.refreshAfterMs},
              {"expiresIn", opt.rules.tokenSeconds},
              {"walletAddress", l.address},
              {"token", l.token},
              {"userId", l.user},
              {"userName", l.name}};
    if (withEmail) j["email"] = l.email;
    return j;
  }

  // What a new account needs that costs time (the seed's 2048 rounds, sealing), worked out
  // before its transaction so that the store's write lock is held only for the rows.
  struct NewAccount {
    std::string phrase, address, index, sealedPhrase, sealedKey, name;
  };
  NewAccount PrepareAccount(std::string phrase) const {
    // An empty phrase asks for a new wallet: 16 random bytes are 128 bits, which make twelve
    // words. A given phrase leads to the address it has in other wallets too.
    if (phrase.empty()) phrase = MnemonicFromEntropy(RandomBytes(16));
    EthereumAccount acct = EthereumAccountFromSeed(SeedFromMnemonic(phrase));
    NewAccount a{phrase,
                 acct.address,
                 PhraseIndex(phrase),
                 Seal(sealKey, phrase),
                 Seal(sealKey, Hex(acct.privateKey)),
                 "Rider " + acct.address.substr(acct.address.size() - 4)};
    return a;
  }

  // The account's rows, its welcome hippo (in use) and its welcome balance.
  long long CreateAccount(DbTx& tx, const NewAccount& a, const std::string& country, const std::string& tz, long long gid,
                          long long now) {
    // Runs in the caller's transaction. The id comes back from the insert itself, so no second
    // query has to find the new row.
    DbResult r = tx.Exec(
        "INSERT INTO users (address, phrase_hash, phrase_sealed, key_sealed, name, avatar, country, timezone, gid,"
        " created) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
        {a.address, a.index, a.sealedPhrase, a.sealedKey, a.name, std::string("avatar_1.png"), country, tz, gid, now});
    long long user = r[0].Int(0);
    // The hippo needs its owner's id and the user needs the hippo's id, so the user is inserted
    // first and pointed at the hippo afterwards.
    long long hippo = AddHippo(tx, user, WelcomeHippo(), now);
    tx.Exec("UPDATE users SET using_hippo = $1 WHERE id = $2", {hippo, user});
    MoveMoney(tx, user, "spend", "VXT", opt.rules.welcomeVxt, "welcome", "", now);
    MoveMoney(tx, user, "spend", "USDC", 0, "welcome", "", now);
    MoveMoney(tx, user, "wallet", "VXT", 0, "welcome", "", now);
    MoveMoney(tx, user, "wallet", "USDC", 0, "welcome", "", now);
    return user;
  }

  json RegisterReply(const Login& l, const std::string& phrase) const {
    json j = LoginJson(l, false);
    // Only register and create send the phrase back, because the player has not seen it yet; a
    // login reply leaves it out.
    j["words"] = phrase;
    return j;
  }

  // Checks run from cheap to costly: game id, decryption, content, and only then the new wallet.
  // Each stage has its own refusal code.
  json OnRegister(Call& c) {
    std::string gidText = c.Field("gid", true, 20);
    std::string data = c.Field("data", true, 2048);
    long long gid = 0;
    try {
      size_t used = 0;
      gid = std::stoll(gidText, &used);
      // std::stoll stops at the first character that is not a digit, so "12x" would read as 12;
      // one of three characters is left over, and the throw lands in the catch below like any
      // other bad id.
      if (used != gidText.size()) throw std::invalid_argument("gid");
    } catch (const std::exception&) {
      throw Refusal{"SD001", "Unknown game id"};
    }
    if (std::find(opt.gameIds.begin(), opt.gameIds.end(), gid) == opt.gameIds.end())
      throw Refusal{"SD001", "Unknown game id"};
    auto cipher = FromBase64(data);
    // Text that is not Base64 and a cipher that does not decrypt end in the same refusal.
    std::optional<std::string> plain = cipher ? regKey->Decrypt(*cipher) : std::nullopt;
    if (!plain) throw Refusal{"SD002", "The registration data does not decrypt"};
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object
    // and so fails the test below.
    json payload = json::parse(*plain, nullptr, false);
    // The country may be empty; the zone must look like +02:00. Both are checked in full because
    // they are stored as they come.
    static const std::regex country(R"(^[A-Za-z]{0,8}$)"), zone(R"(^[+-][0-9]{2}:[0-9]{2}$)");
    if (!payload.is_object() || !payload.contains("countryCode") || !payload["countryCode"].is_string() ||
        !payload.contains("timezone") || !payload["timezone"].is_string() ||
        !std::regex_match(payload["countryCode"].get<std::string>(), country) ||
        !std::regex_match(payload["timezone"].get<std::string>(), zone))
      throw Refusal{"SD003", "The registration data is not a country code and a time zone"};
    NewAccount account = PrepareAccount("");
    Login l{};
    db->Transact([&](DbTx& tx) {
      long long user = CreateAccount(tx, account, payload["countryCode"], payload["timezone"], gid, c.now);
      // Account and first token share one transaction, so a failure here leaves no account whose
      // phrase nobody was told.
      l = IssueToken(tx, user, c.now);
    });
    return RegisterReply(l, account.phrase);
  }

  // Makes a further, separate account for a player who is logged in, copying country, time zone
  // and game id from the current one. The current account and its token are left as they are.
  json OnCreate(Call& c) {
    DbResult me = db->Exec("SELECT country, timezone, gid FROM users WHERE id = $1", {c.user});
    NewAccount account = PrepareAccount("");
    Login l{};
    db->Transact([&](DbTx& tx) {
      long long user = CreateAccount(tx, account, me[0].Str(0), me[0].Str(1), me[0].Int(2), c.now);
      l = IssueToken(tx, user, c.now);
    });
    return RegisterReply(l, account.phrase);
  }

  json OnLogin(Call& c) {
    // Lookup and import must both use the normalised phrase, since the index is a hash and one
    // different character gives another value.
    std::string phrase = NormalizeMnemonic(c.Field("mnemonic", true, 512));
    std::string why;
    // The check fills in the reason, which is passed on to the player; an empty phrase never gets
    // that far and has its own text.
    if (phrase.empty() || !EntropyFromMnemonic(phrase, &why))
      throw Refusal{"SD010", why.empty() ? "The recovery phrase is empty" : why};
    const std::string index = PhraseIndex(phrase);
    for (int attempt = 0;; ++attempt) {
      // Found by the keyed hash, so the phrase itself need not be readable in the store.
      DbResult r = db->Exec("SELECT id FROM users WHERE phrase_hash = $1", {index});
      Login l{};
      // A wallet made elsewhere: same phrase, same address.
      std::optional<NewAccount> imported;
      // Done ahead of the transaction because deriving the seed is slow. Such an account starts
      // without country or time zone and with game id 0, since a login carries none of them.
      if (r.empty()) imported = PrepareAccount(phrase);
      try {
        db->Transact([&](DbTx& tx) {
          long long user = imported ? CreateAccount(tx, *imported, "", "", 0, c.now) : r[0].Int(0);
          l = IssueToken(tx, user, c.now);
        });
      } catch (const DbConstraint&) {
        // The next round finds the row the other request made and takes the ordinary login path.
        // Three conflicts are retried and the fourth is passed on.
        if (attempt < 3) continue;  // the same phrase imported twice at once: log in to the one made
        throw;
      }
      return LoginJson(l, true);
    }
  }

  json OnRefreshToken(Call& c) {
    Login l{};
    db->Transact([&](DbTx& tx) {
      DbResult gone = tx.Exec("DELETE FROM tokens WHERE hash = $1", {c.tokenHash});
      // The number of deleted rows decides: of two refreshes with the same token one deletes the
      // row, and the other finds nothing and is refused. The new token is issued only after that,
      // so one token never turns into two.
      if (gone.affected != 1) throw Refusal{"SD011", "The token was already replaced"};
      l = IssueToken(tx, c.user, c.now);
    });
    return LoginJson(l, true);
  }

  json OnExportKey(Call& c) {
    DbResult r = db->Exec("SELECT key_sealed FROM users WHERE id = $1", {c.user});
    // The hex text of the private key was sealed by PrepareAccount. If it does not open, the
    // service key has changed or the row is damaged, which is a server error and not a refusal.
    auto key = Open(sealKey, r[0].Str(0));
    if (!key) throw std::runtime_error("a sealed key does not open");
    return "0x" + *key;
  }

  json BalanceRows(long long user, const std::string& account) {
    DbResult r = db->Exec("SELECT asset, amount FROM balances WHERE user_id = $1 AND account = $2", {user, account});
    // Starts from zero for both assets, so an account without a balance row shows 0 instead of
    // missing an entry.
    std::map<std::string, long long> have{{"VXT", 0}, {"USDC", 0}};
    for (const auto& row : r.rows) have[row.Str(0)] = row.Int(1);
    json list = json::array();
    long long order = 1;
    // The order of the reply is fixed here and does not depend on how the store returns its rows.
    for (const char* asset : {"VXT", "USDC"}) {
      long long units = have[asset];
      int dec = AssetDecimals(asset);
      // 10000 VXT are one dollar, so the dollar value is the same number with the point moved four
      // places: 12345 VXT are 1.2345. USDC counts as dollars directly.
      std::string usd = std::string(asset) == "VXT" ? FormatAmount(units, 4) : FormatAmount(units, kUsdcDecimals);
      std::string icon = Origin() + "/pictures/icon_" + (std::string(asset) == "VXT" ? "vxt" : "usdc") + ".png";
      // The wallet and the spending account use different field names for the same figures, so the
      // two shapes cannot be merged without changing what the client reads.
      if (account == "wallet")
        list.push_back({{"asset", asset},
                        {"balance", FormatAmount(units, dec)},
                        {"updateTime", Now()},
                        {"icon", icon},
                        {"toUsd", usd}});
      else
        list.push_back({{"assetsType", asset},
                        {"balance", FormatAmount(units, dec)},
                        {"order", order++},
                        {"free", FormatAmount(units, dec)},
                        {"freeze", "0"},
                        {"icon", icon},
                        {"toUsd", usd}});
    }
    return list;
  }

  json OnWalletBalance(Call& c) { return BalanceRows(c.user, "wallet"); }
  json OnAssetsBalance(Call& c) { return BalanceRows(c.user, "spend"); }

  // ---- profile and e-mail ------------------------------------------------------------------------

  json OnModifyName(Call& c) {
    std::string name = c.Field("name", true, 128);
    size_t chars = 0;
    // Counts characters by skipping UTF-8 continuation bytes, so "Zoé" is 3 although it takes 4
    // bytes. Field has already made sure the encoding is valid.
    for (unsigned char ch : name) chars += (ch & 0xc0) != 0x80;
    // A name of spaces alone would pass the count, hence the extra search.
    if (chars < 1 || chars > 24 || name.find_first_not_of(' ') == std::string::npos)
      throw Refusal{"SD020", "A name has 1 to 24 characters"};
    db->Exec("UPDATE users SET name = $1 WHERE id = $2", {name, c.user});
    return 1;
  }

  json OnAvatarList(Call&) {
    json list = json::array();
    for (int i = 1; i <= kAvatarCount; ++i)
      list.push_back({{"id", std::to_string(i)}, {"avatar", "avatar_" + std::to_string(i) + ".png"}});
    return list;
  }

  json OnSetAvatar(Call& c) {
    std::string id = c.Field("avatarId", true, 64);
    static const std::regex re(R"(^avatar_([1-9][0-9]?)\.png$)");
    std::smatch m;
    std::string avatar;
    // Accepts the file name or the bare number, so "avatar_7.png" and "7" store the same value.
    // The patterns allow two digits at most, which keeps std::stoi in range before the count is
    // compared.
    if (std::regex_match(id, m, re) && std::stoi(m[1]) <= kAvatarCount)
      avatar = id;
    else if (std::regex_match(id, std::regex("^[1-9][0-9]?$")) && std::stoi(id) <= kAvatarCount)
      avatar = "avatar_" + id + ".png";
    else
      throw Refusal{"SD021", "Unknown avatar"};
    db->Exec("UPDATE users SET avatar = $1 WHERE id = $2", {avatar, c.user});
    return avatar;
  }

  json OnProfile(Call& c) {
    DbResult r = db->Exec("SELECT avatar FROM users WHERE id = $1", {c.user});
    return {{"avatar", r[0].Str(0)}};
  }

  std::string CodeHash(const std::string& email, const std::string& code) const {
    // The address is part of the hash, so a code works only for the address it was sent to. The
    // key matters because six digits could otherwise be found by hashing all million values.
    return Hex(HmacSha256(sealKey, "code:" + email + ":" + code));
  }

  // Appends the message to a local file, one JSON object per line; nothing is sent over the
  // network here. The lock keeps lines from two requests apart.
  void Mail(const std::string& to, const std::string& subject, const std::string& body, long long now) {
    json line = {{"time", now}, {"to", to}, {"subject", subject}, {"body", body}};
    std::lock_guard<std::mutex> lock(mailMutex);
    fs::path p = MailboxFile(opt.dataDir);
    std::ofstream out(p, std::ios::app);
    out << line.dump() << "\n";
    out.close();
    ::chmod(p.c_str(), 0600);
  }

  static std::string Lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }

  json OnSendVerifyCode(Call& c) {
    // Sending, binding and logging in all lower the address first; without that a code asked for
    // with capitals would not be found again.
    std::string email = Lower(c.Field("email", true, 254));
    std::string type = c.Field("type", true, 32);
    if (!PlausibleEmail(email)) throw Refusal{"SD030", "That is not an e-mail address"};
    if (type != "BindEmail" && type != "Login") throw Refusal{"SD031", "Unknown code purpose"};
    long long owner = c.user;
    DbResult bound = db->Exec("SELECT id FROM users WHERE email = $1", {email});
    // Asking again for an address already bound to the caller's own wallet is allowed.
    if (type == "BindEmail" && !bound.empty() && bound[0].Int(0) != c.user)
      throw Refusal{"SD032", "That e-mail address is bound to another wallet"};
    if (type == "Login") {
      if (bound.empty()) throw Refusal{"SD033", "No wallet is bound to that e-mail address"};
      // A login code belongs to the wallet the address is bound to, which need not be the
      // caller's.
      owner = bound[0].Int(0);
    }
    std::string code = std::to_string(RandomBetween(0, 999999));
    // Pads to six digits: 42 becomes 000042. The padded text is what gets hashed and mailed.
    code.insert(0, 6 - code.size(), '0');
    long long cooldown = opt.rules.codeCooldownMs / kMsPerSecond;
    json refused;
    db->Transact([&](DbTx& tx) {
      DbResult last = tx.Exec("SELECT sent FROM email_codes WHERE email = $1 AND purpose = $2", {email, type});
      if (!last.empty() && c.now - last[0].Int(0) < opt.rules.codeCooldownMs) {
        // Rounded up to whole seconds, so 500 ms left is shown as 1 s and never as 0.
        long long left = (opt.rules.codeCooldownMs - (c.now - last[0].Int(0)) + 999) / 1000;
        throw Refusal{"SD034", "Wait " + std::to_string(left) + " s before asking for another code"};
      }
      // There is one code per address and purpose. The new one replaces the old, and its count of
      // wrong tries starts at 0.
      tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, type});
      tx.Exec(
          "INSERT INTO email_codes (email, purpose, user_id, code_hash, sent, expires, tries) VALUES"
          " ($1, $2, $3, $4, $5, $6, 0)",
          {email, type, owner, CodeHash(email, code), c.now, c.now + opt.rules.codeLifetimeMs});
    });
    // Mailed after the commit, so a code that was refused or rolled back never reaches the
    // mailbox.
    Mail(email, "Your chaserun code", "Your code is " + code + ". It is valid for 10 minutes.", c.now);
    return {{"cooldown", cooldown}, {"status", "true"}};
  }

  // Checks a code and uses it up; the user it was sent for.
  long long UseCode(const std::string& email, const std::string& purpose, const std::string& code, long long now) {
    long long user = 0;
    bool wrong = false;
    // Returns 0 for a missing, expired or wrong code alike, and callers answer all three with the
    // same refusal.
    db->Transact([&](DbTx& tx) {
      DbResult r = tx.Exec("SELECT user_id, code_hash, expires, tries FROM email_codes WHERE email = $1 AND purpose = $2",
                           {email, purpose});
      if (r.empty() || r[0].Int(2) <= now) return;
      if (!SameSecret(r[0].Str(1), CodeHash(email, code))) {
        wrong = true;
        // The wrong try is recorded and the function returns normally, because a throw would roll
        // the count back. With five tries allowed, the fifth wrong one finds 4 stored, 4 + 1
        // reaches the limit and the code is deleted.
        if (r[0].Int(3) + 1 >= opt.rules.codeTries)
          tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
        else
          tx.Exec("UPDATE email_codes SET tries = tries + 1 WHERE email = $1 AND purpose = $2", {email, purpose});
        return;
      }
      // Deleted in the transaction that checked it, so a code works once.
      tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
      user = r[0].Int(0);
    });
    (void)wrong;
    return user;
  }

  json OnBindEmail(Call& c) {
    std::string email = Lower(c.Field("email", true, 254));
    std::string code = c.Field("code", true, 16);
    long long user = UseCode(email, "BindEmail", code, c.now);
    // The code must have been sent for the caller; one asked for by another user does not bind the
    // address here. By this point it is used up in either case.
    if (user != c.user || user == 0) throw Refusal{"SD035", "Email or verification code does not exist"};
    db->Exec("UPDATE users SET email = $1 WHERE id = $2", {email, c.user});
    return 1;
  }

  json OnEmailLogin(Call& c) {
    std::string email = Lower(c.Field("email", true, 254));
    std::string code = c.Field("code", true, 16);
    long long user = UseCode(email, "Login", code, c.now);
    if (!user) throw Refusal{"SD035", "Email or verification code does not exist"};
    Login l{};
    db->Transact([&](DbTx& tx) { l = IssueToken(tx, user, c.now); });
    return LoginJson(l, true);
  }

  // ---- hippos and play -------------------------------------------------------------------------

  static constexpr const char* kHippoColumns =
      "id, name, level, quality, category, type, image, description, eff_lo, eff_hi, health_days, health_start,"
      " stamina_max, avatar, token_id, mint_time, create_time";

  // Cells are read by position, so this must change together with kHippoColumns: 8 and 9 are the
  // efficiency range, 11 the start of health and 14 the token id.
  json HippoJson(const DbRow& h) const {
    // Goes out as JSON text inside a string field and not as a nested object.
    json props = {
        {"efficiency", {h.Int(8), h.Int(9)}}, {"health", h.Int(10)}, {"stamina", h.Int(12)}, {"healthStart", h.Int(11)}};
    json j = {{"id", h.Int(0)},
              {"name", h.Str(1)},
              {"level", h.Int(2)},
              {"quality", h.Int(3)},
              {"category", h.Int(4)},
              {"type", h.Int(5)},
              {"image", h.Str(6)},
              {"description", h.Str(7)},
              {"balance", 1},
              {"nftId", 0},
              {"mintTime", h.Int(15)},
              {"properties", props.dump()},
              {"createTime", h.Int(16)},
              {"avatar", h.Str(13)}};
    // Added only for a hippo with a token id; without one the field is left out entirely.
    if (h.Int(14) != 0) j["personalized"] = json({{"avatar", h.Str(6)}, {"tokenId", h.Int(14)}}).dump();
    return j;
  }

  json OnMyHippos(Call& c) {
    json list = json::array();
    for (const auto& row :
         db->Exec(std::string("SELECT ") + kHippoColumns + " FROM hippos WHERE owner = $1 ORDER BY id", {c.user}).rows)
      list.push_back(HippoJson(row));
    return list;
  }

  json OnGetUsingHippo(Call& c) {
    DbResult r = db->Exec("SELECT using_hippo FROM users WHERE id = $1", {c.user});
    long long id = r[0].Int(0);
    // An id of 0 means no hippo is in use and is sent as an empty text.
    return id ? std::to_string(id) : std::string();
  }

  json OnSetUsingHippo(Call& c) {
    std::string hippo = c.Field("hippo", true, 32);
    // Up to 15 digits keeps the conversion below from overflowing. The refusal is the same as for
    // someone else's hippo.
    if (hippo.empty() || hippo.size() > 15 || hippo.find_first_not_of("0123456789") != std::string::npos)
      throw Refusal{"SD040", "You do not own that hippo"};
    DbResult r = db->Exec(
        "UPDATE users SET using_hippo = $1 WHERE id = $2 AND EXISTS (SELECT 1 FROM hippos WHERE id = $1"
        " AND owner = $2)",
        {std::stoll(hippo), c.user});
    // Ownership is tested within the update itself, so it cannot change between check and write; a
    // hippo that is missing or not owned leaves no row changed.
    if (r.affected != 1) throw Refusal{"SD040", "You do not own that hippo"};
    return hippo;
  }

  // The hippo in use, read in the caller's transaction; SD071 when there is none or it has no
  // health left.
  DbRow HippoInUse(DbTx& tx, long long user, long long now) {
    DbResult r = tx.Exec(
        "SELECT h.id, h.health_days, h.health_start, h.stamina_max, h.stamina, h.stamina_time, h.eff_lo, h.eff_hi"
        " FROM users u JOIN hippos h ON h.id = u.using_hippo AND h.owner = u.id WHERE u.id = $1",
        {user});
    if (r.empty()) throw Refusal{"SD071", "No hippo is in use"};
    // Health lasts health_days days from health_start. With 2 days the hippo works until that time
    // has passed and is refused from that very moment, until a health potion moves the start.
    if (now - r[0].Int(2) >= r[0].Int(1) * kMsPerDay) throw Refusal{"SD071", "The hippo in use has no health left"};
    return r[0];
  }

  json OnStamina(Call& c) {
    long long current = 0;
    db->Transact([&](DbTx& tx) {
      DbResult r = tx.Exec(
          "SELECT h.stamina, h.stamina_time, h.stamina_max FROM users u JOIN hippos h ON h.id = u.using_hippo"
          " WHERE u.id = $1",
          {c.user});
      if (r.empty()) throw Refusal{"SD071", "No hippo is in use"};
      // Worked out for display and not written back; the stored value changes when a level is paid
      // or a potion is bought.
      current = CurrentStamina(r[0].Int(0), r[0].Int(1), r[0].Int(2), c.now, opt.rules.staminaRegenMs);
    });
    return current;
  }

  json OnEarned(Call& c) {
    long long earned = 0;
    db->Transact([&](DbTx& tx) {
      // Claiming the level slot first also locks the player's row: a burst earns once.
      DbResult slot = tx.Exec("UPDATE users SET last_earn = $1 WHERE id = $2 AND last_earn <= $3",
                              {c.now, c.user, c.now - opt.rules.levelMs});
      // The slot frees up once levelMs has passed: with 60000 and a last payment at 100000, the
      // next one counts from 160000. A refusal further down rolls the claim back, so a failed
      // attempt does not use up the slot.
      if (slot.affected != 1) throw Refusal{"SD073", "This level was already paid"};
      DbRow h = HippoInUse(tx, c.user, c.now);
      long long stamina = CurrentStamina(h.Int(4), h.Int(5), h.Int(3), c.now, opt.rules.staminaRegenMs);
      if (stamina < opt.rules.staminaPerLevel) throw Refusal{"SD072", "The hippo in use has no stamina left"};
      // Drawn from the efficiency range of the hippo in use, which HippoInUse returned in cells 6
      // and 7.
      earned = RandomBetween(h.Int(6), h.Int(7));
      // Stores the regenerated value less the cost, with the present time, so later regeneration
      // counts from here and points already gained are not added twice.
      tx.Exec("UPDATE hippos SET stamina = $1, stamina_time = $2 WHERE id = $3",
              {stamina - opt.rules.staminaPerLevel, c.now, h.Int(0)});
      MoveMoney(tx, c.user, "spend", "VXT", earned, "earn", "hippo " + h.Str(0), c.now);
    });
    return earned;
  }

  json OnRewardRecords(Call& c) {
    json list = json::array();
    // Payments are found by the reason "earn", which OnEarned writes into the ledger; the two
    // texts must stay the same. The newest 100 are returned.
    for (const auto& row : db->Exec("SELECT id, delta, time, ref FROM ledger WHERE user_id = $1 AND reason = 'earn'"
                                    " ORDER BY id DESC LIMIT 100",
                                    {c.user})
                               .rows)
      list.push_back({{"rewardId", row.Str(0)},
                      {"userId", c.user},
                      {"rewardTime", row.Int(2)},
                      {"recordType", "level"},
                      {"assetsType", "VXT"},
                      {"amount", row.Str(1)}});
    return list;
  }

  json OnRemoveAds(Call& c) {
    // Only reads the flag, in spite of the word it answers to; OnBuyRemoveAds is what sets it.
    DbResult r = db->Exec("SELECT ads_removed FROM users WHERE id = $1", {c.user});
    return r[0].Int(0);
  }

  json OnBuyRemoveAds(Call& c) {
    db->Transact([&](DbTx& tx) {
      DbResult r = tx.Exec("UPDATE users SET ads_removed = 1 WHERE id = $1 AND ads_removed = 0", {c.user});
      // The update touches the row only while the flag is 0, so a second purchase is refused
      // before money moves. If the payment throws, the flag is rolled back with it.
      if (r.affected != 1) throw Refusal{"SD050", "Ads are already removed"};
      MoveMoney(tx, c.user, "spend", "VXT", -kRemoveAdsPrice, "remove ads", "", c.now);
    });
    return 1;
  }

  json OnResources(Call&) { return {{"images", {{"hippo", Origin() + "/pictures"}, {"props", Origin() + "/pictures"}}}}; }

  json OnVpnConfig(Call& c) {
    std::string key = c.Field("key", true, 64);
    static const std::regex re(R"(^[A-Za-z0-9_.\-]{1,64}$)");
    // The prefix confines callers to their own group of entries, so other settings in the table,
    // such as the service status, cannot be read this way. A key outside the pattern skips the
    // store and gets the same refusal.
    DbResult r =
        std::regex_match(key, re) ? db->Exec("SELECT value FROM meta WHERE key = $1", {"vpn:" + key}) : DbResult{};
    if (r.empty()) throw Refusal{"SD041", "No configuration for that key"};
    return r[0].Str(0);
  }

  // ---- shop ------------------------------------------------------------------------------------

  long long CoolDownLeft(DbTx& tx, long long user, const Product& p, long long now) {
    DbResult r =
        tx.Exec("SELECT MAX(time) FROM orders WHERE user_id = $1 AND product_id = $2", {user, std::string(p.id)});
    // MAX over no orders still returns one row, holding NULL, so the null test is what recognises
    // a first purchase.
    if (r.empty() || r[0].IsNull(0)) return 0;
    // An order at 1000 with a cool-down of 5000 leaves 2000 at time 4000. After the end the
    // difference is negative and becomes 0.
    return std::max(0LL, r[0].Int(0) + p.coolDownMs - now);
  }

  json OnProductList(Call& c) {
    json list = json::array();
    db->Transact([&](DbTx& tx) {
      for (const auto& p : kProducts) {
        long long left = CoolDownLeft(tx, c.user, p, c.now);
        // Rounded up to whole seconds, so the client does not offer the potion before OnProductBuy
        // accepts it.
        json cd =
            left > 0 ? json{{"unit", "second"}, {"duration", (left + 999) / 1000}} : json{{"unit", ""}, {"duration", 0}};
        list.push_back({{"productId", p.id},
                        {"productName", p.name},
                        {"category", 1},
                        {"image", p.image},
                        {"price", FormatAmount(p.price, AssetDecimals(p.currency))},
                        {"currency", p.currency},
                        {"sku", p.sku},
                        {"coolDownTime", cd},
                        {"properties",
                         {{"propsId", std::stoll(p.id)},
                          {"efficiency", json::array()},
                          {"health", p.stamina ? 0 : 1},
                          {"stamina", p.stamina ? 1 : 0},
                          {"avatar", ""},
                          {"tokenId", 0}}},
                        {"fee", {{"amount", "0"}, {"asset", p.currency}, {"credit", false}}}});
      }
    });
    return list;
  }

  // Expects the column order of the query in OnOrdersMy: id, product, price, currency, properties,
  // time, user. A negative number of decimals is treated as 0.
  json OrderJson(const DbRow& o) const {
    return {{"orderId", o.Str(0)},    {"createTime", o.Int(5)},
            {"productId", o.Str(1)},  {"userId", o.Int(6)},
            {"transactionData", ""},  {"status", 1},
            {"updateTime", o.Int(5)}, {"price", FormatAmount(o.Int(2), std::max(0, AssetDecimals(o.Str(3))))},
            {"currency", o.Str(3)},   {"quantity", 1},
            {"properties", o.Str(4)}, {"fee", "0"}};
  }

  json OnProductBuy(Call& c) {
    std::string id = c.Field("productId", true, 32);
    const Product* p = nullptr;
    for (const auto& candidate : kProducts)
      if (id == candidate.id) p = &candidate;
    if (!p) throw Refusal{"SD051", "Unknown product"};
    json order;
    db->Transact([&](DbTx& tx) {
      // Writing the value back unchanged locks the player's row until the commit on PostgreSQL.
      // Without that, two requests could both read that no cool-down is left and both buy.
      tx.Exec("UPDATE users SET last_earn = last_earn WHERE id = $1", {c.user});  // one purchase at a time per player
      long long left = CoolDownLeft(tx, c.user, *p, c.now);
      if (left > 0)
        throw Refusal{"SD052", "This potion is cooling down: " + std::to_string((left + 999) / 1000) + " s left"};
      DbResult h = tx.Exec(
          "SELECT h.id, h.stamina_max FROM users u JOIN hippos h ON h.id = u.using_hippo AND"
          " h.owner = u.id WHERE u.id = $1",
          {c.user});
      if (h.empty()) throw Refusal{"SD071", "No hippo is in use"};
      json props;
      if (p->stamina) {
        // One potion fills stamina to the hippo's own maximum; the other moves the start of health
        // to now, so its full number of days begins again.
        tx.Exec("UPDATE hippos SET stamina = stamina_max, stamina_time = $1 WHERE id = $2", {c.now, h[0].Int(0)});
        props = {{"hippo", h[0].Int(0)}, {"stamina", h[0].Int(1)}};
      } else {
        tx.Exec("UPDATE hippos SET health_start = $1 WHERE id = $2", {c.now, h[0].Int(0)});
        props = {{"hippo", h[0].Int(0)}, {"healthStart", c.now}};
      }
      DbResult o = tx.Exec(
          "INSERT INTO orders (user_id, product_id, price, currency, properties, time) VALUES"
          " ($1, $2, $3, $4, $5, $6) RETURNING id",
          {c.user, std::string(p->id), p->price, std::string(p->currency), props.dump(), c.now});
      // The order is inserted first because the ledger entry quotes its id. If the payment throws,
      // the order and the potion's effect are undone too.
      MoveMoney(tx, c.user, "spend", p->currency, -p->price, "buy", "order " + o[0].Str(0), c.now);
      DbRow row;
      // Built by hand in the order OrderJson reads, which spares reading the new row back.
      row.cells = {o[0].Str(0),  std::string(p->id),    std::to_string(p->price), std::string(p->currency),
                   props.dump(), std::to_string(c.now), std::to_string(c.user)};
      order = OrderJson(row);
    });
    return order;
  }

  json OnOrdersMy(Call& c) {
    json list = json::array();
    for (const auto& row : db->Exec("SELECT id, product_id, price, currency, properties, time, user_id FROM orders"
                                    " WHERE user_id = $1 ORDER BY id DESC LIMIT 200",
                                    {c.user})
                               .rows)
      list.push_back(OrderJson(row));
    return list;
  }

  // ---- tasks -----------------------------------------------------------------------------------

  json OnTasksList(Call&) {
    json subs = json::array();
    long long total = 0;
    for (int d = 0; d < 7; ++d) {
      // Summed from the table, so the total shown for the whole task follows any change of the
      // daily rewards.
      total += kCheckInRewards[d];
      subs.push_back(
          {{"id", 100 + d + 1},
           {"name", "Day" + std::to_string(d + 1)},
           {"type", "CheckIn"},
           {"title", {{"en", "Day " + std::to_string(d + 1)}}},
           {"description", {{"en", "Check in on day " + std::to_string(d + 1)}}},
           {"rewards",
            json::array({{{"type", "token"}, {"asset", "VXT"}, {"amount", std::to_string(kCheckInRewards[d])}}})},
           {"subTasks", json::array()}});
    }
    return json::array(
        {{{"id", kCheckInTaskId},
          {"name", "CheckIn7Days"},
          {"type", "CheckIn"},
          {"title", {{"en", "Seven-day check-in"}}},
          {"description", {{"en", "Check in once a day for seven days"}}},
          {"rewards", json::array({{{"type", "token"}, {"asset", "VXT"}, {"amount", std::to_string(total)}}})},
          {"subTasks", subs}}});
  }

  static long long TaskIdField(const Call& c) {
    std::string t = c.Field("taskId", true, 20);
    // Compared as text, so "01" is refused although it is the same number.
    if (t != std::to_string(kCheckInTaskId)) throw Refusal{"SD080", "Unknown task"};
    return kCheckInTaskId;
  }

  // The round of seven days shown: a finished round stays shown until the next day is due.
  long long CurrentRound(DbTx& tx, long long user, long long now) {
    DbResult r =
        tx.Exec("SELECT COUNT(*), MAX(time) FROM checkins WHERE user_id = $1 AND task_id = $2", {user, kCheckInTaskId});
    long long count = r[0].Int(0);
    // After the seventh check-in the count is 7 and round 0 stays shown while the gap runs; then 7
    // / 7 gives round 1, still empty. A count of 9 is in round 1 at once.
    if (count > 0 && count % 7 == 0 && now - r[0].Int(1) < opt.rules.checkInGapMs) return count / 7 - 1;
    return count / 7;
  }

  json OnTasksRecords(Call& c) {
    long long task = TaskIdField(c);
    auto number = [&](const char* key, long long fallback, long long max) {
      std::string s = c.Field(key, false, 12);
      // A missing or empty field takes the fallback, and a number above the maximum is cut down
      // instead of refused. Twelve digits at most fit the conversion.
      if (s.empty()) return fallback;
      if (s.find_first_not_of("0123456789") != std::string::npos) throw Refusal{"SD081", "Bad page"};
      return std::min(std::stoll(s), max);
    };
    // The start is a number of entries to skip, not a page number.
    long long start = number("pageStart", 0, 1000000), size = number("pageSize", 500, 500);
    json list = json::array();
    long long count = 0;
    db->Transact([&](DbTx& tx) {
      long long round = CurrentRound(tx, c.user, c.now);
      // Round 1 covers the sequence numbers 7 to 13.
      DbResult r = tx.Exec(
          "SELECT id, seq, time FROM checkins WHERE user_id = $1 AND task_id = $2 AND seq >= $3 AND"
          " seq < $4 ORDER BY seq",
          {c.user, task, round * 7, round * 7 + 7});
      // Counts all check-ins of the round, not just those on the requested page, so the client can
      // tell whether more follow.
      count = static_cast<long long>(r.rows.size());
      for (long long i = start; i < count && i < start + size; ++i) {
        const DbRow& row = r.rows[static_cast<size_t>(i)];
        list.push_back({{"recordId", row.Str(0)},
                        {"userId", c.user},
                        {"taskId", task},
                        {"subId", row.Int(1) % 7},
                        {"progress", 1},
                        {"updateTime", row.Int(2)},
                        {"status", 1}});
      }
    });
    return {{"count", count}, {"list", list}};
  }

  json OnTasksDo(Call& c) {
    long long task = TaskIdField(c);
    json out = json::array();
    db->Transact([&](DbTx& tx) {
      // Locks the player's row as in OnProductBuy, so that two check-ins at once cannot both read
      // the same count and both be paid.
      tx.Exec("UPDATE users SET last_earn = last_earn WHERE id = $1", {c.user});
      DbResult r =
          tx.Exec("SELECT COUNT(*), MAX(time) FROM checkins WHERE user_id = $1 AND task_id = $2", {c.user, task});
      long long count = r[0].Int(0);
      // Measured from the last check-in and not by calendar day. A longer pause does no harm: the
      // count goes on from where it stood.
      if (count > 0 && c.now - r[0].Int(1) < opt.rules.checkInGapMs)
        throw Refusal{"SD082", "You checked in less than 24 hours ago"};
      // The count before this check-in picks the reward: 0 pays 100, 6 pays 600 and 7 starts over
      // with 100.
      long long reward = kCheckInRewards[count % 7];
      // The old count becomes the sequence number, which CurrentRound and the records query divide
      // into rounds of seven.
      DbResult ins = tx.Exec("INSERT INTO checkins (user_id, task_id, seq, time) VALUES ($1, $2, $3, $4) RETURNING id",
                             {c.user, task, count, c.now});
      MoveMoney(tx, c.user, "spend", "VXT", reward, "check-in", "day " + std::to_string(count % 7 + 1), c.now);
      out.push_back({{"rewardId", ins[0].Str(0)},
                     {"userId", c.user},
                     {"rewardTime", c.now},
                     {"recordType", "CheckIn"},
                     {"assetsType", "VXT"},
                     {"amount", std::to_string(reward)}});
    });
    return out;
  }

  // ---- exchange and withdrawal -----------------------------------------------------------------

  json OnExchangeRate(Call& c) {
    std::string from = c.Field("from", true, 16), to = c.Field("to", true, 16);
    // Fixed text that must agree with the constants OnExchange calculates with, as it is not
    // derived from them.
    if (from == "VXT" && to == "USDC") return "0.0001";
    throw Refusal{"SD061", "Exchange from " + from + " to " + to + " is not offered"};
  }

  json OnExchange(Call& c) {
    std::string from = c.Field("from", true, 16), to = c.Field("to", true, 16), amountText = c.Field("amount", true, 64);
    if (from != "VXT" || to != "USDC") throw Refusal{"SD061", "Exchange from " + from + " to " + to + " is not offered"};
    auto amount = ParseAmount(amountText, kVxtDecimals);
    if (!amount || *amount < 1) throw Refusal{"SD062", "The amount must be a whole number of VXT, at least 1"};
    // 10000 VXT are one dollar; USDC is kept in millionths, so one VXT is 100 of them.
    long long usdc = *amount * (kUsdcPerDollar / kVxtPerDollar);
    db->Transact([&](DbTx& tx) {
      // Both legs share one transaction, so if either throws, neither balance changes.
      MoveMoney(tx, c.user, "spend", "VXT", -*amount, "exchange", "to USDC", c.now);
      MoveMoney(tx, c.user, "spend", "USDC", usdc, "exchange", "from VXT", c.now);
    });
    return FormatAmount(usdc, kUsdcDecimals);
  }

  static long long WithdrawFee(long long amount) {
    // In millionths of a USDC, rounded up: 2500001 gives 25001. The minimum of 10000 applies to
    // amounts up to 1 USDC, where one percent would be less or just equal.
    return std::max<long long>(10000, (amount + 99) / 100);  // 1 %, at least 0.01 USDC
  }

  // Shared by the fee query and the withdrawal, so both accept the same input and quote the same
  // fee for it.
  long long UsdcField(const Call& c) {
    std::string asset = c.Field("asset", true, 16), amountText = c.Field("amount", true, 64);
    if (asset != "USDC") throw Refusal{"SD063", "Only USDC can be withdrawn"};
    auto amount = ParseAmount(amountText, kUsdcDecimals);
    if (!amount || *amount <= 0) throw Refusal{"SD064", "The amount must be a positive number of USDC"};
    return *amount;
  }

  json OnQueryFee(Call& c) {
    long long amount = UsdcField(c);
    return {{"amount", FormatAmount(WithdrawFee(amount), kUsdcDecimals)}, {"asset", "USDC"}};
  }

  json OnWithdrawApply(Call& c) {
    long long amount = UsdcField(c);
    long long fee = WithdrawFee(amount);
    // An amount equal to the fee would leave nothing to move. The smallest one accepted is 10001,
    // of which 1 reaches the wallet.
    if (amount <= fee)
      throw Refusal{"SD065", "The amount must be above the fee of " + FormatAmount(fee, kUsdcDecimals) + " USDC"};
    json out;
    db->Transact([&](DbTx& tx) {
      // Inserted first so that both ledger entries can quote the withdrawal's id. It starts as
      // unread, which OnUpdateUnread later clears.
      DbResult w = tx.Exec(
          "INSERT INTO withdrawals (user_id, asset, amount, fee, time, status, unread) VALUES"
          " ($1, 'USDC', $2, $3, $4, 1, 1) RETURNING id",
          {c.user, amount, fee, c.now});
      std::string ref = "withdrawal " + w[0].Str(0);
      MoveMoney(tx, c.user, "spend", "USDC", -amount, "withdraw", ref, c.now);
      // The full amount leaves the spending account and the rest after the fee arrives in the
      // wallet: of 5000000 the fee is 50000 and 4950000 arrive.
      MoveMoney(tx, c.user, "wallet", "USDC", amount - fee, "withdraw", ref, c.now);
      out = {{"withdrawId", w[0].Str(0)}, {"userId", c.user},     {"withdrawTime", c.now},
             {"amount", amount},          {"assetsType", "USDC"}, {"status", 1}};
    });
    return out;
  }

  std::vector<long long> IdsField(const Call& c) {
    // A missing or empty field gives an empty list, which the callers read differently:
    // OnUserRecords then returns everything, while OnUpdateUnread changes nothing.
    std::string text = c.Field("ids", false, 4096);
    std::vector<long long> ids;
    size_t at = 0;
    while (at < text.size()) {
      size_t comma = text.find(',', at);
      std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // An empty piece is refused, so "3,,5" fails, but a single comma at the end is accepted
      // because the loop stops there. Fifteen digits keep the conversion in range.
      if (piece.empty() || piece.size() > 15 || piece.find_first_not_of("0123456789") != std::string::npos)
        throw Refusal{"SD066", "Ids are withdrawal numbers joined by commas"};
      ids.push_back(std::stoll(piece));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    return ids;
  }

  json OnUserRecords(Call& c) {
    std::vector<long long> ids = IdsField(c);
    json list = json::array();
    for (const auto& row : db->Exec("SELECT id, time, amount, status, unread, fee FROM withdrawals WHERE user_id = $1"
                                    " ORDER BY id DESC LIMIT 500",
                                    {c.user})
                               .rows) {
      // The filter works on the newest 500 rows already read, so an older withdrawal is not found
      // even when it is named.
      if (!ids.empty() && std::find(ids.begin(), ids.end(), row.Int(0)) == ids.end()) continue;
      list.push_back({{"withdrawId", row.Str(0)},
                      {"userId", c.user},
                      {"withdrawTime", row.Int(1)},
                      {"amount", FormatAmount(row.Int(2), kUsdcDecimals)},
                      {"assetsType", "USDC"},
                      {"status", row.Int(3)},
                      {"unread", row.Int(4)},
                      {"description", "Moved to the wallet, fee " + FormatAmount(row.Int(5), kUsdcDecimals) + " USDC"}});
    }
    return {{"count", list.size()}, {"list", list}};
  }

  json OnUpdateUnread(Call& c) {
    long long n = 0;
    std::vector<long long> ids = IdsField(c);
    db->Transact([&](DbTx& tx) {
      // The condition on the user keeps one player from touching another's rows. Rows already read
      // do not match, so an id given twice counts once.
      for (long long id : ids)
        n += tx.Exec("UPDATE withdrawals SET unread = 0 WHERE id = $1 AND user_id = $2 AND unread <> 0", {id, c.user})
                 .affected;
    });
    return n;
  }

  json OnStatus(Call&) {
    std::string status = "running";
    long long minVersion = 0;
    for (const auto& row : db->Exec("SELECT key, value FROM meta WHERE key IN ('status', 'min_version')").rows) {
      // The query lets only two keys through, so the other branch must be min_version. Missing
      // rows leave "running" and 0, and text that is no number reads as 0.
      if (row.Str(0) == "status")
        status = row.Str(1);
      else
        minVersion = std::atoll(row.Str(1).c_str());
    }
    return {{"status", status}, {"version", kServiceVersion}, {"forceUpdateMinVersion", minVersion}};
  }

  void Routes() {
    struct Entry {
      const char* word;
      bool post, auth;
      Handler fn;
    };
    // The first flag asks for POST and the second for a token. Only the status, registration and
    // the two logins go without a token, since a player has none yet at that point.
    const Entry table[] = {
        {"server:status", false, false, &Impl::OnStatus},
        {"wallet:register", true, false, &Impl::OnRegister},
        {"wallet:login", true, false, &Impl::OnLogin},
        {"user:emailLogin", true, false, &Impl::OnEmailLogin},
        {"user:modifyName", true, true, &Impl::OnModifyName},
        {"user:bindEmail", true, true, &Impl::OnBindEmail},
        {"user:sendVerifyCode", false, true, &Impl::OnSendVerifyCode},
        {"user:setAvatar", true, true, &Impl::OnSetAvatar},
        {"user:avatarList", false, true, &Impl::OnAvatarList},
        {"user:profile", false, true, &Impl::OnProfile},
        {"wallet:create", true, true, &Impl::OnCreate},
        {"wallet:refreshToken", true, true, &Impl::OnRefreshToken},
        {"wallet:balance", false, true, &Impl::OnWalletBalance},
        {"wallet:exportKey", false, true, &Impl::OnExportKey},
        {"sys:resourcesUrls", false, true, &Impl::OnResources},
        {"game:vpnConfig", false, true, &Impl::OnVpnConfig},
        {"nfts:myHippos", false, true, &Impl::OnMyHippos},
        {"game:getUsingHippo", false, true, &Impl::OnGetUsingHippo},
        {"game:setUsingHippo", true, true, &Impl::OnSetUsingHippo},
        {"game:earnedCalculation", true, true, &Impl::OnEarned},
        {"game:stamina", false, true, &Impl::OnStamina},
        {"game:removeAds", true, true, &Impl::OnRemoveAds},
        {"game:buyRemoveAds", true, true, &Impl::OnBuyRemoveAds},
        {"game:rewardRecords", false, true, &Impl::OnRewardRecords},
        {"product:list", false, true, &Impl::OnProductList},
        {"product:buy", false, true, &Impl::OnProductBuy},
        {"trading/orders:my", false, true, &Impl::OnOrdersMy},
        {"tasks:list", false, true, &Impl::OnTasksList},
        {"tasks:records", false, true, &Impl::OnTasksRecords},
        {"tasks:do", true, true, &Impl::OnTasksDo},
        {"assets:balance", false, true, &Impl::OnAssetsBalance},
        {"assets:exchangeRate", false, true, &Impl::OnExchangeRate},
        {"assets:exchange", true, true, &Impl::OnExchange},
        {"withdraw:queryFee", false, true, &Impl::OnQueryFee},
        {"withdraw:apply", true, true, &Impl::OnWithdrawApply},
        {"withdraw:userRecords", false, true, &Impl::OnUserRecords},
        {"withdraw:updateUnread", true, true, &Impl::OnUpdateUnread},
    };
    for (const auto& e : table) routes[e.word] = {e.post, e.auth, e.fn};
  }

  // The service's paths on a server: the HTTPS one, or the in-memory one of Answer.
  void Install(httplib::Server& server) {
    // GET and POST share one pattern and pass the method on as a flag, so that HandleApi can
    // answer a known word under the wrong method with 405.
    server.Get(R"(/api/v1/(.+))", [this](const httplib::Request& q, httplib::Response& r) { HandleApi(q, r, false); });
    server.Post(R"(/api/v1/(.+))", [this](const httplib::Request& q, httplib::Response& r) { HandleApi(q, r, true); });
    server.Get(R"(/pictures/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
      // Pictures draw on the same bucket per address as the API calls.
      if (!limiter.Allow(q.remote_addr)) return Send(r, 429, Envelope(false, "429", "Too many requests"));
      if (!ServePicture(q.matches[1], r)) {
        r.status = 404;
        r.set_content("not found", "text/plain");
      }
    });
    server.Get(R"(/community/(linktree|telegram|twitter|discord))", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content("<!doctype html><title>chaserun</title><p>The " + std::string(q.matches[1]) +
                        " community page of a local NFT service: nothing to join here.</p>",
                    "text/html");
    });
    server.Get(R"(/play(/.*)?)", [this](const httplib::Request& q, httplib::Response& r) {
      std::string rel = q.matches[1];
      // The path without its final slash is redirected, because relative links in the page would
      // otherwise resolve outside /play/.
      if (rel.empty()) {
        r.set_redirect("/play/");
        return;
      }
      // The page reads the client settings of the service that serves it (its own origin).
      const bool settings = rel == "/client/NFT_Config.json";
      // The settings come from the data folder, where WriteOverlay put them, and the rest from the
      // web folder. The leading slash is cut off so that the name is relative to that folder.
      if (!ServeWebFile(settings ? opt.dataDir : opt.webRoot.value_or(DefaultWebRoot()), rel.substr(1), q, r)) {
        r.status = 404;
        r.set_content("not found", "text/plain");
      }
    });
  }

  // One raw request through httplib's own request reader and the routes, with no socket.
  std::string Answer(const std::string& request) {
    // Covers both the creation on first use and the request, so in-memory requests run one at a
    // time.
    std::lock_guard<std::mutex> lock(memoryMutex);
    if (!memory) {
      memory = std::make_unique<MemoryServer>();
      memory->set_payload_max_length(kMaxBody);
      Install(*memory);
    }
    return memory->Answer(request);
  }

  void Serve() {
    http = std::make_unique<httplib::SSLServer>(files.serverCert.c_str(), files.serverKey.c_str());
    // httplib reports a certificate or key it could not load only through this flag; without the
    // test the failure would surface later, when listening.
    if (!http->is_valid()) throw std::runtime_error("cannot load the HTTPS certificate");
    const int threads = opt.threads;
    // httplib takes ownership of the returned pool, hence the plain new. The count is captured by
    // value so that the function does not depend on this scope.
    http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http->set_payload_max_length(kMaxBody);
    http->set_tcp_nodelay(true);  // small replies must not wait for the peer's delayed ACK
    http->set_keep_alive_max_count(100000);
    // A connection kept open holds a pool thread, so an idle client gives it back after ten
    // seconds.
    http->set_keep_alive_timeout(10);
    http->set_read_timeout(10);
    // The routes must be in place before the first connection is accepted, so they are installed
    // ahead of listening.
    Install(*http);
    // Port 0 lets the system choose a free one. The number must be kept, since the URLs in replies
    // and in the client settings are built from it.
    if (opt.port == 0) {
      port = http->bind_to_any_port(opt.host);
      if (port <= 0) throw std::runtime_error("cannot listen on " + opt.host);
    } else {
      if (!http->bind_to_port(opt.host.c_str(), opt.port))
        throw std::runtime_error("cannot listen on " + opt.host + ":" + std::to_string(opt.port));
      port = opt.port;
    }
  }
};

Service::Service(ServiceOptions options) : m(std::make_unique<Impl>(std::move(options))) {}
// Stops the server before deleting the run file, so no reader finds the address of a service
// already gone by plan. The error code form keeps a missing file from throwing out of a
// destructor. Run works on the same state, so it must have returned before the object goes.
Service::~Service() {
  Stop();
  std::error_code ec;
  fs::remove(m->opt.dataDir / "service.json", ec);
}

// The settings are written after the socket is bound because they contain the port. Connections
// are accepted only once Run is called.
int Service::Bind() {
  m->Serve();
  m->WriteOverlay();
  return m->port;
}

void Service::Run() {
  // Blocks until the server stops. When Stop came first it returns at once, as there would be
  // nobody left to end the listening.
  if (!m->stopping) m->http->listen_after_bind();
}
void Service::Stop() {
  // The flag is set before the server is stopped, so a Run that has not begun yet and a waiting
  // WaitUntilRunning both notice it.
  m->stopping = true;
  if (m->http) m->http->stop();
}
// Meant for a thread other than the one in Run. It returns at once when Bind has not made a
// server, and gives up when the service is stopped.
void Service::WaitUntilRunning() const {
  while (m->http && !m->http->is_running() && !m->stopping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
std::string Service::Answer(const std::string& request) { return m->Answer(request); }
std::string Service::Origin() const { return m->Origin(); }
std::string Service::BaseUrl() const { return m->Origin() + "/api/v1/"; }
const fs::path& Service::CaFile() const { return m->files.caCert; }
// The reference belongs to this object and must not be used after it is destroyed.
Store& Service::store() { return *m->db; }
std::string Service::RegistrationPublicXml() const { return m->regKey->PublicXml(); }
std::string Service::EncryptForRegistration(const std::string& plain) const { return m->regKey->Encrypt(plain); }

}  // namespace nftservice
