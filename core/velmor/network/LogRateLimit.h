#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace velmor::network {

// Lets at most a set number of `Network` log lines through per time window, so that a peer
// that keeps causing them (by connecting, or by sending frames) cannot flood the log. The
// first line held back in a window is replaced by one warning that says so. One thread only.
class LogRateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  LogRateLimit(std::size_t linesPerWindow, Clock::duration window,
               std::function<Clock::time_point()> clock = &Clock::now);

  // True when one more line may be written now; the caller then writes it.
  bool Allow();

 private:
  std::size_t linesPerWindow_;
  Clock::duration window_;
  std::function<Clock::time_point()> clock_;
  Clock::time_point windowEnd_{};
  std::size_t used_ = 0;
};

}  // namespace velmor::network
