#pragma once
// The development chain: a Ganache node (chain/devchain.js, from npm) on a free loopback port,
// its state in a folder, stopped with the object. Its standard input is a pipe from this
// process, so it also stops when this process dies.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace nftservice::chain {

struct DevChainOptions {
  std::filesystem::path stateDir;  // created when missing
  uint64_t chainId = 1337;
  std::filesystem::path chainDir;  // the npm project; default DefaultChainDir()
  double startSeconds = 30;
};

// The project's chain/ folder, and the compiled contracts the build writes.
std::filesystem::path DefaultChainDir();
std::filesystem::path DefaultContractsFile();
// Whether node and the installed npm project are there; `why` says what is missing.
bool DevChainAvailable(const std::filesystem::path& chainDir, std::string* why);

class DevChain {
 public:
  explicit DevChain(DevChainOptions options);  // starts it; throws ChainError
  ~DevChain();
  DevChain(const DevChain&) = delete;
  DevChain& operator=(const DevChain&) = delete;
  const std::string& Url() const { return m_url; }
  int Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }
  // Stops it and waits for it (a clean stop first, then a kill); safe to call twice.
  void Stop();

 private:
  bool TryStart(const DevChainOptions& options, int port, std::string* why);
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_port = 0;
  std::string m_url;
};

}  // namespace nftservice::chain
