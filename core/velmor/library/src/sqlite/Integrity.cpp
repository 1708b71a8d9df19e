#include "velmor/library/src/sqlite/Integrity.h"

#include <sqlite3.h>

#include <filesystem>
#include <string_view>
#include <utility>

namespace velmor::sqlite {
namespace {

// The first row of the check says "ok" for an intact file and names a problem otherwise.
Integrity FirstRowVerdict(sqlite3_stmt* statement) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  return text != nullptr && std::string_view(text) == "ok" ? Integrity::Intact : Integrity::Damaged;
}

bool MoveIfPresent(const std::string& from, const std::string& to, std::error_code& error) {
  std::filesystem::rename(from, to, error);
  if (error == std::errc::no_such_file_or_directory) error.clear();
  return !error;
}

// One open with its check. `damaged` tells that the file needs moving aside.
struct Attempt {
  OpenResult result;
  bool damaged = false;
};

Attempt OpenAndCheck(const std::string& path) {
  OpenResult opened = Connection::Open(path);
  if (!opened.connection) {
    const bool damaged = IsDamage(opened.error.code);
    return {std::move(opened), damaged};
  }
  const Integrity integrity = CheckIntegrity(*opened.connection);
  if (integrity == Integrity::Intact) return {std::move(opened), false};
  return {{OpenStatus::Failed, nullptr, opened.connection->GetLastError()}, integrity == Integrity::Damaged};
}

}  // namespace

Integrity CheckIntegrity(Connection& connection) {
  sqlite3_stmt* statement = nullptr;
  // Preparing reads the schema, so damage and locks may show already here.
  int result = sqlite3_prepare_v2(connection.Handle(), "PRAGMA integrity_check", -1, &statement, nullptr);
  if (result == SQLITE_OK) result = sqlite3_step(statement);
  Integrity integrity = Integrity::Unknown;
  if (result == SQLITE_ROW) {
    integrity = FirstRowVerdict(statement);
  } else if (IsDamage(result)) {
    integrity = Integrity::Damaged;
  }
  sqlite3_finalize(statement);
  return integrity;
}

bool MoveAside(const std::string& path, std::error_code& error) {
  const std::string aside = path + ".corrupt";
  return MoveIfPresent(path + "-journal", aside + "-journal", error) &&
         MoveIfPresent(path + "-wal", aside + "-wal", error) && MoveIfPresent(path, aside, error);
}

OpenResult OpenChecked(const std::string& path) {
  Attempt first = OpenAndCheck(path);
  if (!first.damaged) return std::move(first.result);
  std::error_code error;
  if (!MoveAside(path, error)) {
    const std::string message = "cannot move the damaged database aside: " + error.message();
    return {OpenStatus::Failed, nullptr, {SQLITE_IOERR, SQLITE_IOERR, message}};
  }
  // A new file that is damaged again is left alone.
  Attempt fresh = OpenAndCheck(path);
  if (fresh.result.connection) fresh.result.status = OpenStatus::ReplacedDamaged;
  return std::move(fresh.result);
}

}  // namespace velmor::sqlite
