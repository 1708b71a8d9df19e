#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace velmor::thread {

// Limits how often a repeated attempt may start. Used from one thread.
class Throttle {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  // The right to run one attempt: releasing or destroying it ends the attempt, once.
  // An empty token means the attempt was refused.
  class Token {
   public:
    Token() = default;
    explicit Token(Throttle& throttle) : throttle_(&throttle) {}
    Token(Token&& other) noexcept : throttle_(other.throttle_) { other.throttle_ = nullptr; }
    Token& operator=(Token&& other) noexcept;
    ~Token() { Release(); }

    void Release();
    explicit operator bool() const { return throttle_ != nullptr; }

   private:
    Throttle* throttle_ = nullptr;
  };

  Throttle() = default;
  virtual ~Throttle() = default;
  Throttle(const Throttle&) = delete;
  Throttle& operator=(const Throttle&) = delete;

  virtual Token TryBegin() = 0;
  // Ends the current attempt; returns the earliest time the next one may begin.
  virtual TimePoint End() = 0;
};

// Spaces attempts by an interval that grows by a factor while attempts keep coming (each
// request inside the reset window of the previous one), up to a maximum, and falls back to the
// initial interval after a quiet period. The interval counts from the end of an attempt.
class ExponentialThrottle final : public Throttle {
 public:
  ExponentialThrottle(std::function<TimePoint()> clock, std::int64_t initialIntervalMilliseconds,
                      std::int64_t maximumIntervalMilliseconds, std::int64_t resetWindowMilliseconds,
                      float growthFactor);

  Token TryBegin() override;
  TimePoint End() override;

  std::int64_t GetIntervalMilliseconds() const { return interval_; }

 private:
  std::function<TimePoint()> clock_;
  std::int64_t initialInterval_;
  std::int64_t maximumInterval_;
  std::int64_t resetWindow_;
  float growthFactor_;
  TimePoint nextAllowed_;
  TimePoint windowEnd_;
  std::int64_t interval_;
  bool inProgress_ = false;
};

}  // namespace velmor::thread
