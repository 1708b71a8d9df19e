#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/DataStoreSqlite.h"
#include "support/TestFolders.h"

namespace velmor::analytics {
namespace {

Hit MakeHit(std::string url, std::uint64_t timestamp) {
  Hit hit;
  hit.url = std::move(url);
  hit.timestamp = timestamp;
  return hit;
}

std::vector<std::string> Urls(const std::vector<Hit>& hits) {
  std::vector<std::string> urls;
  for (const Hit& hit : hits) urls.push_back(hit.url);
  return urls;
}

class DataStoreTest : public ::testing::Test {
 protected:
  std::string path = (testing::MakeTestFolder("analytics-store") / "analytics.gai").string();
  DataStoreSqlite store{path};
};

TEST_F(DataStoreTest, HitsAreStoredFetchedOldestFirstAndDeleted) {
  ASSERT_TRUE(store.Open());
  EXPECT_TRUE(store.AddHits({MakeHit("c=3", 3000), MakeHit("a=1", 1000), MakeHit("it's 'quoted'", 2000)}));
  EXPECT_EQ(store.CountHits(), 3);

  const std::vector<Hit> all = store.FetchHits(0, 1000);
  EXPECT_EQ(Urls(all), (std::vector<std::string>{"a=1", "it's 'quoted'", "c=3"}));
  EXPECT_EQ(all[1].version, "1");
  EXPECT_EQ(all[1].timestamp, 2000u);
  EXPECT_EQ(Urls(store.FetchHits(1000, 1)), std::vector<std::string>{"it's 'quoted'"});
  EXPECT_TRUE(store.FetchHits(3000, 10).empty());

  EXPECT_TRUE(store.DeleteHit(all[1].id));
  EXPECT_EQ(Urls(store.FetchHits(0, 10)), (std::vector<std::string>{"a=1", "c=3"}));
  EXPECT_TRUE(store.DeleteAllHits());
  EXPECT_EQ(store.CountHits(), 0);
}

TEST_F(DataStoreTest, TimestampsKeepTheirUnsignedRange) {
  ASSERT_TRUE(store.Open());
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t upperHalf = (std::uint64_t{1} << 63) + 2048;  // exact as a REAL
  const std::vector<std::uint64_t> timestamps = {0, 1, 1766000000000, upperHalf, largest};
  for (const std::uint64_t timestamp : timestamps) ASSERT_TRUE(store.AddHit(MakeHit("a", timestamp)));

  std::vector<std::uint64_t> fetched;
  for (const Hit& hit : store.FetchHits(0, 10)) fetched.push_back(hit.timestamp);
  EXPECT_EQ(fetched, std::vector<std::uint64_t>(timestamps.begin() + 1, timestamps.end()));
  const std::vector<Hit> newest = store.FetchHits(upperHalf, 10);
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].timestamp, largest);
}

TEST_F(DataStoreTest, RowsWhoseIdDoesNotFitAHitAreNotFetched) {
  ASSERT_TRUE(store.Open());
  store.Close();
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &connection), SQLITE_OK);
  // 4294967297 would read as id 1, the id of the other row.
  EXPECT_EQ(sqlite3_exec(connection,
                         "INSERT INTO hits(id,version,url,timestamp) VALUES(1,'1','near',1),(4294967297,'1','far',2)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(connection);

  ASSERT_TRUE(store.Open());
  const std::vector<Hit> hits = store.FetchHits(0, 10);
  EXPECT_EQ(Urls(hits), std::vector<std::string>{"near"});
}

TEST_F(DataStoreTest, PropertiesAreInsertedReplacedAndCounted) {
  ASSERT_TRUE(store.Open());
  EXPECT_EQ(store.GetProperty("clientID"), "");
  EXPECT_TRUE(store.SetProperty("clientID", "first"));
  EXPECT_TRUE(store.SetProperty("clientID", "o'second"));
  EXPECT_TRUE(store.SetProperty("other", "x"));
  EXPECT_EQ(store.GetProperty("clientID"), "o'second");
  EXPECT_EQ(store.GetProperties(), (std::map<std::string, std::string>{{"clientID", "o'second"}, {"other", "x"}}));
  EXPECT_TRUE(store.AddHit(MakeHit("a", 1)));
  EXPECT_EQ(store.Count(), 3);
  EXPECT_TRUE(store.DeleteAll());
  EXPECT_EQ(store.Count(), 0);
}

TEST_F(DataStoreTest, ReopeningKeepsTheContents) {
  ASSERT_TRUE(store.Open());
  ASSERT_TRUE(store.SetProperty("clientID", "kept"));
  ASSERT_TRUE(store.AddHit(MakeHit("a", 1)));
  store.Close();
  EXPECT_FALSE(store.IsOpen());

  DataStoreSqlite again(path);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.GetProperty("clientID"), "kept");
  EXPECT_EQ(again.CountHits(), 1);
}

TEST_F(DataStoreTest, DamagedFileIsMovedAsideForAnEmptyDatabase) {
  const std::string damaged(8192, 'x');
  std::ofstream(path, std::ios::binary) << damaged;
  ASSERT_TRUE(store.Open());
  EXPECT_TRUE(store.CheckIntegrity());
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(store.AddHit(MakeHit("a", 1)));
  std::ifstream aside(path + ".corrupt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
}

// A store whose file holds a client id and is closed, so that something else may hold it.
class UnavailableStoreTest : public DataStoreTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store.Open());
    ASSERT_TRUE(store.SetProperty("clientID", "kept"));
    store.Close();
  }

  // Once the file is free again, it opens with its contents.
  void ExpectKept() {
    EXPECT_FALSE(store.IsOpen());
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(store.GetProperty("clientID"), "kept");
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
  }
};

TEST_F(UnavailableStoreTest, FileLockedByAnotherConnectionIsKept) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(store.Open());
  sqlite3_close(other);  // rolls the lock back
  ExpectKept();
}

TEST_F(UnavailableStoreTest, PropertyWhoseCommitIsRefusedIsRolledBack) {
  ASSERT_TRUE(store.Open());
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM hits;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(store.SetProperty("clientID", "refused"));
  sqlite3_close(reader);

  // Nothing is left open to swallow later writes.
  EXPECT_EQ(store.GetProperty("clientID"), "kept");
  EXPECT_TRUE(store.AddHit(MakeHit("a", 1)));
  store.Close();
  ExpectKept();
  EXPECT_EQ(store.CountHits(), 1);
}

TEST_F(UnavailableStoreTest, UnreadableFileIsKept) {
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::none);
  const bool bind = !std::ifstream(path).is_open();
  const bool opened = store.Open();
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  if (!bind) GTEST_SKIP() << "permissions do not bind this user (root)";
  EXPECT_FALSE(opened);
  ExpectKept();
}

TEST_F(DataStoreTest, ClosedStoreFailsQuietly) {
  EXPECT_FALSE(store.IsOpen());
  EXPECT_FALSE(store.AddHit(MakeHit("a", 1)));
  EXPECT_FALSE(store.SetProperty("k", "v"));
  EXPECT_EQ(store.GetProperty("k"), "");
  EXPECT_TRUE(store.FetchHits(0, 10).empty());
  EXPECT_EQ(store.Count(), 0);

  DataStoreSqlite unreachable((std::filesystem::path(path).parent_path() / "missing" / "analytics.gai").string());
  EXPECT_FALSE(unreachable.Open());
  EXPECT_FALSE(unreachable.IsOpen());
}

}  // namespace
}  // namespace velmor::analytics
