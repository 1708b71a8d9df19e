#include "velmor/library/src/sqlite/Integrity.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SqliteTestSupport.h"
#include "support/TestFolders.h"

namespace velmor::sqlite {
namespace {

using testing::MakeDatabase;
using testing::QueryInteger;
using testing::RawConnection;
using testing::ReadFile;
using testing::WriteFile;

class IntegrityTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = velmor::testing::MakeTestFolder("sqlite-integrity");
  std::string path = (folder / "store.sqlite").string();
};

TEST_F(IntegrityTest, IntactFileOpensWithItsContents) {
  MakeDatabase(path);
  OpenResult opened = OpenChecked(path);
  ASSERT_EQ(opened.status, OpenStatus::Opened) << opened.error.message;
  EXPECT_EQ(CheckIntegrity(*opened.connection), Integrity::Intact);
  EXPECT_EQ(QueryInteger(opened.connection->Handle(), "SELECT x FROM t"), 1);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
}

TEST_F(IntegrityTest, DamagedFileMovesAsideWithItsJournalForAnEmptyDatabase) {
  const struct {
    const char* damage;
    void (*make)(const std::string& path);
  } cases[] = {
      {"not a database", [](const std::string& path) { WriteFile(path, std::string(8192, 'x')); }},
      {"header counts free pages that it lacks",
       [](const std::string& path) {
         MakeDatabase(path);
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(36);
         file.write("\0\0\0\7", 4);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    c.make(path);
    // A journal that SQLite does not take as hot, so only the move touches it.
    WriteFile(path + "-journal", std::string("\0journal", 8));
    const std::string damaged = ReadFile(path);

    OpenResult opened = OpenChecked(path);
    ASSERT_EQ(opened.status, OpenStatus::ReplacedDamaged) << opened.error.message;
    EXPECT_EQ(ReadFile(path + ".corrupt"), damaged);
    EXPECT_EQ(ReadFile(path + ".corrupt-journal"), std::string("\0journal", 8));
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_EQ(CheckIntegrity(*opened.connection), Integrity::Intact);
    EXPECT_EQ(QueryInteger(opened.connection->Handle(), "SELECT COUNT(*) FROM sqlite_master"), 0);
    EXPECT_EQ(opened.connection->Execute("CREATE TABLE t (x INTEGER)"), SQLITE_OK);
    opened.connection.reset();
    std::filesystem::remove(path);
  }
}

TEST_F(IntegrityTest, LockedFileFailsAndStaysWhereItIs) {
  MakeDatabase(path);
  const std::string before = ReadFile(path);
  RawConnection holder(path);
  ASSERT_EQ(holder.Execute("BEGIN EXCLUSIVE"), SQLITE_OK);

  const OpenResult opened = OpenChecked(path);
  EXPECT_EQ(opened.status, OpenStatus::Failed);
  EXPECT_EQ(opened.connection, nullptr);
  EXPECT_EQ(opened.error.code & 0xFF, SQLITE_BUSY) << opened.error.message;
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));

  ASSERT_EQ(holder.Execute("COMMIT"), SQLITE_OK);
  EXPECT_EQ(OpenChecked(path).status, OpenStatus::Opened);
}

}  // namespace
}  // namespace velmor::sqlite
