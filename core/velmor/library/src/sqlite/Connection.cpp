#include "velmor/library/src/sqlite/Connection.h"

#include <sqlite3.h>

#include <utility>

namespace velmor::sqlite {
namespace {

OpenResult Failure(SqliteError error) { return {OpenStatus::Failed, nullptr, std::move(error)}; }

// SQLite falls back to reading only when the file or its file system refuses writing; a
// connection that was asked to write treats that as a refused open.
bool OpenedReadOnly(sqlite3* handle) { return sqlite3_db_readonly(handle, "main") == 1; }

}  // namespace

OpenResult Connection::Open(const std::string& path) {
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owns the handle from here on, also the handle of a failed open, which must be closed too.
  std::unique_ptr<Connection> connection(new Connection(handle));
  if (result != SQLITE_OK) return Failure(connection->GetLastError());
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
  if (OpenedReadOnly(handle)) return Failure({SQLITE_READONLY, SQLITE_READONLY, "the database can only be read"});
  if (connection->Execute("PRAGMA foreign_keys = ON;") != SQLITE_OK ||
      connection->Execute("PRAGMA recursive_triggers = ON;") != SQLITE_OK) {
    return Failure(connection->GetLastError());
  }
  return {OpenStatus::Opened, std::move(connection), {}};
}

Connection::~Connection() { sqlite3_close_v2(handle_); }

SqliteError Connection::GetLastError() const {
  return {sqlite3_errcode(handle_), sqlite3_extended_errcode(handle_), sqlite3_errmsg(handle_)};
}

int Connection::Execute(const char* sql) { return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr); }

bool Connection::IsInTransaction() const { return sqlite3_get_autocommit(handle_) == 0; }

bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace velmor::sqlite
