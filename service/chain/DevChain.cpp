/*
 * Runs the development node as a child process and ends it again. The constructor checks that node
 * and the npm project are present, prepares the state folder and makes up to five tries, each on a
 * newly chosen port. A try spawns the script with pipes as its standard input and output, writes
 * one line of JSON settings and waits for an answer that begins with "ready ". Only then are the
 * process id, the pipe's write end, the port and the URL stored. Stop relies on the first two:
 * closing the pipe asks the node to exit, and a kill follows if it does not.
 */
#include "service/chain/DevChain.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "service/chain/Eth.h"

// Passed to posix_spawnp so that the node inherits this process's environment.
extern char** environ;

namespace nftservice::chain {

namespace fs = std::filesystem;

fs::path DefaultChainDir() { return fs::path(CHASERUN_SOURCE_DIR) / "chain"; }
fs::path DefaultContractsFile() { return fs::path(CHASERUN_CONTRACTS_FILE); }

namespace {

bool NodeOnPath() {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  // After a trailing colon start equals p.size(): "/usr/bin:" has size 9 and start becomes 9.
  // substr accepts that position and gives an empty entry, which is skipped before the loop
  // breaks.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((fs::path(dir) / "node").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A port the system has just handed out on 127.0.0.1; the node binds it right after.
int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) throw ChainError("no socket for a free port");
  // The zeroed port asks the kernel to choose one, and getsockname then writes the choice back
  // into the same struct.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(s);
    throw ChainError("no free loopback port");
  }
  close(s);
  return ntohs(a.sin_port);
}

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    // Without the cast, bytes of UTF-8 text would be negative where char is signed, and would be
    // dropped here as control characters.
    if (static_cast<unsigned char>(c) < 0x20) continue;  // a state path never has control characters
    out += c;
  }
  return out + "\"";
}

}  // namespace

// Looks only for files and starts nothing. `why` may be null, and is written only when the answer
// is false.
bool DevChainAvailable(const fs::path& chainDir, std::string* why) {
  if (!NodeOnPath()) {
    if (why) *why = "node is not installed";
    return false;
  }
  if (!fs::exists(chainDir / "node_modules" / "ganache" / "package.json")) {
    if (why) *why = "the development chain is not installed (tools/bootstrap runs npm ci in " + chainDir.string() + ")";
    return false;
  }
  return true;
}

DevChain::DevChain(DevChainOptions options) {
  if (options.chainDir.empty()) options.chainDir = DefaultChainDir();
  std::string why;
  if (!DevChainAvailable(options.chainDir, &why)) throw ChainError(why);
  std::error_code ec;
  fs::create_directories(options.stateDir, ec);
  if (ec) throw ChainError("cannot make the chain's folder " + options.stateDir.string() + ": " + ec.message());
  fs::permissions(options.stateDir, fs::perms::owner_all, ec);
  // The port is free when asked for but could be taken before the node binds it: a few tries.
  // A node of an earlier run that is still closing holds the state's lock for a moment too.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Only a false result is tried again; an exception from TryStart, such as a failed spawn, ends
    // the constructor at once. The pauses grow from 200 to 1000 ms, 3 seconds in all, and `why`
    // keeps the reason of the last try.
    if (TryStart(options, FreeLoopbackPort(), &why)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
  }
  throw ChainError("the development chain did not start: " + why);
}

DevChain::~DevChain() { Stop(); }

bool DevChain::TryStart(const DevChainOptions& options, int port, std::string* why) {
  int in[2], out[2];
  // Close-on-exec keeps the original descriptors out of the node, while the copies made by dup2 at
  // 0 and 1 survive. If the node inherited in[1], it would hold its own input open and closing our
  // end would never reach it as end of file.
  if (pipe2(in, O_CLOEXEC) != 0) throw ChainError("no pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw ChainError("no pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string script = (options.chainDir / "devchain.js").string();
  const char* argv[] = {"node", script.c_str(), nullptr};
  pid_t pid = -1;
  // posix_spawnp returns the error number instead of setting errno, so rc is what goes to
  // strerror.
  int rc = posix_spawnp(&pid, "node", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // Our copy of the node's output end must go, or the read below would never see end of file when
  // the node dies.
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    throw ChainError(std::string("cannot run node: ") + strerror(rc));
  }
  std::string settings = "{\"port\":" + std::to_string(port) + ",\"db\":" + JsonText(options.stateDir.string()) +
                         ",\"chainId\":" + std::to_string(options.chainId) + "}\n";
  signal(SIGPIPE, SIG_IGN);  // a node that died early must not take this process with it
  bool wrote = write(in[1], settings.data(), settings.size()) == static_cast<ssize_t>(settings.size());
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.startSeconds);
  while (wrote && line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides whether to
    // go on.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf);
    // Zero means the node has closed its output, so waiting longer would bring nothing.
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (line.rfind("ready ", 0) == 0) {
    m_pid = pid;
    // The write end stays open for as long as the node should run, since closing it is the signal
    // to stop.
    m_stdin = in[1];
    m_port = port;
    m_url = "http://127.0.0.1:" + std::to_string(port);
    return true;
  }
  close(in[1]);
  kill(pid, SIGKILL);
  int status = 0;
  // Reaps the killed node, which leaves no zombie and makes sure that it is gone before the next
  // try uses the same state folder.
  waitpid(pid, &status, 0);
  *why = line.empty() ? "no answer from node (see its messages above)" : line;
  return false;
}

void DevChain::Stop() {
  // The id is -1 before a successful start and after a stop, so the destructor does nothing after
  // an explicit Stop.
  if (m_pid <= 0) return;
  close(m_stdin);  // the node stops its server and exits
  m_stdin = -1;
  int status = 0;
  // Allows about 5 seconds, 100 polls 50 ms apart, before the kill.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

}  // namespace nftservice::chain
