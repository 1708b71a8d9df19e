#pragma once

#include "velmor/library/src/sqlite/Connection.h"

namespace velmor::sqlite {

// A transaction on one connection that rolls back unless it was committed. Not copyable; lives
// on the stack of the code that runs the statements, on the connection's thread.
class Transaction {
 public:
  // Begins a deferred transaction; IsOpen tells whether it began. `connection` must outlive it.
  explicit Transaction(Connection& connection);
  // Rolls back what is still open.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool IsOpen() const { return open_; }
  // False when the transaction was not open or SQLite refused the commit; whatever SQLite then
  // still holds open is rolled back by the destructor.
  [[nodiscard]] bool Commit();

 private:
  Connection& connection_;
  bool open_;
};

}  // namespace velmor::sqlite
