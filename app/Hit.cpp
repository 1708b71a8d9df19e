#include "app/Hit.h"

#include <chrono>

namespace velmor::analytics {

std::uint64_t NowMilliseconds() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

}  // namespace velmor::analytics
