/*
 * Lets the store create its table, then runs the SQL through a separate SQLite connection.
 */
#include "tests/common/StoredRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/StoredSettings.h"

namespace testing_support {

void WriteStoredRows(const TempDir& dir, const std::string& sql) {
  ASSERT_TRUE(engine::StoredSettings::Open(dir.path()));  // makes the table
  // The store lets go of the file before the second connection opens it.
  engine::StoredSettings::Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

}  // namespace testing_support
