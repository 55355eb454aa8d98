// A throwaway PostgreSQL cluster for the tests and the benchmark.
#include "service/DevPostgres.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "service/Crypto.h"

namespace fs = std::filesystem;

namespace nftservice {

// The pointers refer to the strings in `args`, which must stay alive and unchanged while the
// result is used. execvp needs the closing null.
static std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// Returns -1 when the pipe cannot be made or the program ends by a signal, and 127 when it cannot
// be started.
int RunProgram(const std::vector<std::string>& argsIn, std::string* out) {
  std::vector<std::string> args = argsIn;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    auto argv = Argv(args);
    execvp(argv[0], argv.data());
    // _exit skips the exit handlers and buffered output inherited from the parent.
    _exit(127);
  }
  // Reading ends when all copies of the write end are closed, this one included. The server start
  // below passes -l so that the lasting server writes to a log file and doesn't hold the pipe
  // open.
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading, since a child with more output than the pipe holds would
  // otherwise block for good.
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ThrowawayPostgres::ThrowawayPostgres() {
  // The first version in this order that has both programs wins.
  for (const char* v : {"15", "16", "17", "14", "13"}) {
    fs::path bin = fs::path("/usr/lib/postgresql") / v / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) {
      m_bin = bin.string();
      break;
    }
  }
  if (m_bin.empty()) {
    m_why = "PostgreSQL's server programs are not installed (tools/bootstrap installs postgresql-15)";
    return;
  }
  // The process id and eight random hex digits keep parallel runs apart.
  m_dir = fs::temp_directory_path() / ("nftsvc-pg-" + std::to_string(getpid()) + "-" + Hex(RandomBytes(4)));
  fs::create_directories(m_dir);
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    // initdb refuses to run as root: the cluster belongs to the package's postgres user.
    passwd* pw = getpwnam("postgres");
    if (!pw) {
      m_why = "there is no postgres user to run the cluster as";
      return;
    }
    if (chown(m_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      m_why = "cannot hand the cluster folder to postgres";
      return;
    }
    prefix = {"runuser", "-u", "postgres", "--"};
    m_user = "postgres";
  }
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), prefix.begin(), prefix.end());
    std::string out;
    int rc = RunProgram(args, &out);
    // Skips the runuser prefix, so the message names the program that failed, with at most 400
    // characters of its output.
    if (rc != 0) m_why = args[prefix.size()] + " failed: " + out.substr(0, 400);
    return rc == 0;
  };
  fs::path data = m_dir / "data";
  if (!run({m_bin + "/initdb", "-D", data.string(), "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8"})) return;
  // A Unix socket in the cluster's own folder and no TCP port: nothing clashes with others' tests.
  if (!run({m_bin + "/pg_ctl", "-D", data.string(), "-w", "-s", "-l", (m_dir / "log").string(), "-o",
            "-k " + m_dir.string() + " -c listen_addresses= -c fsync=off -c max_connections=200", "start"}))
    return;
  // Set last, so a non-empty url means the server started; the destructor relies on this. libpq
  // takes a host that is a folder path as a socket folder.
  m_url = "postgresql:///postgres?host=" + m_dir.string() + "&user=postgres";
}

ThrowawayPostgres::~ThrowawayPostgres() {
  if (!m_url.empty()) {
    // Immediate mode skips the orderly shutdown because the data is about to be deleted, and -w
    // waits until the server is gone before its folder is removed.
    std::vector<std::string> args{m_bin + "/pg_ctl", "-D",  (m_dir / "data").string(), "-w", "-s", "-m",
                                  "immediate",       "stop"};
    if (!m_user.empty()) args.insert(args.begin(), {"runuser", "-u", "postgres", "--"});
    RunProgram(args);
  }
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

}  // namespace nftservice
