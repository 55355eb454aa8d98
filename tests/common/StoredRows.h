#pragma once
#include <string>

#include "tests/common/TestWorld.h"

namespace testing_support {

// Runs SQL on the settings file in `dir` behind the store's back (the store is closed
// afterwards), as a damaged or hand-edited file holds its rows.
void WriteStoredRows(const TempDir& dir, const std::string& sql);

}  // namespace testing_support
