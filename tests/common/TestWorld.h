#pragma once
#include <filesystem>
#include <string>

#include "engine/core/World.h"

namespace testing_support {

// A fresh world for one test, stepped at a fixed 1/60 s.
struct TestWorld {
  engine::World world;
  void Frames(int n, float dt = 1.0f / 60.0f) { world.StepFrames(n, dt); }
};

// A new empty folder under the build tree, removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path m_path;
};

// The project's root folder (tests run there) and the shared test data.
std::filesystem::path ProjectRoot();
std::filesystem::path JsonTestSuiteDir();

}  // namespace testing_support
