#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  // Pooled blocks filled, not zeroed (also in the programs the tests start): a member left
  // uninitialised then shows here instead of reading as zero. "off" stays off (valgrind).
  setenv("CHASERUN_OBJECT_POOL", "fill", 0);
  testing::InitGoogleTest(&argc, argv);
  // Tests read the log through captures; keep the console quiet unless asked.
  if (!std::getenv("CHASERUN_TEST_LOG")) engine::Log::SetStderr(false);
  return RUN_ALL_TESTS();
}
