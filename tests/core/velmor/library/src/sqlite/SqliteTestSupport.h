#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmor::sqlite::testing {

// A plain SQLite connection beside the one under test: it prepares files and holds locks.
class RawConnection {
 public:
  explicit RawConnection(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &handle_), SQLITE_OK); }
  ~RawConnection() { sqlite3_close_v2(handle_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  int Execute(const char* sql) { return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* handle_ = nullptr;
};

// The first column of the first row as an integer; -1 without a row.
inline std::int64_t QueryInteger(sqlite3* handle, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A database file with one table "t" holding the row 1.
inline void MakeDatabase(const std::string& path) {
  RawConnection connection(path);
  EXPECT_EQ(connection.Execute("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);"), SQLITE_OK);
}

}  // namespace velmor::sqlite::testing
