#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace velmor::sqlite {

// An SQLite result as a connection reported it. Extended result codes are on for every
// connection, so `code` equals `extendedCode`; the primary code is its low 8 bits.
struct SqliteError {
  int code = 0;
  int extendedCode = 0;
  std::string message;
};

class Connection;

enum class OpenStatus {
  Opened,           // the file was intact, or new
  ReplacedDamaged,  // a damaged file was moved aside and an empty database opened in its place
  Failed,           // nothing was opened; the file was left as it was
};

struct [[nodiscard]] OpenResult {
  OpenStatus status = OpenStatus::Failed;
  std::unique_ptr<Connection> connection;  // null when failed
  SqliteError error;                       // why it failed
};

// One SQLite connection: the program holds every database open through this class. Not
// copyable; owned by whoever opened it and used by one thread at a time. Its statements and
// transactions must be gone before it is destroyed.
class Connection {
 public:
  // The longest wait for another connection's lock before SQLite answers SQLITE_BUSY.
  static constexpr int kBusyTimeoutMilliseconds = 40;

  // Opens the database file at the UTF-8 `path` for reading and writing, creating the file
  // (not its folder) when it is missing, with extended result codes, the busy time-out, foreign
  // keys and recursive triggers. A file that SQLite could open for reading only fails with
  // SQLITE_READONLY. Nothing is read from the file yet, so damage shows only later. Any thread.
  static OpenResult Open(const std::string& path);
  // Closes the handle.
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Owned by the connection; for statements on it.
  sqlite3* Handle() const { return handle_; }
  SqliteError GetLastError() const;
  // Runs SQL that returns no rows; SQLite's result code.
  int Execute(const char* sql);
  // Whether SQLite holds a transaction open on the connection.
  bool IsInTransaction() const;

 private:
  explicit Connection(sqlite3* handle) : handle_(handle) {}

  sqlite3* handle_;
};

// Whether an SQLite result code says that the file is damaged or no database at all.
bool IsDamage(int code);

}  // namespace velmor::sqlite
