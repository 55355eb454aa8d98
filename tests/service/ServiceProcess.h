#pragma once
// The nft-service program as its own process, and a throwaway PostgreSQL cluster.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace service_test {

class ServiceProcess {
 public:
  ServiceProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {});
  ~ServiceProcess();
  int port() const { return m_port; }
  bool started() const { return m_port > 0; }
  void Kill(int signal);  // and wait for it
 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

// Runs the program with arguments; its exit code, standard output and error in `out`.
int RunProgram(const std::vector<std::string>& args, std::string* out = nullptr);

// initdb in a temporary folder (as the `postgres` user when we are root), a server on a Unix
// socket in that folder only. Empty url() when the binaries are missing.
class ThrowawayPostgres {
 public:
  ThrowawayPostgres();
  ~ThrowawayPostgres();
  const std::string& url() const { return m_url; }
  const std::string& why() const { return m_why; }

 private:
  std::filesystem::path m_dir;
  std::string m_url, m_why, m_bin, m_user;
};

}  // namespace service_test
