#include "app/DataStoreSqlite.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

#include "velmor/library/src/sqlite/Connection.h"
#include "velmor/library/src/sqlite/Integrity.h"
#include "velmor/library/src/sqlite/Transaction.h"

namespace velmor::analytics {
namespace {

// One prepared statement; values are always bound, never written into the SQL text.
class Statement {
 public:
  Statement(sqlite3* connection, const char* sql) {
    if (connection != nullptr && sqlite3_prepare_v2(connection, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return statement_ != nullptr; }
  Statement& Bind(int index, const std::string& text) {
    if (statement_ != nullptr) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    if (statement_ != nullptr) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& Bind(int index, double value) {
    if (statement_ != nullptr) sqlite3_bind_double(statement_, index, value);
    return *this;
  }
  // True when a row is ready to read.
  bool Step() { return statement_ != nullptr && (result_ = sqlite3_step(statement_)) == SQLITE_ROW; }
  // Runs to the end; true when SQLite reported no error.
  bool Run() {
    while (Step()) {
    }
    return statement_ != nullptr && result_ == SQLITE_DONE;
  }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                           : std::string();
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int result_ = SQLITE_OK;
};

// Time stamps live in a REAL column and go in and out as such: a signed integer would turn the
// upper half of the unsigned range negative.
double FromTimestamp(std::uint64_t timestamp) { return static_cast<double>(timestamp); }

// A damaged or foreign file may hold any number; beyond the unsigned range it is clamped.
std::uint64_t ToTimestamp(double value) {
  constexpr double kBeyondRange = 18446744073709551616.0;  // 2^64
  if (!(value > 0.0)) return 0;
  return value >= kBeyondRange ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(value);
}

}  // namespace

DataStoreSqlite::DataStoreSqlite(std::string path) : path_(std::move(path)) {}

DataStoreSqlite::~DataStoreSqlite() { Close(); }

bool DataStoreSqlite::Open() {
  std::lock_guard lock(mutex_);
  // The file may have to be moved aside: nothing of ours may hold it open then.
  connection_.reset();
  connection_ = sqlite::OpenChecked(path_).connection;
  if (!connection_) return false;
  // Fails harmlessly when the tables exist already.
  Execute("CREATE TABLE properties (key TEXT PRIMARY KEY, value TEXT);");
  Execute("CREATE TABLE hits (id INTEGER PRIMARY KEY, version TEXT, url TEXT, timestamp REAL);");
  return true;
}

void DataStoreSqlite::Close() {
  std::lock_guard lock(mutex_);
  connection_.reset();
}

bool DataStoreSqlite::IsOpen() {
  std::lock_guard lock(mutex_);
  return connection_ != nullptr;
}

bool DataStoreSqlite::CheckIntegrity() {
  std::lock_guard lock(mutex_);
  return connection_ && sqlite::CheckIntegrity(*connection_) == sqlite::Integrity::Intact;
}

sqlite3* DataStoreSqlite::Handle() const { return connection_ ? connection_->Handle() : nullptr; }

bool DataStoreSqlite::Execute(const char* sql) {
  std::lock_guard lock(mutex_);
  return Statement(Handle(), sql).Run();
}

std::int32_t DataStoreSqlite::CountRows(const char* sql) {
  std::lock_guard lock(mutex_);
  Statement statement(Handle(), sql);
  return statement.Step() ? static_cast<std::int32_t>(statement.Integer(0)) : 0;
}

bool DataStoreSqlite::DeleteAll() {
  std::lock_guard lock(mutex_);
  const bool hits = DeleteAllHits();
  const bool properties = DeleteAllProperties();
  return hits && properties;
}

std::int32_t DataStoreSqlite::Count() {
  std::lock_guard lock(mutex_);
  return CountProperties() + CountHits();
}

bool DataStoreSqlite::DeleteHit(std::int32_t id) {
  std::lock_guard lock(mutex_);
  return Statement(Handle(), "DELETE FROM hits WHERE id = ?").Bind(1, std::int64_t{id}).Run();
}

bool DataStoreSqlite::DeleteAllHits() { return Execute("DELETE FROM hits"); }

bool DataStoreSqlite::AddHit(const Hit& hit) {
  std::lock_guard lock(mutex_);
  return Statement(Handle(), "INSERT INTO hits(version,url,timestamp) VALUES(?,?,?)")
      .Bind(1, hit.version)
      .Bind(2, hit.url)
      .Bind(3, FromTimestamp(hit.timestamp))
      .Run();
}

bool DataStoreSqlite::AddHits(const std::vector<Hit>& hits) {
  std::lock_guard lock(mutex_);
  bool all = true;
  for (const Hit& hit : hits) all = AddHit(hit) && all;
  return all;
}

std::int32_t DataStoreSqlite::CountHits() { return CountRows("SELECT COUNT(*) FROM hits;"); }

std::vector<Hit> DataStoreSqlite::FetchHits(std::uint64_t afterTimestamp, std::int32_t limit) {
  std::lock_guard lock(mutex_);
  std::vector<Hit> hits;
  // One statement reads one consistent state of the file; it needs no transaction around it.
  Statement select(Handle(),
                   "SELECT id, version, url, timestamp FROM hits WHERE timestamp > ? ORDER BY timestamp, id LIMIT ?");
  if (!select.Prepared()) return hits;
  select.Bind(1, FromTimestamp(afterTimestamp)).Bind(2, std::int64_t{limit});
  while (select.Step()) {
    // A row whose id does not fit a hit's id could not be deleted by it: sending it would
    // delete another row in its place.
    const std::int64_t id = select.Integer(0);
    if (select.IsNull(1) || select.IsNull(2) || id != static_cast<std::int32_t>(id)) continue;
    hits.push_back({static_cast<std::int32_t>(id), select.Text(1), select.Text(2), ToTimestamp(select.Real(3))});
  }
  return hits;
}

bool DataStoreSqlite::DeleteAllProperties() { return Execute("DELETE FROM properties"); }

bool DataStoreSqlite::SetProperty(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (!connection_) return false;
  sqlite::Transaction transaction(*connection_);
  if (!transaction.IsOpen()) return false;
  const bool stored =
      Statement(Handle(), "INSERT INTO properties(key,value) VALUES(?,?)").Bind(1, key).Bind(2, value).Run() ||
      Statement(Handle(), "UPDATE properties SET value=? WHERE key=?").Bind(1, value).Bind(2, key).Run();
  return stored && transaction.Commit();
}

std::string DataStoreSqlite::GetProperty(const std::string& key) {
  std::lock_guard lock(mutex_);
  Statement select(Handle(), "SELECT value FROM properties WHERE key=?");
  select.Bind(1, key);
  return select.Step() ? select.Text(0) : std::string();
}

std::map<std::string, std::string> DataStoreSqlite::GetProperties() {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::string> properties;
  Statement select(Handle(), "SELECT key, value FROM properties;");
  while (select.Step()) properties.emplace(select.Text(0), select.Text(1));
  return properties;
}

std::int32_t DataStoreSqlite::CountProperties() { return CountRows("SELECT COUNT(*) FROM properties;"); }

}  // namespace velmor::analytics
