#include "velmor/library/src/sqlite/Transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "SqliteTestSupport.h"
#include "support/TestFolders.h"

namespace velmor::sqlite {
namespace {

using testing::QueryInteger;
using testing::RawConnection;

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(connection, nullptr);
    ASSERT_EQ(connection->Execute("CREATE TABLE t (x INTEGER)"), SQLITE_OK);
  }

  std::int64_t Rows() { return QueryInteger(connection->Handle(), "SELECT COUNT(*) FROM t"); }

  std::string path = (velmor::testing::MakeTestFolder("sqlite-transaction") / "store.sqlite").string();
  std::unique_ptr<Connection> connection = Connection::Open(path).connection;
};

TEST_F(TransactionTest, CommitKeepsTheWorkAndOtherwiseItIsRolledBack) {
  {
    Transaction transaction(*connection);
    ASSERT_TRUE(transaction.IsOpen());
    ASSERT_EQ(connection->Execute("INSERT INTO t VALUES (1)"), SQLITE_OK);
    // One transaction at a time on a connection.
    Transaction nested(*connection);
    EXPECT_FALSE(nested.IsOpen());
    EXPECT_FALSE(nested.Commit());
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.IsOpen());
  }
  {
    Transaction transaction(*connection);
    ASSERT_EQ(connection->Execute("INSERT INTO t VALUES (2)"), SQLITE_OK);
  }
  EXPECT_FALSE(connection->IsInTransaction());
  EXPECT_EQ(Rows(), 1);
}

TEST_F(TransactionTest, RefusedCommitStaysOpenUntilRolledBack) {
  RawConnection reader(path);
  {
    Transaction transaction(*connection);
    ASSERT_EQ(connection->Execute("INSERT INTO t VALUES (1)"), SQLITE_OK);
    // A reader in the middle of its transaction keeps the writer from committing.
    ASSERT_EQ(reader.Execute("BEGIN; SELECT COUNT(*) FROM t;"), SQLITE_OK);
    EXPECT_FALSE(transaction.Commit());
    EXPECT_TRUE(transaction.IsOpen());
    EXPECT_TRUE(connection->IsInTransaction());
  }
  EXPECT_FALSE(connection->IsInTransaction());
  ASSERT_EQ(reader.Execute("COMMIT"), SQLITE_OK);
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
}  // namespace velmor::sqlite
