// Debug lines (one a frame, one an ad load) reach the terminal and the log file only when asked
// for; a capture sees them either way.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/common/TestWorld.h"

namespace {

TEST(LogTest, DebugLinesAreWrittenOnlyWhenAskedFor) {
  testing_support::TempDir dir;
  const std::string file = (dir / "log.txt").string();
  const bool was = engine::Log::debug();
  engine::LogCapture capture;
  ASSERT_TRUE(engine::Log::SetFile(file));
  engine::Log::SetDebug(false);
  engine::Log::Debug("SetLife   1 change 1");
  engine::Log::Info("开始进入游戏");
  engine::Log::SetDebug(true);
  engine::Log::Debug("time : 2");
  engine::Log::SetFile("");
  engine::Log::SetDebug(was);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "开始进入游戏\ntime : 2\n");
  EXPECT_TRUE(capture.Contains("SetLife   1 change 1", engine::LogLevel::Debug));
  EXPECT_TRUE(capture.Contains("time : 2", engine::LogLevel::Debug));
}

}  // namespace
