#pragma once
// For tests and the benchmark: running a program, and a throwaway PostgreSQL cluster.
#include <filesystem>
#include <string>
#include <vector>

namespace nftservice {

// Runs the program with arguments (standard input from /dev/null); its exit code, and its
// standard output and error together in `out`.
int RunProgram(const std::vector<std::string>& args, std::string* out = nullptr);

// initdb in a temporary folder (as the `postgres` user when we are root: initdb refuses root),
// a server listening only on a Unix socket in that folder; stopped and removed with the object.
// url() is empty, and why() says why, when the binaries are missing or the cluster fails.
class ThrowawayPostgres {
 public:
  ThrowawayPostgres();
  ~ThrowawayPostgres();
  ThrowawayPostgres(const ThrowawayPostgres&) = delete;
  ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;
  const std::string& url() const { return m_url; }
  const std::string& why() const { return m_why; }

 private:
  std::filesystem::path m_dir;
  std::string m_url, m_why, m_bin, m_user;
};

}  // namespace nftservice
