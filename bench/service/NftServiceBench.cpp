// Load on the local NFT service: requests per second and p50/p99 latency of "server:status", a
// registration, a login and "game:earnedCalculation" at 1, 16 and 128 keep-alive clients. The
// service runs as its own process pinned to --cores; the clients run on the cores this process
// may use (an outer taskset) less those. Logins and earnings go round --players preloaded players
// (hippos with stamina enough for every row, a live token each); on SQLite the store's bytes a
// player are printed. Beside each row: the load average, the service's CPU and RSS. Ceilings in
// the same run: a static file through the same TLS front, and the registration's arithmetic
// alone on a service core.
//   build/bench_nft_service [--postgres | --db postgresql://…] [--seconds S] [--clients 1,16,128] [--cores 0,1]
//                           [--players 100000]
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>
#include <thread>

#include <openssl/evp.h>

#include "service/Crypto.h"
#include "service/DevPostgres.h"
#include "service/Pki.h"
#include "service/SealingKey.h"
#include "service/Store.h"
#include "service/Wallet.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Where a server listens and the authority that signed its certificate. Port 0 means not known
// yet: main polls until the service has printed a real one.
struct Target {
  int port = 0;
  fs::path ca;
};

// Only sets the client up; the connection and its TLS handshake come with the first request, which
// is why Run makes a warm-up call. Without TCP_NODELAY small requests could wait for earlier data
// to be acknowledged, and that wait would show as latency.
std::unique_ptr<httplib::SSLClient> Connect(const Target& t) {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", t.port);
  c->set_ca_cert_path(t.ca.c_str());
  c->enable_server_certificate_verification(true);
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  c->set_read_timeout(30);
  return c;
}

// Parameters go into the form body of a POST or the query of a GET. No response gives a null value
// and a body that isn't JSON gives a discarded one, without an exception; neither is an object, so
// `check` and `checkOk` in main turn both into a failure. The HTTP status isn't looked at.
json Call(httplib::SSLClient& c, bool post, const std::string& word, const httplib::Params& p, const std::string& token) {
  httplib::Headers h;
  if (!token.empty()) h.emplace("authorization", token);
  auto r = post ? c.Post(("/api/v1/" + word).c_str(), h, p) : c.Get(("/api/v1/" + word).c_str(), p, h);
  if (!r) return nullptr;
  return json::parse(r->body, nullptr, false);
}

// "0,2-5" as taskset reads it; none when it is not such a list.
std::optional<std::vector<int>> ParseCpuList(const std::string& text) {
  std::vector<int> out;
  size_t at = 0;
  // Runs up to and including the text's size, so an empty text or a trailing comma yields an empty
  // part, which is refused below: "0," ends at position 2 with nothing in it.
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dash = part.find('-');
    char* end = nullptr;
    long lo = std::strtol(part.c_str(), &end, 10), hi = lo;
    // strtol would skip blanks and take a sign, so the first character has to be a digit.
    if (part.empty() || !std::isdigit(static_cast<unsigned char>(part[0]))) return std::nullopt;
    if (dash != std::string::npos) {
      // The first number must end right at the dash, and a digit must follow it: "2x-5" and "2-"
      // are refused. For "2-" the character looked at is the string's closing NUL.
      if (end != part.c_str() + dash || !std::isdigit(static_cast<unsigned char>(part[dash + 1]))) return std::nullopt;
      hi = std::strtol(part.c_str() + dash + 1, &end, 10);
    }
    // Whatever is left after the last number spoils the part. The upper bound keeps each core a
    // valid index for CPU_SET. "2-5" passes with lo 2 and hi 5 and adds 2, 3, 4 and 5.
    if (*end != '\0' || lo > hi || hi >= CPU_SETSIZE) return std::nullopt;
    for (long c = lo; c <= hi; ++c) out.push_back(static_cast<int>(c));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// CPU seconds (user + system) and resident MB of a process, from /proc.
struct Usage {
  // The CPU seconds count from the start of the process, so a row's use is the difference of two
  // readings; the resident size is a reading of the moment.
  double cpuSeconds = 0, rssMb = 0;
};
// One process's own figures; with its children's (nginx's workers) summed in.
Usage UsageOf(pid_t pid, bool withChildren = true) {
  Usage u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold blanks or a ')', so the fields
  // are counted from the last one. A process that is gone gives an empty text and a usage of zero.
  auto close = all.rfind(')');
  if (close == std::string::npos) return u;
  std::istringstream rest(all.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  // The text after the name begins with field 3, the state; fields 14 and 15 are the user and
  // system time in clock ticks. At 100 ticks a second, 250 ticks are 2.5 s.
  for (int i = 3; i <= 15 && rest >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  u.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // The line gives kB after the six characters of "VmRSS:"; atof skips the blanks and stops at the
  // unit.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) u.rssMb = std::atof(line.c_str() + 6) / 1024.0;
  if (!withChildren) return u;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    // In /proc only the names made wholly of digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto end = text.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(text.substr(end + 2));
    std::string state;
    long long parent = 0;
    // State and parent id are the first two fields after the name. Only direct children are added,
    // since the call for each child passes false and doesn't look for children of its own.
    if (fields >> state >> parent && parent == pid) {
      Usage c = UsageOf(std::atoi(name.c_str()), false);
      u.cpuSeconds += c.cpuSeconds;
      u.rssMb += c.rssMb;
    }
  }
  return u;
}

// The first figure of the file, the average over one minute; 0 when it can't be read. Main takes
// it before a row starts, so it tells how busy the machine was beforehand.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

// The rate and the percentiles (in ms) take in failed calls as well, so they have to be read
// together with `failures`, which also counts a failed warm-up call.
struct Result {
  double perSecond, p50, p99;
  long long failures;
  double serviceCpu, rssMb;  // the service's CPU in cores over the row; its RSS at the end
};

// Runs `op` from `clients` threads, each with its own connection, until a common deadline, then
// merges their latencies. `service` is the process whose CPU and memory are charged to the row, so
// it must be the one behind `t`. `op` reports a failure by throwing, and is called from many
// threads at once.
Result Run(const Target& t, pid_t service, int clients, double seconds,
           const std::function<void(httplib::SSLClient&, int, long long)>& op) {
  // One list for each thread, so the threads record without a lock; they are read only after the
  // joins.
  std::vector<std::vector<double>> lat(static_cast<size_t>(clients));
  std::atomic<long long> failures{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // Fixed before the threads start, with half a second added to the row's length for starting them
  // and connecting.
  auto end = Clock::now() + std::chrono::duration<double>(seconds + 0.5);
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      auto c = Connect(t);
      try {
        // The number -1 marks the call before the counted ones, which start at 0.
        op(*c, i, -1);  // warm the connection (TLS handshake) outside the measurement
      } catch (...) {
        ++failures;
      }
      while (!go) std::this_thread::yield();
      // The deadline is tested before a call, not during it, so the last call of each client runs
      // to its end and is counted.
      for (long long n = 0; Clock::now() < end; ++n) {
        auto t0 = Clock::now();
        // An exception that left the thread's function would end the whole program; here it costs
        // one failure and the client carries on.
        try {
          op(*c, i, n);
        } catch (...) {
          ++failures;
        }
        lat[static_cast<size_t>(i)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    });
  // The walk through /proc takes time of its own, so it is done before the row's clock starts, and
  // the second one after the elapsed time is taken.
  Usage before = UsageOf(service);
  auto start = Clock::now();
  go = true;
  for (auto& th : threads) th.join();
  // The rate divides by the time really taken, because the deadline has its extra half second and
  // the last calls may run past it.
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  Usage after = UsageOf(service);
  std::vector<double> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  // Takes the sample at the rounded-down position: of 250 samples p50 is all[125] and p99 is
  // all[247]. The cap keeps the index inside the list, and a row without samples gives 0.
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
  };
  // CPU seconds over elapsed seconds are cores in use: 5 CPU seconds in 2.5 s are 2 cores.
  return {static_cast<double>(all.size()) / elapsed,        pct(0.50),  pct(0.99), failures.load(),
          (after.cpuSeconds - before.cpuSeconds) / elapsed, after.rssMb};
}

// Milliseconds per call of `fn`, run for about `seconds` on the calling thread.
double MsPerCall(double seconds, const std::function<void()>& fn) {
  // The number of calls is the divisor, so `seconds` must be long enough for one call to start;
  // main passes 0.5. 250 calls in 0.5 s give 2 ms. The clock is read before each call and is part
  // of the figure, which is negligible only for a `fn` far slower than that reading.
  long long n = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (; Clock::now() < end; ++n) fn();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / static_cast<double>(n);
}

// The seed's rounds through OpenSSL's general call (the HMAC key padded again every round).
std::string GeneralPbkdf2(const std::string& phrase) {
  std::string out(64, '\0');
  const std::string salt = "mnemonic";
  // The parameters of a BIP-39 seed without a passphrase: the salt is the bare word, with 2048
  // rounds of HMAC-SHA512. The 64 bytes asked for are exactly one SHA-512 block, so the rounds run
  // once.
  PKCS5_PBKDF2_HMAC(phrase.data(), static_cast<int>(phrase.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<int>(salt.size()), 2048, EVP_sha512(), 64, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// The store at the version the service made, never upgraded by this program (a service built
// before a migration is measured as it is).
std::unique_ptr<nftservice::Store> OpenAsMade(const std::string& url) {
  const auto& all = nftservice::Migrations();
  // Tries the first migration alone, then the first two, and so on, counting on OpenStore to throw
  // a runtime_error while the list is too short for the store. Going upwards matters: a list
  // longer than the store's own would upgrade it. The error of the full list is passed on.
  for (size_t n = 1; n <= all.size(); ++n) try {
      return nftservice::OpenStore(url, 1, std::vector<nftservice::Migration>(all.begin(), all.begin() + n));
    } catch (const std::runtime_error&) {
      if (n == all.size()) throw;
    }
  // Reached only when the list of migrations is empty, as the last round of the loop either
  // returns or throws.
  throw std::runtime_error("no migrations");
}

// The same number gives the same phrase in every run. The first 16 bytes of the hash are 128 bits
// of entropy, which BIP-39 turns into 12 words.
std::string PlayerPhrase(int i) {
  return nftservice::MnemonicFromEntropy(nftservice::Sha256("bench player " + std::to_string(i)).substr(0, 16));
}

// A hash as the store keeps it: bytes from schema 7 on, hex text before (a service built before
// is measured with the store it made).
nftservice::DbValue StoredHash(nftservice::Store& store, const std::string& bytes) {
  // Read once and kept for the whole process, whichever store is passed later; main opens just
  // one.
  static const long long version = nftservice::SchemaVersion(store);
  if (version >= 7) return nftservice::DbBytes{bytes};
  return nftservice::Hex(bytes);
}

// `count` players copied from the registered player `model` (its sealed rows, hippo and balances),
// each with its own phrase, and hippos with stamina for every row, in one transaction. Returns
// the first new id.
long long Preload(nftservice::Store& store, const std::string& sealKey, long long model, int count,
                  std::vector<std::string>& phrases) {
  using nftservice::DbParams;
  long long first = 0;
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Each player brings two parameters and the model's id is one more, so a full statement has
  // 1001. 1200 players go in as 500, 500 and 200.
  const int chunk = 500;
  // PostgreSQL reads the VALUES list's parameters as text: the index column says it is bytes.
  const bool bytea = store.Kind() == "postgresql" && std::holds_alternative<nftservice::DbBytes>(StoredHash(store, ""));
  const std::string index = bytea ? "CAST(v.column2 AS BYTEA)" : "v.column2";
  store.Transact([&](nftservice::DbTx& tx) {
    for (int at = 0; at < count; at += chunk) {
      // The one row of the model is joined with the VALUES list, so each listed pair becomes a
      // user with its own address and phrase hash and the model's other columns. column1 and
      // column2 are the names the database itself gives to the columns of VALUES.
      std::string sql =
          "INSERT INTO users (address, phrase_hash, phrase_sealed, key_sealed, name, avatar, country, timezone, gid,"
          " created) SELECT v.column1, " +
          index +
          ", u.phrase_sealed, u.key_sealed, u.name, u.avatar, u.country, u.timezone, u.gid,"
          " u.created FROM users u, (VALUES ";
      DbParams p;  // placeholders are numbered in order of first use
      for (int i = at; i < std::min(count, at + chunk); ++i) {
        // Appended in order, so phrases[i] belongs to player i as long as the list comes in empty;
        // the login row picks its phrases by that index.
        phrases.push_back(PlayerPhrase(i));
        char address[43];
        // The buffer holds "0x", 40 hex digits and the closing NUL. Player 0 gets the address
        // ending in 1, and each later player the next number, so no two are alike.
        std::snprintf(address, sizeof address, "0x%040x", i + 1);
        p.emplace_back(std::string(address));
        // A login sends only the phrase, so this value has to be the keyed hash the service
        // computes from it; hence the service's own sealing key and the "phrase:" prefix.
        p.emplace_back(StoredHash(store, nftservice::HmacSha256(sealKey, "phrase:" + phrases.back())));
        // Both values are already in `p`, so its size is the number of the hash and one less that
        // of the address: ($1, $2), then ($3, $4).
        sql += (i == at ? "($" : ", ($") + std::to_string(p.size() - 1) + ", $" + std::to_string(p.size()) + ")";
      }
      p.emplace_back(model);
      sql += ") AS v WHERE u.id = $" + std::to_string(p.size());
      tx.Exec(sql, p);
    }
    // The new users are taken to be those after the model, in one unbroken run of ids:
    // PreloadTokens counts on first + i being player i. Main sends the service no request between
    // registering the model and the end of the preload.
    first = tx.Exec("SELECT MIN(id) FROM users WHERE id > $1", {model})[0].Int(0);
    // Copies the hippo the model is using once for each new user, with health and stamina counted
    // from now. A model without one in use would match no row and leave the new users without a
    // hippo.
    tx.Exec(
        "INSERT INTO hippos (owner, name, level, quality, category, type, image, description, nft_id, eff_lo, eff_hi,"
        " health_days, health_start, stamina_max, stamina, stamina_time, avatar, token_id, mint_time, create_time)"
        " SELECT u.id, h.name, h.level, h.quality, h.category, h.type, h.image, h.description, h.nft_id, h.eff_lo,"
        " h.eff_hi, h.health_days, CAST($1 AS BIGINT), 1000000, 1000000, CAST($1 AS BIGINT), h.avatar, h.token_id, h.mint_time, h.create_time"
        " FROM users u, hippos h WHERE u.id >= $2 AND h.id = (SELECT using_hippo FROM users WHERE id = $3)",
        {now, first, model});
    // Each has one hippo; a join, not MIN(id) a row (which PostgreSQL answers by walking the key).
    tx.Exec("UPDATE users SET using_hippo = h.id FROM hippos h WHERE h.owner = users.id AND users.id >= $1", {first});
    // Each balance row of the model is repeated for each new user: 3 rows and 1000 users make
    // 3000.
    tx.Exec(
        "INSERT INTO balances (user_id, account, asset, amount) SELECT u.id, b.account, b.asset, b.amount"
        " FROM users u, balances b WHERE u.id >= $1 AND b.user_id = $2",
        {first, model});
  });
  return first;
}

// A live token for each preloaded player, written straight into the store.
std::vector<std::string> PreloadTokens(nftservice::Store& store, long long first, int count) {
  std::vector<std::string> tokens;
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const int chunk = 500;
  store.Transact([&](nftservice::DbTx& tx) {
    for (int at = 0; at < count; at += chunk) {
      std::string sql = "INSERT INTO tokens (hash, user_id, created, expires) VALUES ";
      nftservice::DbParams p;
      for (int i = at; i < std::min(count, at + chunk); ++i) {
        // 32 random bytes as 64 hex digits. The hash below is taken of this text, not of the raw
        // bytes, since the text is what goes into the authorization header.
        tokens.push_back(nftservice::Hex(nftservice::RandomBytes(32)));
        // The first row uses $1 to $4; the later ones bring only a hash and a user and share the
        // two times at $3 and $4. With four values in `p` the second row is ($5, $6, $3, $4), and
        // 500 rows need 1002 parameters instead of 2000.
        sql += i == at ? "($1, $2, $3, $4)"
                       : ", ($" + std::to_string(p.size() + 1) + ", $" + std::to_string(p.size() + 2) + ", $3, $4)";
        p.emplace_back(StoredHash(store, nftservice::Sha256(tokens.back())));
        p.emplace_back(first + i);
        // Has to follow the first row's hash and user, so that the times land at $3 and $4. The
        // tokens expire 86400000 ms, one day, after they were created.
        if (i == at) p.insert(p.end(), {now, now + 86400000LL});
      }
      tx.Exec(sql, p);
    }
  });
  return tokens;
}

// Bytes of the SQLite store a player, in all and by table (with its indexes); empty on PostgreSQL.
std::string StoreBytesPerPlayer(nftservice::Store& store, int players) {
  if (store.Kind() != "sqlite") return "";
  // dbstat lists the pages of tables and indexes under their own names; the join puts an index
  // under its table. The schema table has no entry for itself, so COALESCE keeps it under its own
  // name.
  nftservice::DbResult r = store.Read(
      "SELECT COALESCE(s.tbl_name, d.name) AS t, SUM(d.pgsize) AS bytes FROM dbstat d LEFT JOIN sqlite_schema s"
      " ON s.name = d.name GROUP BY t ORDER BY bytes DESC");
  long long all = 0;
  std::string parts;
  for (const auto& row : r.rows) {
    all += row.Int("bytes");
    if (row.Int("bytes") >= players)  // tables of a byte a player or more
      parts += " " + row.Str("t") + " " + std::to_string(row.Int("bytes") / players);
  }
  // The total includes the small tables left out of the list, so it can exceed the sum of the
  // parts. Divisions round down: 90000000 bytes for 100000 players are 900 B. substr(1) drops the
  // blank before the first name.
  return "store " + std::to_string(all / players) + " B a player (" + parts.substr(1) + ")";
}

// nginx (Debian's) on the same cores serving the same file over TLS with a certificate of the
// service's own authority: the ceiling of a request that does no work. Its pid, or 0 without nginx.
pid_t StartNginx(const fs::path& dir, const fs::path& web, const std::string& cores, int workers, int& port) {
  const char* candidates[] = {"/usr/sbin/nginx", "/usr/bin/nginx"};
  std::string nginx;
  // Doesn't stop at a match, so the later path wins when both exist.
  for (const char* c : candidates)
    if (fs::exists(c)) nginx = c;
  if (nginx.empty()) return 0;
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Port 0 lets the kernel choose a free one, which getsockname then reads back. The socket is
  // closed afterwards so that nginx can listen there itself.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&a), &len))
    return close(s), 0;
  port = ntohs(a.sin_port);
  close(s);
  const fs::path n = dir / "nginx";
  fs::create_directories(n);
  const std::string cert = "cd '" + n.string() +
                           "' && openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                           " -keyout key.pem -subj /O=bench -out req.csr 2>/dev/null && printf"
                           " 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && openssl x509 -req -in req.csr -CA ../ca.pem"
                           " -CAkey ../ca.key -CAcreateserial -days 2 -extfile ext.cnf -out cert.pem 2>/dev/null";
  if (std::system(cert.c_str()) != 0) return 0;
  // "daemon off" keeps nginx in the forked process, so the pid returned is the one to measure,
  // stop and wait for. The temporary paths lie in the run's own folder, so no system folder has to
  // be writable. The high request limit keeps connections open for a whole row, and /play/ makes
  // the URL the same as on the service. The unnamed stream closes at the end of the statement, so
  // the file is complete before the fork.
  std::ofstream(n / "nginx.conf")
      << "daemon off;\nworker_processes " << workers << ";\npid " << (n / "nginx.pid").string() << ";\nerror_log "
      << (n / "error.log").string() << ";\nevents { worker_connections 4096; }\nhttp {\n access_log off;\n"
      << " client_body_temp_path " << n.string() << ";\n proxy_temp_path " << n.string() << ";\n fastcgi_temp_path "
      << n.string() << ";\n uwsgi_temp_path " << n.string() << ";\n scgi_temp_path " << n.string()
      << ";\n keepalive_requests 100000000;\n keepalive_timeout 300s;\n server {\n  listen 127.0.0.1:" << port
      << " ssl;\n  ssl_certificate " << (n / "cert.pem").string() << ";\n  ssl_certificate_key "
      << (n / "key.pem").string() << ";\n  root " << web.string() << ";\n  location /play/ { alias " << web.string()
      << "/; }\n }\n}\n";
  pid_t pid = fork();
  if (pid == 0) {
    // The signal set here survives the exec, so nginx is told to stop if the benchmark dies first.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<std::string> args{"taskset", "-c", cores, nginx, "-p", n.string(), "-c", (n / "nginx.conf").string()};
    std::vector<char*> cargs;
    for (auto& x : args) cargs.push_back(x.data());
    cargs.push_back(nullptr);
    // taskset sets the cores and then becomes nginx in the same process, so the pid stays valid.
    // If the exec fails, _exit leaves without running the parent's exit handlers or flushing its
    // copied buffers.
    execvp("taskset", cargs.data());
    _exit(127);
  }
  // Up to 100 tries 50 ms apart, about 5 s; a connection that is accepted shows that nginx
  // listens.
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int c = socket(AF_INET, SOCK_STREAM, 0);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool up = connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(c);
    if (up) return pid;
  }
  // It never answered: stopped and reaped, and reported like a machine without nginx.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("NFT service load benchmark");
  std::string db, cores = "0,1", service = "";
  double seconds = 3;
  int players = 100000;
  std::vector<int> clientCounts{1, 16, 128};
  app.add_option("--db", db, "postgresql://… (SQLite in a fresh data folder when absent)");
  app.add_option("--seconds", seconds, "seconds per measurement");
  app.add_option("--clients", clientCounts, "keep-alive client counts")->delimiter(',');
  app.add_option("--cores", cores, "cores the service is pinned to (taskset list)");
  app.add_option("--service", service, "the nft-service program (default: beside this one)");
  app.add_option("--players", players, "players preloaded for the login and earnings rows")
      ->check(CLI::Range(1, 10000000));
  bool throwaway = false;
  app.add_flag("--postgres", throwaway, "serve a throwaway PostgreSQL cluster made for the run");
  CLI11_PARSE(app, argc, argv);
  auto serviceCores = ParseCpuList(cores);
  // Checked before a process or folder is made, so a wrong list leaves nothing to clear away.
  if (!serviceCores || serviceCores->empty()) {
    std::cerr << "--cores: not a core list such as 0,1 or 2-3: " << cores << "\n";
    return 2;
  }
  // The clients take the cores this process may use (an outer taskset) less the service's.
  cpu_set_t allowed, clientSet;
  CPU_ZERO(&allowed);
  CPU_ZERO(&clientSet);
  sched_getaffinity(0, sizeof allowed, &allowed);
  std::string clientCores;
  // With cores 0 to 3 allowed and "0,1" for the service, the clients get "2,3". Keeping the two
  // apart stops the load from taking CPU time from what it measures.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed) && std::find(serviceCores->begin(), serviceCores->end(), c) == serviceCores->end()) {
      CPU_SET(c, &clientSet);
      clientCores += (clientCores.empty() ? "" : ",") + std::to_string(c);
    }
  if (clientCores.empty()) {
    std::cerr << "no core is left for the clients beside the service's " << cores << "\n";
    return 2;
  }
  // Declared at this level so that the cluster is held until main returns; its address replaces
  // whatever --db gave.
  std::unique_ptr<nftservice::ThrowawayPostgres> pg;
  if (throwaway) {
    pg = std::make_unique<nftservice::ThrowawayPostgres>();
    if (pg->url().empty()) {
      std::cerr << "no PostgreSQL cluster: " << pg->why() << "\n";
      return 1;
    }
    db = pg->url();
  }
  if (service.empty()) service = (fs::path(argv[0]).parent_path() / "nft-service").string();

  // The process id keeps runs at the same time apart; an old folder left under the same id is
  // cleared first.
  fs::path dir = fs::temp_directory_path() / ("nftsvc-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  // The static file sits outside the data folder (0700) where nginx's workers can read it.
  const fs::path web = dir.string() + "-web";
  fs::create_directories(dir);
  fs::create_directories(web);
  std::ofstream(web / "static.txt") << "chaserun\n";
  fs::path out = dir / "out.txt";
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a benchmark stopped half-way leaves no service behind
    // The service prints its address to standard output; in this file the parent can poll for it.
    freopen(out.c_str(), "w", stdout);
    // Every client comes from 127.0.0.1: the cap on connections per address is raised.
    std::vector<std::string> args{
        "taskset",  "-c",          cores,          service,      "--data-dir",      dir.string(),
        "--listen", "127.0.0.1:0", "--rate-limit", "0",          "--level-seconds", "0",
        "--quiet",  "--no-chain",  "--web-root",   web.string(), "--per-address",   "4096"};
    // Without --db the service keeps its SQLite store in the data folder, where it is opened again
    // further down as nft.sqlite.
    if (!db.empty()) {
      args.push_back("--db");
      args.push_back(db);
    }
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execvp("taskset", cargs.data());
    _exit(127);
  }
  Target t;
  for (int i = 0; i < 200 && !t.port; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string line;
    if (std::getline(in, line)) {
      auto at = line.rfind(':');
      if (at != std::string::npos) t.port = std::atoi(line.c_str() + at + 1);
    }
  }
  if (!t.port) {
    std::cerr << "the service did not start\n";
    kill(pid, SIGTERM);
    return 1;
  }
  t.ca = dir / "ca.pem";
  Target staticTarget{0, dir / "ca.pem"};
  // The same cores as the service and one worker for each, so the two static rows can be compared.
  const pid_t nginx = StartNginx(dir, web, cores, static_cast<int>(serviceCores->size()), staticTarget.port);
  // Applies to this thread, and threads started later inherit it, so each client thread of Run
  // stays off the service's cores.
  sched_setaffinity(0, sizeof clientSet, &clientSet);

  nftservice::RegistrationKey key(dir / "registration.key");
  // Encrypted once and sent again with each registration, so the clients spend no time on it while
  // they are measured; the service still has to decrypt it each time.
  const std::string payload = nftservice::Base64(key.Encrypt(R"({"countryCode":"NL","timezone":"+01:00"})"));
  const httplib::Params regFields{{"gid", "1011"}, {"data", payload}};

  // One player registered through the service is the model of the preloaded ones.
  long long model = 0;
  {
    auto c = Connect(t);
    json r = Call(*c, true, "wallet:register", regFields, "");
    if (!r.is_object() || !r["data"].contains("userId")) {
      std::cerr << "the first registration failed\n";
      kill(pid, SIGTERM);
      return 1;
    }
    model = r["data"]["userId"];
  }
  std::vector<std::string> phrases;
  // A second handle on the store of the running service; the preload goes around its API, which
  // would have to do a full registration for each player.
  auto store = OpenAsMade(db.empty() ? (dir / "nft.sqlite").string() : db);
  auto preloadStart = Clock::now();
  const long long first = Preload(*store, nftservice::LoadSealingKey(dir / "service.key"), model, players, phrases);
  // A live token each, for the earnings rows.
  const std::vector<std::string> tokens = PreloadTokens(*store, first, players);
  const double preloadSeconds = std::chrono::duration<double>(Clock::now() - preloadStart).count();
  const std::string storeSize = StoreBytesPerPlayer(*store, players);
  std::atomic<long long> next{0};
  // One counter for all clients and rows, so calls go round the players in turn: with 100000
  // players call number 100000 is player 0 again. Neighbouring calls hit different players, so
  // they don't contend for the same row.
  auto player = [&] { return static_cast<size_t>(next.fetch_add(1) % players); };

  // Accepts a refusal as long as it is a well-formed reply; `checkOk` also wants success to be
  // true.
  auto check = [](const json& r) {
    if (!r.is_object() || !r.contains("success")) throw std::runtime_error("no reply");
  };
  auto checkOk = [](const json& r) {
    if (!r.is_object() || r.value("success", false) != true) throw std::runtime_error("refused");
  };
  auto staticFile = [](httplib::SSLClient& c, int, long long) {
    auto r = c.Get("/play/static.txt");
    if (!r || r->status != 200) throw std::runtime_error("no file");
  };
  struct Op {
    const char* name;
    std::function<void(httplib::SSLClient&, int, long long)> fn;
  };
  std::vector<Op> ops;
  // The static rows must come first: server:status is set against the rate they leave in
  // staticRate.
  if (nginx) ops.push_back({"nginx static (ceiling)", staticFile});
  ops.push_back({"service static file", staticFile});
  for (Op op : std::initializer_list<Op>{
           {"server:status",
            [&](httplib::SSLClient&c, int, long long) { check(Call(c, false, "server:status", {}, "")); }},
           {"wallet:register",
            [&](httplib::SSLClient&c, int, long long) { checkOk(Call(c, true, "wallet:register", regFields, "")); }},
           {"wallet:login",
            [&](httplib::SSLClient&c, int, long long) {
              checkOk(Call(c, true, "wallet:login", {{"mnemonic", phrases[player()]}}, ""));
            }},
           {"game:earnedCalculation", [&](httplib::SSLClient&c, int, long long) {
              checkOk(Call(c, true, "game:earnedCalculation", {}, tokens[player()]));
            }}})
    ops.push_back(op);

  // The registration's arithmetic alone, on one of the service's cores while it is idle.
  double msRsa = 0, msGeneral = 0, msPbkdf2 = 0, msDerive = 0, msSeal = 0;
  // A thread of its own because the pinning holds for one thread: main keeps the clients' cores,
  // which the threads of Run inherit later.
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(serviceCores->front(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const std::string cipher = *nftservice::FromBase64(payload), phrase = PlayerPhrase(0);
    // Worked out before the timing, so the derivation below is measured without the cost of the
    // seed.
    const std::string seed = nftservice::SeedFromMnemonic(phrase), sealKey = nftservice::RandomBytes(32);
    msRsa = MsPerCall(0.5, [&] { key.Decrypt(cipher); });
    msGeneral = MsPerCall(0.5, [&] { GeneralPbkdf2(phrase); });
    msPbkdf2 = MsPerCall(0.5, [&] { nftservice::SeedFromMnemonic(phrase); });
    msDerive = MsPerCall(0.5, [&] {
      nftservice::EthereumAccountFromSeed(seed);
      nftservice::MnemonicFromEntropy(nftservice::RandomBytes(16));
    });
    msSeal = MsPerCall(0.5, [&] {
      nftservice::Seal(sealKey, phrase);
      nftservice::Seal(sealKey, nftservice::Hex(seed.substr(0, 32)));
      nftservice::HmacSha256(sealKey, "phrase:" + phrase);
    });
  }).join();
  const double n = static_cast<double>(serviceCores->size());
  // The times of the steps add up to one registration on one core: 2.5 ms in all are 400 a second,
  // and 800 on two cores.
  const double arithmetic = 1000.0 / (msRsa + msPbkdf2 + msDerive + msSeal) * n;
  const double arithmeticGeneral = 1000.0 / (msRsa + msGeneral + msDerive + msSeal) * n;

  std::printf("store %s, service on cores %s, clients on cores %s, %.1f s per row, %d players preloaded in %.1f s\n",
              db.empty() ? "sqlite" : "postgresql", cores.c_str(), clientCores.c_str(), seconds, players, preloadSeconds);
  if (!storeSize.empty()) std::printf("%s\n", storeSize.c_str());
  std::printf(
      "registration arithmetic on core %d: RSA decryption %.3f ms, seed %.3f ms (OpenSSL's general call"
      " %.3f ms), derivation %.3f ms, sealing %.3f ms = %.0f/s on %d cores (%.0f/s with the general call)\n",
      serviceCores->front(), msRsa, msPbkdf2, msGeneral, msDerive, msSeal, arithmetic, static_cast<int>(n),
      arithmeticGeneral);
  std::printf("%-24s %7s %11s %8s %8s %8s %8s %7s %7s %9s\n", "operation", "clients", "requests/s", "p50 ms", "p99 ms",
              "failed", "load", "cpu", "rss MB", "ceiling");
  if (!nginx) std::printf("no nginx (Debian package nginx): the service's own static file is the ceiling\n");
  std::map<int, double> staticRate;
  for (const auto& op : ops) {
    const std::string name = op.name;
    const bool onNginx = name == "nginx static (ceiling)";
    for (int clients : clientCounts) {
      const double load = LoadAverage();
      // The row for nginx has to charge nginx's process, with its workers as children, and not the
      // service's.
      Result r = Run(onNginx ? staticTarget : t, onNginx ? nginx : pid, clients, seconds, op.fn);
      std::string ratio;
      // Kept by number of clients, so a rate is compared with the ceiling at the same load.
      // Without nginx the service's own static file takes that place.
      if (onNginx || (!nginx && name == "service static file"))
        staticRate[clients] = r.perSecond;
      else if (std::string(op.name) == "wallet:register")
        ratio = std::to_string(r.perSecond / arithmetic).substr(0, 4);
      else if (std::string(op.name) == "server:status" && staticRate[clients] > 0)
        ratio = std::to_string(r.perSecond / staticRate[clients]).substr(0, 4);
      std::printf("%-24s %7d %11.0f %8.2f %8.2f %8lld %8.1f %7.2f %7.0f %9s\n", op.name, clients, r.perSecond, r.p50,
                  r.p99, r.failures, load, r.serviceCpu, r.rssMb, ratio.c_str());
      // Shows each row as soon as it is done, also when the output goes to a pipe or a file.
      std::fflush(stdout);
    }
  }
  // This program's handle is closed before the service stops and the folder with the store goes.
  store.reset();
  if (nginx) {
    kill(nginx, SIGTERM);
    waitpid(nginx, nullptr, 0);
  }
  kill(pid, SIGTERM);
  // Waits for the service to end, so that it no longer writes to the folders removed next.
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  fs::remove_all(web);
  return 0;
}
