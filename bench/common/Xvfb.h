#pragma once
// GL benchmarks want a display. Without one the program runs itself again inside a virtual one
// (xvfb-run, software OpenGL), once; when that cannot start it carries on and its benchmarks
// skip with a message.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {
inline void RunUnderXvfbWithoutDisplay(int argc, char** argv) {
  if (std::getenv("DISPLAY") || std::getenv("CHASERUN_BENCH_IN_XVFB")) return;
  setenv("CHASERUN_BENCH_IN_XVFB", "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1280x1024x24")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::fprintf(stderr, "xvfb-run is not available; the GL benchmarks will skip\n");
}
}  // namespace bench
