#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests read the log through captures; keep the console quiet unless asked.
  if (!std::getenv("CHASERUN_TEST_LOG")) engine::Log::SetStderr(false);
  return RUN_ALL_TESTS();
}
