/*
 * Gives tests private scratch folders and fixed paths into the source tree.
 */
#include "tests/common/TestWorld.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id separates parallel runs and the counter separates folders within one; leftovers
  // under a reused id are cleared first.
  m_path = fs::temp_directory_path() / ("chaserun-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(m_path);
  fs::create_directories(m_path);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing from a destructor.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
  fs::path p = m_path / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

fs::path ProjectRoot() { return fs::path(CHASERUN_SOURCE_DIR); }
fs::path JsonTestSuiteDir() { return ProjectRoot() / "../shared/testdata/JSONTestSuite/test_parsing"; }

}  // namespace testing_support
