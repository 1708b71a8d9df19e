#include "velmor/thread/Throttle.h"

#include <algorithm>
#include <utility>

namespace velmor::thread {

Throttle::Token& Throttle::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    Release();
    throttle_ = std::exchange(other.throttle_, nullptr);
  }
  return *this;
}

void Throttle::Token::Release() {
  if (Throttle* throttle = std::exchange(throttle_, nullptr)) throttle->End();
}

ExponentialThrottle::ExponentialThrottle(std::function<TimePoint()> clock, std::int64_t initialIntervalMilliseconds,
                                         std::int64_t maximumIntervalMilliseconds,
                                         std::int64_t resetWindowMilliseconds, float growthFactor)
    : clock_(std::move(clock)),
      initialInterval_(initialIntervalMilliseconds),
      maximumInterval_(maximumIntervalMilliseconds),
      resetWindow_(resetWindowMilliseconds),
      growthFactor_(growthFactor),
      interval_(initialIntervalMilliseconds) {
  const TimePoint now = clock_();
  nextAllowed_ = now;
  // Already closed, so the first attempt starts at the initial interval.
  windowEnd_ = now - std::chrono::milliseconds(1);
}

Throttle::Token ExponentialThrottle::TryBegin() {
  const TimePoint now = clock_();
  Token token;
  if (!inProgress_ && now >= nextAllowed_) {
    inProgress_ = true;
    if (now < windowEnd_) {
      // In single precision, truncated to whole milliseconds: the designed sequence of intervals.
      const float grown = static_cast<float>(interval_) * growthFactor_;
      interval_ = std::min(static_cast<std::int64_t>(grown), maximumInterval_);
    } else {
      interval_ = initialInterval_;
    }
    token = Token(*this);
  }
  // A refused request keeps the window open too.
  windowEnd_ = now + std::chrono::milliseconds(resetWindow_);
  return token;
}

Throttle::TimePoint ExponentialThrottle::End() {
  inProgress_ = false;
  nextAllowed_ = clock_() + std::chrono::milliseconds(interval_);
  return nextAllowed_;
}

}  // namespace velmor::thread
