#include "service/Service.h"

#include <httplib.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "service/Crypto.h"
#include "service/SealingKey.h"
#include "service/http/Console.h"
#include "service/http/Front.h"
#include "service/http/Guard.h"
#include "service/http/MemoryServer.h"
#include "service/http/Metrics.h"
#include "service/http/Observe.h"
#include "service/ops/ChainRuntime.h"

namespace fs = std::filesystem;

namespace nftservice {

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "chaserun-nft";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/chaserun-nft";
  return fs::path("chaserun-nft");
}

fs::path MailboxFile(const fs::path& dataDir) { return dataDir / "mailbox.jsonl"; }

namespace {

// Connections the kernel holds before the service takes them (a burst of clients, not 5).
constexpr int kBacklog = 1024;

// The addresses a listener on `host` is dialled at beyond loopback: every interface address of
// the machine for a wildcard, else the host itself.
std::vector<std::string> NetworkNames(const std::string& host) {
  if (host == "127.0.0.1" || host == "::1" || host == "localhost") return {};
  if (host != "0.0.0.0" && host != "::") return {host};
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
    } else if (host == "::" && a->ifa_addr->sa_family == AF_INET6) {
      const auto* six = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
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

// The data folder's keys and store, opened for a service.
void OpenContext(Context& ctx) {
  // A client that goes away mid-reply must not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  const ServiceOptions& opt = ctx.opt;
  std::vector<std::string> names = NetworkNames(opt.host);
  if (opt.adminListen)
    for (const std::string& n : NetworkNames(opt.adminListen->first)) names.push_back(n);
  ctx.files = EnsureCredentials(opt.dataDir, names);
  ctx.regKey = std::make_unique<RegistrationKey>(ctx.files.registrationKey);
  if (!opt.serviceKey.empty()) ctx.files.serviceKey = opt.serviceKey;
  bool madeKey = false;
  ctx.sealKey = LoadSealingKey(ctx.files.serviceKey, &madeKey);
  ctx.metrics = std::make_shared<Metrics>(MetricWords());
  ctx.db = TimedStore(OpenStore(opt.db.empty() ? (opt.dataDir / "nft.sqlite").string() : opt.db, opt.connections),
                      *ctx.metrics);
  // Processes that share a store must share its sealing key, or their rows diverge.
  try {
    CheckSealingKey(*ctx.db, ctx.sealKey, ctx.files.serviceKey);
  } catch (...) {
    // A key made just now for a store that already has one is of no use: it goes again.
    if (madeKey) fs::remove(ctx.files.serviceKey);
    throw;
  }
  for (const char* f : {"nft.sqlite", "nft.sqlite-wal", "nft.sqlite-shm"})
    if (fs::exists(opt.dataDir / f)) ::chmod((opt.dataDir / f).c_str(), 0600);
}

// The client overlay the game reads with --resources, and the run file ./play reads.
void WriteOverlay(const Context& ctx) {
  const ServiceOptions& opt = ctx.opt;
  fs::path dir = opt.dataDir / "client";
  fs::create_directories(dir);
  std::string xml = ctx.regKey->PublicXml();
  const std::string origin = ctx.Origin(), base = origin + "/api/v1/";
  nlohmann::json cfg = {{"Android_id", opt.gameIds.size() > 1 ? opt.gameIds[1] : 1001},
                        {"Android_RSAKey", xml},
                        {"IOS_id", opt.gameIds.size() > 2 ? opt.gameIds[2] : 1002},
                        {"IOS_RSAKey", xml},
                        {"linktree", origin + "/community/linktree"},
                        {"telegram", origin + "/community/telegram"},
                        {"twitter", origin + "/community/twitter"},
                        {"discord", origin + "/community/discord"},
                        {"Version", opt.gameVersion},
                        {"ProductionUrl", base},
                        {"TestUrl", base},
                        {"TestRSAKey", xml},
                        {"TrustedCertificate", ReadFile(ctx.files.caCert)}};
  WriteFileAtomic(dir / "NFT_Config.json", cfg.dump(2) + "\n", 0644);
  nlohmann::json run = {{"pid", static_cast<long long>(getpid())}, {"url", base}};
  WriteFileAtomic(opt.dataDir / "service.json", run.dump() + "\n", 0600);
}

}  // namespace

struct Service::Impl {
  Context ctx;
  std::unique_ptr<Front> front;
  std::unique_ptr<GuardedServer> http;
  std::unique_ptr<GuardedServer> console;  // the console's own listener, when it has one
  std::thread consoleThread;
  int consolePort = 0;
  std::unique_ptr<MemoryServer> memory;
  std::mutex memoryMutex;
  std::atomic<bool> stopping{false};

  explicit Impl(ServiceOptions o) {
    ctx.opt = std::move(o);
    OpenContext(ctx);
    front = std::make_unique<Front>(ctx);
  }

  std::string Answer(const std::string& request) {
    std::lock_guard<std::mutex> lock(memoryMutex);
    if (!memory) {
      memory = std::make_unique<MemoryServer>();
      memory->set_payload_max_length(kMaxBody);
      front->Install(*memory);
      if (ConsoleOnMain()) admin::InstallConsole(ctx, *memory);
    }
    return memory->Answer(request);
  }

  bool ConsoleOnMain() const { return !ctx.opt.adminListen && NetworkNames(ctx.opt.host).empty(); }

  // The console on a listener of its own (loopback unless asked otherwise).
  void ServeConsole(const GuardLimits& limits) {
    const std::string host = ctx.opt.adminListen ? ctx.opt.adminListen->first : "127.0.0.1";
    const int port = ctx.opt.adminListen ? ctx.opt.adminListen->second : 0;
    GuardLimits own = limits;
    own.threads = 16;
    console = std::make_unique<GuardedServer>(ctx.files.serverCert.c_str(), ctx.files.serverKey.c_str(), own);
    if (!console->is_valid()) throw std::runtime_error("cannot load the HTTPS certificate");
    console->set_payload_max_length(kMaxBody);
    admin::InstallConsole(ctx, *console);
    consolePort = port == 0 ? console->bind_to_any_port(host) : (console->bind_to_port(host.c_str(), port) ? port : -1);
    if (consolePort <= 0) throw std::runtime_error("cannot listen for the console on " + host);
    consoleThread = std::thread([this] { console->listen_after_bind(); });
  }

  std::string ConsoleUrl() const {
    if (!console) return ctx.Origin() + "/admin/";
    std::string host = ctx.opt.adminListen ? ctx.opt.adminListen->first : "127.0.0.1";
    if (host == "0.0.0.0") host = "127.0.0.1";
    else if (host == "::") host = "[::1]";
    else if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "https://" + host + ":" + std::to_string(consolePort) + "/admin/";
  }

  void Serve() {
    const ServiceOptions& opt = ctx.opt;
    GuardLimits limits;
    limits.perAddress = opt.perAddress;
    limits.headMs = opt.headMs;
    limits.threads = opt.threads;
    http = std::make_unique<GuardedServer>(ctx.files.serverCert.c_str(), ctx.files.serverKey.c_str(), limits);
    if (!http->is_valid()) throw std::runtime_error("cannot load the HTTPS certificate");
    http->set_payload_max_length(kMaxBody);
    http->set_tcp_nodelay(true);  // small replies must not wait for the peer's delayed ACK
    front->Install(*http);
    if (ConsoleOnMain()) admin::InstallConsole(ctx, *http);
    ctx.metrics->openConnections = [server = http.get()] { return server->OpenConnections(); };
    if (opt.port == 0) {
      ctx.port = http->bind_to_any_port(opt.host);
      if (ctx.port <= 0) throw std::runtime_error("cannot listen on " + opt.host);
    } else {
      if (!http->bind_to_port(opt.host.c_str(), opt.port))
        throw std::runtime_error("cannot listen on " + opt.host + ":" + std::to_string(opt.port));
      ctx.port = opt.port;
    }
    http->SetBacklog(kBacklog);
    if (!ConsoleOnMain()) ServeConsole(limits);
  }
};

Service::Service(ServiceOptions options) : m(std::make_unique<Impl>(std::move(options))) {}
Service::~Service() {
  Stop();
  if (m->consoleThread.joinable()) m->consoleThread.join();
  m->ctx.chain.reset();  // its threads use the store
  std::error_code ec;
  fs::remove(m->ctx.opt.dataDir / "service.json", ec);
}

int Service::Bind() {
  m->Serve();
  WriteOverlay(m->ctx);
  Context& ctx = m->ctx;
  if (ctx.opt.chain.mode != settle::ChainOptions::Mode::Off && !ctx.chain) {
    // The token metadata is served here, so the collection points at this origin.
    try {
      ctx.chain = std::make_unique<settle::ChainRuntime>(
          *ctx.db, ctx.sealKey, ctx.opt.chain, ctx.opt.dataDir, ctx.Origin() + "/nft/hippo/",
          [&ctx] { return ctx.Now(); }, [&ctx](const std::string& line) { ctx.Log(line); });
      ctx.chain->settler().Start();
    } catch (const chain::ChainError& e) {
      // A chain given by the operator must work; the development chain is a convenience, and
      // the game keeps its service without it.
      if (ctx.opt.chain.mode != settle::ChainOptions::Mode::Dev) throw;
      std::cerr << "nft-service: the development chain did not start, settling nothing on a chain: " << e.what()
                << std::endl;
    }
  }
  return ctx.port;
}

void Service::Run() {
  if (!m->stopping) m->http->listen_after_bind();
}
void Service::Stop() {
  m->stopping = true;
  if (m->http) m->http->stop();
  if (m->console) {
    // A server stopped before it listens would listen on: wait (a moment at most) until it does.
    for (int i = 0; i < 5000 && !m->console->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m->console->stop();
  }
}
void Service::WaitUntilRunning() const {
  while (m->http && !m->http->is_running() && !m->stopping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
std::string Service::Answer(const std::string& request) { return m->Answer(request); }
std::string Service::Origin() const { return m->ctx.Origin(); }
std::string Service::ConsoleUrl() const { return m->ConsoleUrl(); }
std::string Service::BaseUrl() const { return m->ctx.Origin() + "/api/v1/"; }
const fs::path& Service::CaFile() const { return m->ctx.files.caCert; }
Store& Service::store() { return *m->ctx.db; }
std::string Service::RegistrationPublicXml() const { return m->ctx.regKey->PublicXml(); }
std::string Service::EncryptForRegistration(const std::string& plain) const { return m->ctx.regKey->Encrypt(plain); }

}  // namespace nftservice
