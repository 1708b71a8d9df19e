#include "velmor/library/src/sqlite/Transaction.h"

#include <sqlite3.h>

namespace velmor::sqlite {

Transaction::Transaction(Connection& connection)
    : connection_(connection), open_(connection.Execute("BEGIN TRANSACTION") == SQLITE_OK) {}

Transaction::~Transaction() {
  if (open_) connection_.Execute("ROLLBACK TRANSACTION");
}

bool Transaction::Commit() {
  if (!open_) return false;
  const bool committed = connection_.Execute("COMMIT TRANSACTION") == SQLITE_OK;
  // A busy commit leaves the transaction open; other failures may have ended it already.
  open_ = !committed && connection_.IsInTransaction();
  return committed;
}

}  // namespace velmor::sqlite
