#pragma once
#include <string>

namespace testing_support {

// One run of a program of the build tree (CHASERUN_BUILD_DIR), ended after two minutes at most.
struct ProgramRun {
  int code = -1;       // exit code; -1 when it did not exit by itself
  std::string output;  // what it wrote to the stream asked for
};
enum class Stream { Out, Err };
ProgramRun RunBuilt(const std::string& program, const std::string& args, Stream keep);
bool HaveBuildDir();

}  // namespace testing_support
