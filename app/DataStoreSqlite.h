#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "app/DataStore.h"

struct sqlite3;

namespace velmor::sqlite {
class Connection;
}

namespace velmor::analytics {

// The queue in one SQLite file. Every statement holds the store's mutex, so the sending
// threads and the dispatcher's worker may share it.
class DataStoreSqlite final : public DataStore {
 public:
  // `path` is the database file's UTF-8 path.
  explicit DataStoreSqlite(std::string path);
  ~DataStoreSqlite() override;
  DataStoreSqlite(const DataStoreSqlite&) = delete;
  DataStoreSqlite& operator=(const DataStoreSqlite&) = delete;

  // A damaged file is moved aside to "<path>.corrupt" and an empty database takes its place.
  // False, with the file kept as it was, when it cannot be opened or checked (locked by
  // another program, no permission, missing folder).
  bool Open() override;
  void Close() override;
  bool IsOpen() override;
  bool DeleteAll() override;
  std::int32_t Count() override;
  bool DeleteHit(std::int32_t id) override;
  bool DeleteAllHits() override;
  bool AddHit(const Hit& hit) override;
  bool AddHits(const std::vector<Hit>& hits) override;
  std::int32_t CountHits() override;
  std::vector<Hit> FetchHits(std::uint64_t afterTimestamp, std::int32_t limit) override;
  bool DeleteAllProperties() override;
  bool SetProperty(const std::string& key, const std::string& value) override;
  std::string GetProperty(const std::string& key) override;
  std::map<std::string, std::string> GetProperties() override;
  std::int32_t CountProperties() override;

  // True only when SQLite's integrity check answers "ok".
  bool CheckIntegrity();

 private:
  // Null while closed.
  sqlite3* Handle() const;
  bool Execute(const char* sql);
  std::int32_t CountRows(const char* sql);

  std::string path_;
  std::unique_ptr<sqlite::Connection> connection_;
  // Recursive: the compound operations run the simple ones.
  std::recursive_mutex mutex_;
};

}  // namespace velmor::analytics
