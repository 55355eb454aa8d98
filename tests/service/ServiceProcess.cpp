/*
 * Runs the service as a child process for tests and learns the port it picked. The constructor
 * builds the argument list, forks, and blocks on a pipe until the child prints its first line or
 * closes its output; the number in that line becomes m_port, which otherwise stays 0. m_pid marks
 * ownership of the child, and both Kill and the destructor rely on it.
 */
#include "tests/service/ServiceProcess.h"

#include <algorithm>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "tests/service/ServiceHarness.h"

namespace fs = std::filesystem;

namespace service_test {

// Tests write to services they have just killed: a closed socket is an error, not the end.
static const bool kIgnoreSigpipe = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();

// The pointers refer to the strings in args, so args must stay alive and unchanged until execv;
// execv also needs the closing null.
static std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

ServiceProcess::ServiceProcess(const fs::path& dataDir, std::vector<std::string> extra, const fs::path& log,
                               const fs::path& program) {
  std::vector<std::string> args{program.string(), "--data-dir", dataDir.string(), "--listen", "127.0.0.1:0",
                                "--rate-limit",   "0",          "--threads",      "32"};
  if (auto own = std::find(extra.begin(), extra.end(), kOwnThreads); own != extra.end()) {
    extra.erase(own);
    // Drops "--threads" and "32", which are still the last two entries because nothing has been
    // appended yet.
    args.resize(args.size() - 2);
  }
  if (log.empty()) args.push_back("--quiet");
  // No chain unless the test names one (--chain URL, or --chain-id N for the development chain).
  if (std::none_of(extra.begin(), extra.end(), [](const std::string& a) { return a.rfind("--chain", 0) == 0; }))
    args.push_back("--no-chain");
  args.insert(args.end(), extra.begin(), extra.end());
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  m_pid = fork();
  if (m_pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (!log.empty()) {
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
    }
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's write end open, a child that dies without printing would leave the read
  // below waiting forever.
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  // The port follows the last colon, so an address with colons of its own still gives the right
  // number.
  auto at = line.rfind(':');
  if (line.find("listening on") != std::string::npos && at != std::string::npos)
    m_port = std::atoi(line.c_str() + at + 1);
}

ServiceProcess::~ServiceProcess() {
  if (m_pid > 0) Kill(SIGTERM);
}

void ServiceProcess::Kill(int signal) {
  if (m_pid <= 0) return;
  kill(m_pid, signal);
  waitpid(m_pid, nullptr, 0);
  // A second Kill, or the destructor after one, then finds nothing to signal.
  m_pid = -1;
}

}  // namespace service_test
