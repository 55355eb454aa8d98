#include "tests/engine/platform/XvfbDisplay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

// Mesa keeps a few allocations for the life of the process. Its driver is unloaded when the
// window closes, which would leave those leaks without a name; keeping it loaded lets the
// leak checker name them and skip them, while leaks of our own still fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

namespace testing_support {

XvfbDisplay& XvfbDisplay::Shared() {
  static XvfbDisplay display;
  return display;
}

XvfbDisplay::XvfbDisplay() {
  // Tests of the window use X11 and a silent sound device, whatever the desktop offers.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  int fds[2];
  if (pipe(fds) != 0) {
    m_error = "no pipe for Xvfb";
    return;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // Xvfb picks a free display number itself and writes it to the pipe once it listens.
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                   "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devnull >= 0) posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (devnull >= 0) close(devnull);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    m_error = "Xvfb is not installed";
    return;
  }
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    m_error = "Xvfb did not start";
    return;
  }
  m_pid = pid;
  m_display = ":" + number;
  setenv("DISPLAY", m_display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
}

XvfbDisplay::~XvfbDisplay() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

}  // namespace testing_support
