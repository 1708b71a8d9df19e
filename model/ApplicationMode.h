#pragma once

#include <cstdint>

namespace velmor::notification {

// Which notifications the application may show: one is shown only while the mode is at
// least its threshold.
enum class ApplicationMode : std::int32_t {
  STARTUP = 0,
  PERFORMANCE = 1,
  PROMOTION = 2,
};

}  // namespace velmor::notification
