#pragma once
// The local NFT service: every path word of the game's client on HTTPS, the pictures it draws,
// an optional web root, the client overlay and the development mailbox.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/Economy.h"
#include "service/ChainOptions.h"

namespace nftservice {

struct ServiceOptions {
  std::filesystem::path dataDir;
  std::string host = "127.0.0.1";
  int port = 0;                                  // 0: a free port
  std::string db;                                // empty: SQLite in the data folder
  std::filesystem::path serviceKey;              // the sealing key's file; empty: service.key in the data folder
  std::optional<std::filesystem::path> webRoot;  // served at /play/; the project's browser build when empty
  double rateLimit = 50;                         // requests per second per peer address; 0 turns it off
  int threads = 512;                             // one per connection being served
  int perAddress = 32;                           // connections open at once from one peer address
  int headMs = 10000;                            // a request's head (up to its blank line) must arrive in this time
  int connections = 16;                          // store connections
  std::vector<long long> gameIds = {1011, 1001, 1002};
  Rules rules;
  std::function<long long()> clock;  // milliseconds since 1970; the system clock when empty
  bool quiet = false;
  bool jsonLog = false;
  // The console's own listener. Unset: the console is on the main listener when that is on
  // loopback, else on a listener of its own on 127.0.0.1 (a free port).
  std::optional<std::pair<std::string, int>> adminListen;  // log lines as JSON objects, one a line, a line per request too
  long long gameVersion = 100;  // the game's own Version, written into the overlay
  settle::ChainOptions chain;   // none unless asked for (nft-service asks for the development chain)
};

// Data folder default: $XDG_DATA_HOME/chaserun-nft, else ~/.local/share/chaserun-nft.
std::filesystem::path DefaultDataDir();

class Service {
 public:
  explicit Service(ServiceOptions options);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds the listening socket and writes the client overlay; returns the port.
  int Bind();
  void Run();   // serves until Stop
  void Stop();  // ends Run; harmless before Run has started listening
  void WaitUntilRunning() const;
  // Answers one raw HTTP request through the same request reader and paths as the server, but
  // in memory (no socket, no TLS), and returns the raw reply. The request fuzzer uses it.
  std::string Answer(const std::string& request);

  std::string Origin() const;   // https://127.0.0.1:PORT
  std::string ConsoleUrl() const;  // the console's page: Origin() + "/admin/", or its own listener's
  std::string BaseUrl() const;  // Origin() + "/api/v1/"
  const std::filesystem::path& CaFile() const;
  Store& store();
  std::string RegistrationPublicXml() const;
  std::string EncryptForRegistration(const std::string& plain) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// The development mailbox: one JSON line per message in DATA/mailbox.jsonl.
std::filesystem::path MailboxFile(const std::filesystem::path& dataDir);

}  // namespace nftservice
