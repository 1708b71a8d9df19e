#pragma once

#include <string>
#include <system_error>

#include "velmor/library/src/sqlite/Connection.h"

namespace velmor::sqlite {

enum class Integrity {
  Intact,   // "PRAGMA integrity_check" answered "ok"
  Damaged,  // it answered anything else, or SQLite found the file corrupt or no database
  Unknown,  // the check could not run (busy, input or output, memory): nothing is known
};

// Runs SQLite's integrity check on the connection, on the connection's thread.
[[nodiscard]] Integrity CheckIntegrity(Connection& connection);

// Moves the database file at `path` aside to `path` + ".corrupt", with its journal and
// write-ahead log ("-journal", "-wal" after the new name), replacing an earlier copy there.
// The journal and log go first, so that a new database at `path` never meets them. False, with
// `error` set, when a file that exists could not be moved. Any thread.
[[nodiscard]] bool MoveAside(const std::string& path, std::error_code& error);

// Opens the file as Connection::Open does and checks its integrity. A damaged file is moved
// aside (MoveAside) and an empty database opened in its place. When the open or the check
// fails (busy, no permission, missing folder) the file stays as it was. Any thread.
OpenResult OpenChecked(const std::string& path);

}  // namespace velmor::sqlite
