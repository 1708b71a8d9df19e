#pragma once

#include <cstdint>
#include <string>

namespace velmor::analytics {

enum class HitType : std::int32_t { AppView = 0, Event = 1, Transaction = 2, Item = 3, Exception = 4, Timing = 5, Social = 6 };

// One queued report: the encoded parameter list and when it was built.
struct Hit {
  std::int32_t id = -1;  // assigned by the store
  std::string version = "1";
  std::string url;
  std::uint64_t timestamp = 0;  // milliseconds since 1970-01-01 UTC
};

// Milliseconds since 1970-01-01 UTC.
std::uint64_t NowMilliseconds();

// Takes hits for later sending.
class HitStore {
 public:
  virtual bool PutHit(const Hit& hit) = 0;
  virtual ~HitStore() = default;
};

}  // namespace velmor::analytics
