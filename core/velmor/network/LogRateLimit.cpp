#include "velmor/network/LogRateLimit.h"

#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::network {

LogRateLimit::LogRateLimit(std::size_t linesPerWindow, Clock::duration window,
                           std::function<Clock::time_point()> clock)
    : linesPerWindow_(linesPerWindow), window_(window), clock_(std::move(clock)) {}

bool LogRateLimit::Allow() {
  const Clock::time_point now = clock_();
  if (now >= windowEnd_) {
    windowEnd_ = now + window_;
    used_ = 0;
  }
  if (used_ > linesPerWindow_) return false;
  if (used_++ < linesPerWindow_) return true;
  VELMOR_LOG_WARNING(Network) << "Too many messages about network clients; further ones are left out for "
                              << std::chrono::duration_cast<std::chrono::seconds>(window_).count() << " s.";
  return false;
}

}  // namespace velmor::network
