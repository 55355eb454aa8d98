#pragma once
// The nft-service program as its own process, and a throwaway PostgreSQL cluster.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "service/DevPostgres.h"

namespace service_test {

class ServiceProcess {
 public:
  // In `extra`: run with the program's own thread count instead of the tests' 32.
  static constexpr const char* kOwnThreads = "--(own threads)";
  // The service's standard error goes to `log` when one is named; `program` is the one built.
  ServiceProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {},
                 const std::filesystem::path& log = {}, const std::filesystem::path& program = NFT_SERVICE_BIN);
  ~ServiceProcess();
  int port() const { return m_port; }
  pid_t pid() const { return m_pid; }
  bool started() const { return m_port > 0; }
  void Kill(int signal);  // and wait for it
 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

using nftservice::RunProgram;
using nftservice::ThrowawayPostgres;

}  // namespace service_test
