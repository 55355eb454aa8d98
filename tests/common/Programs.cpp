/*
 * Runs a built program through the shell and collects one of its output streams together with its
 * exit code. Without a build folder or a pipe the result keeps its defaults.
 */
#include "tests/common/Programs.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

bool HaveBuildDir() { return std::getenv("CHASERUN_BUILD_DIR") != nullptr; }

ProgramRun RunBuilt(const std::string& program, const std::string& args, Stream keep) {
  ProgramRun r;
  const char* build = std::getenv("CHASERUN_BUILD_DIR");
  if (!build) return r;
  // For Err the order matters: stderr joins the pipe before stdout is discarded.
  std::string cmd = std::string("timeout 120 '") + build + "/" + program + "' " + args +
                    (keep == Stream::Out ? " 2>/dev/null" : " 2>&1 >/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace testing_support
