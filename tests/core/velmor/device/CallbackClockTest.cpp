#include "velmor/device/CallbackClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velmor::device {
namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A reading of the clock and the steady_clock readings just before and after it.
struct Bracket {
  std::int64_t before = 0;
  std::int64_t clock = 0;
  std::int64_t after = 0;
};

Bracket Read(const CallbackClock& clock) {
  Bracket bracket;
  bracket.before = SteadyNs();
  bracket.clock = clock.NowNs();
  bracket.after = SteadyNs();
  return bracket;
}

class CallbackClockTest : public ::testing::TestWithParam<CallbackClock::Source> {};

// The counter's scale and origin come from steady_clock, so both must agree on the time and on
// an interval, within the read noise and a rate error far below a part in ten thousand.
TEST_P(CallbackClockTest, AgreesWithSteadyClockOnTimesAndIntervals) {
  const CallbackClock clock(GetParam());
  constexpr std::int64_t kToleranceNs = 20'000;
  const Bracket first = Read(clock);
  EXPECT_GE(first.clock, first.before - kToleranceNs);
  EXPECT_LE(first.clock, first.after + kToleranceNs);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Bracket second = Read(clock);
  EXPECT_GE(second.clock - first.clock, second.before - first.after - kToleranceNs);
  EXPECT_LE(second.clock - first.clock, second.after - first.before + kToleranceNs);
}

TEST_P(CallbackClockTest, NeverGoesBackOnOneThread) {
  const CallbackClock clock(GetParam());
  std::int64_t last = clock.NowNs();
  for (int i = 0; i < 100'000; ++i) {
    const std::int64_t now = clock.NowNs();
    ASSERT_GE(now, last);
    last = now;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, CallbackClockTest,
                         ::testing::Values(CallbackClock::Source::kSteadyClock,
                                           CallbackClock::Source::kTimeStampCounter));

}  // namespace
}  // namespace velmor::device
