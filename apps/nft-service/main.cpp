// nft-service: the local NFT service, its operator controls and its development mailbox.
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <thread>

#include "engine/core/FiniteOption.h"
#include "service/Economy.h"
#include "service/Pki.h"
#include "service/Service.h"
#include "service/Validation.h"
#include "service/AdminActions.h"
#include "service/Operators.h"
#include "service/chain/DevChain.h"
#include "service/ops/ChainAdmin.h"

namespace fs = std::filesystem;
using namespace nftservice;

namespace {

// Printed to stderr with exit code 2 when parsing fails, when Serve refuses a flag or a
// combination of flags, and when Admin matches no command. It is kept by hand apart from the CLI11
// help, so an option added in AddOptions needs its place here too.
const char* kUsage =
    "usage: nft-service [--data-dir D] [--listen HOST:PORT] [--db URL] [--web-root DIR] [--rate-limit N]\n"
    "                   [--threads N] [--per-address N] [--head-seconds S] [--level-seconds S]\n"
    "                   [--service-key FILE] [--game-version N] [--quiet] [--log-format text|json]\n"
    "                   [--admin-listen HOST:PORT]\n"
    "                   [--chain URL --chain-id N [--contracts FILE] | --no-chain] [--confirmations N]\n"
    "       nft-service admin [--data-dir D] [--db URL] status running|stop | min-version N |\n"
    "                         grant ADDRESS VXT|USDC AMOUNT [--wallet] | grant-hippo ADDRESS [--quality Q] |\n"
    "                         wallets | check-ledger | revoke ADDRESS | chain |\n"
    "                         deploy [--chain URL --chain-id N --usdc ADDRESS] | operator add NAME\n"
    "                         [--reason TEXT]\n"
    "       nft-service mailbox [--data-dir D] [--last N]\n";

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The store a data folder was last served from: --db, else the remembered URL, else SQLite.
std::string StoreUrl(const fs::path& dataDir, const std::string& db) {
  // An explicit --db wins and is not stored here; Serve writes store.url. After one run with --db,
  // later admin commands on the same data folder reach the same store without repeating the flag.
  if (!db.empty()) return db;
  std::ifstream in(dataDir / "store.url");
  std::string url;
  // Only the first line counts. A missing file or an empty first line falls through to the SQLite
  // path.
  if (in && std::getline(in, url) && !url.empty()) return url;
  return (dataDir / "nft.sqlite").string();
}

// Splits at the last colon so that an IPv6 host keeps its own: "[::1]:8080" gives host "::1" and
// port 8080. On failure host may already be overwritten while port is untouched, so callers must
// not use either after false.
bool ParseListen(const std::string& text, std::string& host, int& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto p = Digits(text.substr(colon + 1), 5);
  // Port 0 passes, as the default --listen value needs; 65536 is refused.
  if (host.empty() || !p || *p > 65535) return false;
  port = static_cast<int>(*p);
  return true;
}

// Filled by the options on both the main program and the admin subcommand. Because chainId has a
// default, its value cannot show whether the user chose it; main sets chainIdGiven after parsing,
// and Admin and Serve rely on that.
struct ChainFlags {
  std::string url, contracts, usdc;
  uint64_t chainId = 1337;
  bool chainIdGiven = false, off = false;
  long long confirmations = 0;
};

// Runs one operator command, chosen by its first word and its exact number of arguments; whatever
// matches no branch ends at the usage text. Returns 0 when done, 1 for an unknown wallet or a
// ledger mismatch and 2 for wrong usage; chain and deploy return the code of the function they
// call.
int Admin(const fs::path& dataDir, const std::string& db, const std::vector<std::string>& args, bool wallet,
          long long quality, const ChainFlags& chain, const std::string& reason) {
  auto store = OpenStore(StoreUrl(dataDir, db), 1);
  // The conditional yields a temporary string in both cases, and binding it to a const reference
  // keeps it alive to the end of the function. An empty command matches no branch.
  const std::string& cmd = args.empty() ? std::string() : args[0];
  // The same audit rows as the console's actions.
  const admin::Actor by{"command line", reason.empty() ? "none given on the command line" : reason, NowMs()};
  if (cmd == "operator" && args.size() == 3 && args[1] == "add") {
    if (!admin::ValidOperatorName(args[2])) {
      std::cerr << "nft-service: an operator's name is 1 to 64 letters, digits, '_', '.' or '-'\n";
      return 2;
    }
    const std::string password = admin::AddOperator(*store, args[2], NowMs());
    // AddOperator is not given the actor, so the audit row is written here, in its own
    // transaction. It records that a password was set, not the password.
    store->Transact([&](DbTx& tx) { admin::Audit(tx, by.who, "operator", args[2], "password set", by.reason, by.now); });
    std::cout << "operator " << args[2] << ", one-time password (shown only now): " << password << "\n";
    return 0;
  }
  if (cmd == "chain" && args.size() == 1)
    return settle::PrintChainReport(*store, settle::SealKeyOf(dataDir, *store), std::cout);
  if (cmd == "deploy" && args.size() == 1) {
    // Without a URL neither flag is required. With one, the chain id must be typed out, since the
    // default 1337 would otherwise be taken silently for a network the operator named.
    if (!chain.url.empty() && (!chain.chainIdGiven || chain.usdc.empty())) {
      std::cerr << "nft-service: deploy on --chain URL needs --chain-id N and --usdc ADDRESS\n";
      return 2;
    }
    return settle::DeployCommand(*store, settle::SealKeyOf(dataDir, *store), dataDir, chain.url, chain.chainId,
                                 chain.usdc, std::cout);
  }
  if (cmd == "status" && args.size() == 2 && (args[1] == "running" || args[1] == "stop")) {
    admin::SetServiceStatus(*store, by, args[1]);
    std::cout << "status " << args[1] << "\n";
    return 0;
  }
  // Digits only checks here: the text itself is passed on, and an argument it rejects falls
  // through to the usage text.
  if (cmd == "min-version" && args.size() == 2 && Digits(args[1], 18)) {
    admin::SetMinimumVersion(*store, by, args[1]);
    std::cout << "minimum version " << args[1] << "\n";
    return 0;
  }
  // Both grants need an existing wallet, so they share the address lookup, where a user id of 0
  // means there is none.
  if ((cmd == "grant" && args.size() == 4) || (cmd == "grant-hippo" && args.size() == 2)) {
    long long user = UserByAddress(*store, args[1]);
    if (!user) {
      std::cerr << "nft-service: no wallet " << args[1] << "\n";
      return 1;
    }
    if (cmd == "grant-hippo") {
      std::cout << "hippo " << admin::GrantHippoTo(*store, by, user, quality) << " granted\n";
      return 0;
    }
    // Negative decimals mark an unknown asset, which leaves units empty just as an unreadable
    // amount does, so both end in the usage text. The parsed value serves only as a check;
    // GrantMoney gets the amount as typed.
    int dec = AssetDecimals(args[2]);
    auto units = dec < 0 ? std::nullopt : ParseAmount(args[3], dec);
    if (!units) {
      std::cerr << kUsage;
      return 2;
    }
    admin::GrantMoney(*store, by, user, wallet ? "wallet" : "spend", args[2], args[3]);
    std::cout << "granted " << args[3] << " " << args[2] << (wallet ? " to the wallet" : " to spend") << "\n";
    return 0;
  }
  if (cmd == "revoke" && args.size() == 2) {
    long long user = UserByAddress(*store, args[1]);
    if (!user) {
      std::cerr << "nft-service: no wallet " << args[1] << "\n";
      return 1;
    }
    long long ended = admin::RevokeTokens(*store, by, user);
    std::cout << ended << " tokens of " << args[1] << " ended\n";
    return 0;
  }
  if (cmd == "wallets" && args.size() == 1) {
    for (const auto& w : ListWallets(*store)) {
      std::cout << w.id << " " << w.address << " \"" << w.name << "\" " << (w.email.empty() ? "-" : w.email) << " hippos "
                << w.hippos;
      for (const auto& [k, v] : w.balances) std::cout << " | " << k << " " << v;
      std::cout << "\n";
    }
    return 0;
  }
  if (cmd == "check-ledger" && args.size() == 1) {
    // A returned value describes the mismatch, and an empty one means the ledger agrees. The exit
    // code 1 lets a script notice a mismatch without reading the output.
    if (auto bad = CheckLedger(*store)) {
      std::cout << "ledger mismatch: " << *bad << "\n";
      return 1;
    }
    std::cout << "every balance equals its ledger\n";
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

// Prints the mailbox, one JSON object per line in the file. A file that cannot be opened yields no
// lines, so the command prints nothing and still returns 0.
int Mailbox(const fs::path& dataDir, int last) {
  std::ifstream in(MailboxFile(dataDir));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The sizes are compared before subtracting because size_t would wrap below zero. With 10 lines,
  // --last 3 starts at index 7, while --last 0 or --last 20 starts at 0 and prints them all.
  size_t from = last > 0 && lines.size() > static_cast<size_t>(last) ? lines.size() - static_cast<size_t>(last) : 0;
  for (size_t i = from; i < lines.size(); ++i) {
    // With exceptions turned off, a malformed line parses to a discarded value, which is not an
    // object and is skipped. Such lines still count towards --last, since the start was chosen
    // before parsing.
    auto j = nlohmann::json::parse(lines[i], nullptr, false);
    if (!j.is_object()) continue;
    std::cout << j.value("to", "") << " | " << j.value("subject", "") << " | " << j.value("body", "") << "\n";
  }
  return 0;
}

// CLI11 writes into these fields through references taken in AddOptions, so the object must stay
// in place until parsing is over. The initial values are the defaults for options not given; the
// two pointers refer to subcommands owned by the CLI::App.
struct Args {
  std::string dataDir, listen = "127.0.0.1:0", db, webRoot;
  double rateLimit = 50;
  int threads = ServiceOptions{}.threads;
  int perAddress = ServiceOptions{}.perAddress;
  double headSeconds = ServiceOptions{}.headMs / 1000.0;
  std::string serviceKey;
  bool quiet = false;
  std::string logFormat = "text";
  double levelSeconds = 20;
  long long gameVersion = 100;
  std::vector<std::string> adminArgs;
  std::string reason, adminListen;
  bool toWallet = false;
  long long quality = 2;
  int last = 0;
  ChainFlags chain;
  CLI::App* admin = nullptr;
  CLI::App* mailbox = nullptr;
};

// Binds each option to its field in Args. Options that also appear on a subcommand write to the
// same field, so "--data-dir D admin wallets" and "admin --data-dir D wallets" both set dataDir.
void AddOptions(CLI::App& app, Args& a) {
  app.add_option("--data-dir", a.dataDir, "data folder");
  app.add_option("--listen", a.listen, "HOST:PORT (port 0: a free one)");
  app.add_option("--admin-listen", a.adminListen,
                 "HOST:PORT of the operator console (default: with --listen, when that is on loopback, else 127.0.0.1:0)");
  app.add_option("--db", a.db, "postgresql://… (SQLite in the data folder when absent)");
  app.add_option("--web-root", a.webRoot, "folder served at /play/");
  app.add_option("--rate-limit", a.rateLimit, "requests per second per address (0: off)")
      ->check(engine::FiniteOption())
      ->check(CLI::Range(0.0, 1e9));
  app.add_option("--threads", a.threads, "requests served at once at most")->check(CLI::Range(1, 4096));
  app.add_option("--per-address", a.perAddress, "connections open at once from one address")
      ->check(CLI::Range(1, 100000));
  app.add_option("--head-seconds", a.headSeconds, "time a request's head may take to arrive")
      ->check(engine::FiniteOption())
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--service-key", a.serviceKey,
                 "the sealing key's file, 0600 (default: $CHASERUN_NFT_SERVICE_KEY, else service.key in the data folder)");
  app.add_flag("--quiet", a.quiet, "no log lines");
  app.add_option("--log-format", a.logFormat, "text, or json: one JSON object a line, one a request too")
      ->check(CLI::IsMember({"text", "json"}));
  app.add_option("--level-seconds", a.levelSeconds, "shortest level: one payout per this many seconds")
      ->check(engine::FiniteOption())
      ->check(CLI::Range(0.0, 3600.0));
  app.add_option("--game-version", a.gameVersion, "the game's Version written into the client overlay")
      ->check(CLI::Range(0LL, 1000000000000LL));

  // Registers the pair separately on the main program and on admin. Both write to the same fields,
  // but each app counts only its own occurrences, which is why main asks both whether --chain-id
  // was given.
  auto chainFlags = [&a](CLI::App* on) {
    on->add_option("--chain", a.chain.url, "an EVM JSON-RPC endpoint (https, or http on loopback)");
    on->add_option("--chain-id", a.chain.chainId, "its chain id")->check(CLI::Range(1ULL, 1ULL << 52));
  };
  chainFlags(&app);
  app.add_option("--contracts", a.chain.contracts, "JSON file with the \"usdc\" and \"hippo\" addresses on --chain");
  app.add_flag("--no-chain", a.chain.off, "settle nothing on a chain (withdrawals move to the stored wallet balance)");
  app.add_option("--confirmations", a.chain.confirmations, "blocks a settlement waits for")->check(CLI::Range(0, 1000));

  // No subcommand is required; main checks which one was parsed and serves when neither was.
  a.admin = app.add_subcommand("admin", "operator controls");
  chainFlags(a.admin);
  a.admin->add_option("--usdc", a.chain.usdc, "the network's USDC contract (deploy on --chain)");
  a.admin->add_option("--data-dir", a.dataDir, "data folder");
  a.admin->add_option("--db", a.db, "store URL");
  a.admin->add_flag("--wallet", a.toWallet, "grant to the wallet's balance instead of the spending balance");
  a.admin->add_option("--quality", a.quality, "quality of a granted hippo")->check(CLI::Range(1, 6));
  a.admin->add_option("--reason", a.reason, "why: written to the audit log with the change");
  // A positional list that takes the command word and its values together; Admin checks how many
  // there are.
  a.admin->add_option("args", a.adminArgs, "command and its values");

  a.mailbox = app.add_subcommand("mailbox", "print the development mailbox");
  a.mailbox->add_option("--data-dir", a.dataDir, "data folder");
  a.mailbox->add_option("--last", a.last, "only the last N messages")->check(CLI::Range(0, 1000000));
}

// Serves until SIGINT or SIGTERM.
int Serve(const fs::path& dir, const Args& a) {
  // The flags are checked before the service is built or store.url written, so a usage error
  // returns 2 without touching either.
  ServiceOptions opt;
  opt.dataDir = dir;
  if (!ParseListen(a.listen, opt.host, opt.port)) {
    std::cerr << "nft-service: --listen wants HOST:PORT\n" << kUsage;
    return 2;
  }
  if (!a.adminListen.empty()) {
    std::pair<std::string, int> at;
    if (!ParseListen(a.adminListen, at.first, at.second)) {
      std::cerr << "nft-service: --admin-listen wants HOST:PORT\n" << kUsage;
      return 2;
    }
    opt.adminListen = at;
  }
  opt.db = a.db;
  if (!a.webRoot.empty()) opt.webRoot = a.webRoot;
  opt.rateLimit = a.rateLimit;
  opt.threads = a.threads;
  opt.perAddress = a.perAddress;
  std::string serviceKey = a.serviceKey;
  // The flag beats the environment variable, and a variable set to nothing counts as unset. When
  // both are empty, opt.serviceKey keeps its default.
  if (serviceKey.empty())
    if (const char* env = std::getenv("CHASERUN_NFT_SERVICE_KEY"); env && *env) serviceKey = env;
  if (!serviceKey.empty()) opt.serviceKey = serviceKey;
  // AddOptions limits the value to 3600 seconds, so at most 3,600,000 ms reach the int. Fractions
  // of a millisecond are cut off.
  opt.headMs = static_cast<int>(a.headSeconds * 1000);
  opt.quiet = a.quiet;
  opt.jsonLog = a.logFormat == "json";
  opt.gameVersion = a.gameVersion;
  opt.rules.levelMs = static_cast<long long>(a.levelSeconds * 1000);
  const ChainFlags& chain = a.chain;
  if (!chain.url.empty() && chain.off) {
    std::cerr << "nft-service: --chain and --no-chain exclude each other\n" << kUsage;
    return 2;
  }
  if (!chain.url.empty() && !chain.chainIdGiven) {
    std::cerr << "nft-service: --chain needs --chain-id N\n" << kUsage;
    return 2;
  }
  if (!chain.contracts.empty() && chain.url.empty()) {
    std::cerr << "nft-service: --contracts goes with --chain URL\n" << kUsage;
    return 2;
  }
  opt.chain.chainId = chain.chainId;
  opt.chain.contractsFile = chain.contracts;
  opt.chain.confirmations = chain.confirmations;
  // A URL selects the external chain. With --no-chain, or when the development chain is not
  // available, mode is left at the default of ChainOptions.
  if (!chain.url.empty()) {
    opt.chain.mode = settle::ChainOptions::Mode::External;
    opt.chain.url = chain.url;
  } else if (!chain.off) {
    // The development chain by default; without node or its npm packages the service still
    // serves, settling nothing on a chain, and says why.
    std::string why;
    if (chain::DevChainAvailable(chain::DefaultChainDir(), &why))
      opt.chain.mode = settle::ChainOptions::Mode::Dev;
    else
      std::cerr << "nft-service: no development chain (" << why << "): settling nothing on a chain\n";
  }

  // Signals are taken by one thread, so that the server stops cleanly.
  sigset_t set;
  // The mask must be set before the service and the waiter exist, because new threads inherit it.
  // A thread started earlier could take SIGINT or SIGTERM with the default action and end the
  // process at once instead of leaving the signal to sigwait.
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  Service service(opt);
  // Written only after the Service constructor has returned, so a constructor that throws leaves
  // the remembered URL as it was. The mode limits the file to its owner, as a database URL can
  // carry a password.
  if (!a.db.empty()) WriteFileAtomic(dir / "store.url", a.db + "\n", 0600);
  // Binding comes before the addresses are printed, since with port 0 the real port is known only
  // once the socket is bound.
  service.Bind();
  std::cout << "nft-service listening on " << service.BaseUrl() << std::endl;
  std::cout << "nft-service console on " << service.ConsoleUrl() << std::endl;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&set, &sig);
    // A signal may come before the server listens: ask until it has stopped.
    while (!done) {
      service.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  service.Run();
  // Run may also return without a signal, leaving the waiter blocked in sigwait. Setting done
  // first and then sending it SIGTERM wakes it and lets it skip its loop; the join must come
  // before the locals it captured by reference go away.
  done = true;
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("the local NFT service");
  Args a;
  AddOptions(app, a);
  try {
    // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
    // would be reported as an error with exit code 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "nft-service: " << e.what() << "\n" << kUsage;
    return 2;
  }
  fs::path dir = a.dataDir.empty() ? DefaultDataDir() : fs::path(a.dataDir);
  try {
    // Has to be set before Admin or Serve runs, as both refuse a chain URL whose id was not given
    // explicitly.
    a.chain.chainIdGiven = app.count("--chain-id") > 0 || a.admin->count("--chain-id") > 0;
    if (a.admin->parsed()) return Admin(dir, a.db, a.adminArgs, a.toWallet, a.quality, a.chain, a.reason);
    if (a.mailbox->parsed()) return Mailbox(dir, a.last);
    return Serve(dir, a);
  } catch (const admin::ActionRefused& e) {
    std::cerr << "nft-service: " << e.msg << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "nft-service: " << e.what() << "\n";
    return 1;
  }
}
