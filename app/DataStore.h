#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/Hit.h"

namespace velmor::analytics {

// The persistent queue of hits and a small table of named properties.
class DataStore {
 public:
  virtual ~DataStore() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  virtual bool DeleteAll() = 0;
  virtual std::int32_t Count() = 0;
  virtual bool DeleteHit(std::int32_t id) = 0;
  virtual bool DeleteAllHits() = 0;
  virtual bool AddHit(const Hit& hit) = 0;
  virtual bool AddHits(const std::vector<Hit>& hits) = 0;
  virtual std::int32_t CountHits() = 0;
  // Oldest first, only hits newer than `afterTimestamp`.
  virtual std::vector<Hit> FetchHits(std::uint64_t afterTimestamp, std::int32_t limit) = 0;
  virtual bool DeleteAllProperties() = 0;
  virtual bool SetProperty(const std::string& key, const std::string& value) = 0;
  // Empty when the key is unknown.
  virtual std::string GetProperty(const std::string& key) = 0;
  virtual std::map<std::string, std::string> GetProperties() = 0;
  virtual std::int32_t CountProperties() = 0;
};

}  // namespace velmor::analytics
