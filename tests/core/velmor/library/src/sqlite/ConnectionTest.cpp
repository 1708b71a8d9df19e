#include "velmor/library/src/sqlite/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "SqliteTestSupport.h"
#include "support/ScopedMount.h"
#include "support/TestFolders.h"

namespace velmor::sqlite {
namespace {

using testing::MakeDatabase;
using testing::QueryInteger;
using testing::ReadFile;

class ConnectionTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = velmor::testing::MakeTestFolder("sqlite-connection");
};

TEST_F(ConnectionTest, OpenCreatesTheFileWithBusyTimeOutAndPragmas) {
  const std::string path = (folder / "new.sqlite").string();
  OpenResult opened = Connection::Open(path);
  ASSERT_EQ(opened.status, OpenStatus::Opened) << opened.error.message;
  ASSERT_NE(opened.connection, nullptr);
  EXPECT_TRUE(std::filesystem::exists(path));
  sqlite3* handle = opened.connection->Handle();
  EXPECT_EQ(QueryInteger(handle, "PRAGMA busy_timeout"), Connection::kBusyTimeoutMilliseconds);
  EXPECT_EQ(QueryInteger(handle, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(QueryInteger(handle, "PRAGMA recursive_triggers"), 1);
  // Extended result codes: a unique violation reports its own code.
  EXPECT_EQ(opened.connection->Execute("CREATE TABLE u (k PRIMARY KEY); INSERT INTO u VALUES (1), (1);"),
            SQLITE_CONSTRAINT_PRIMARYKEY);
}

TEST_F(ConnectionTest, RefusedOpensReportWhyAndChangeNothing) {
  const std::filesystem::path regularFile = folder / "plain";
  testing::WriteFile(regularFile, "not a folder");
  for (const std::filesystem::path& path : {regularFile / "under.sqlite", folder / "missing" / "x.sqlite"}) {
    SCOPED_TRACE(path);
    const OpenResult opened = Connection::Open(path.string());
    EXPECT_EQ(opened.status, OpenStatus::Failed);
    EXPECT_EQ(opened.connection, nullptr);
    EXPECT_EQ(opened.error.code & 0xFF, SQLITE_CANTOPEN);
    EXPECT_FALSE(opened.error.message.empty());
  }
  EXPECT_EQ(ReadFile(regularFile), "not a folder");
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(ConnectionTest, FileThatCanOnlyBeReadIsRefused) {
  velmor::testing::ScopedMount mount(folder / "mount");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string path = (mount.Folder() / "kept.sqlite").string();
  MakeDatabase(path);
  const std::string before = ReadFile(path);
  ASSERT_TRUE(mount.RemountReadOnly());

  const OpenResult opened = Connection::Open(path);
  EXPECT_EQ(opened.status, OpenStatus::Failed);
  EXPECT_EQ(opened.connection, nullptr);
  EXPECT_EQ(opened.error.code, SQLITE_READONLY);
  EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
}  // namespace velmor::sqlite
