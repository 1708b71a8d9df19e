#include "velmor/thread/Throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmor::thread {
namespace {

using std::chrono::milliseconds;

// The metadata update controller's throttle on a clock the test moves by hand.
class ThrottleTest : public ::testing::Test {
 protected:
  Throttle::TimePoint now{milliseconds(1'000'000)};
  ExponentialThrottle throttle{[this] { return now; }, 50, 3000, 5000, 1.3f};

  // Grants an attempt and ends it at once; returns the interval it set.
  std::int64_t Attempt() {
    Throttle::Token token = throttle.TryBegin();
    EXPECT_TRUE(token);
    token.Release();
    return throttle.GetIntervalMilliseconds();
  }
};

TEST_F(ThrottleTest, RefusesUntilTheIntervalAfterTheEndHasPassed) {
  EXPECT_EQ(Attempt(), 50);
  now += milliseconds(10);
  EXPECT_FALSE(throttle.TryBegin());
  now += milliseconds(39);
  EXPECT_FALSE(throttle.TryBegin());
  now += milliseconds(11);  // 60 ms after the end
  EXPECT_EQ(Attempt(), 65);
}

TEST_F(ThrottleTest, RefusesWhileAnAttemptIsInProgress) {
  Throttle::Token token = throttle.TryBegin();
  ASSERT_TRUE(token);
  now += milliseconds(10'000);
  EXPECT_FALSE(throttle.TryBegin());
  Throttle::Token moved = std::move(token);
  EXPECT_FALSE(token);
  moved = Throttle::Token();  // ends the attempt once
  now += milliseconds(50);
  EXPECT_TRUE(throttle.TryBegin());
}

TEST_F(ThrottleTest, IntervalGrowsGeometricallyUpToTheMaximumAndResetsAfterQuiet) {
  const std::vector<std::int64_t> expected = {50,  65,  84,   109,  141,  183,  237,  308,  400, 520,
                                              676, 878, 1141, 1483, 1927, 2505, 3000, 3000};
  std::vector<std::int64_t> intervals;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i > 0) now += milliseconds(throttle.GetIntervalMilliseconds());
    intervals.push_back(Attempt());
  }
  EXPECT_EQ(intervals, expected);

  // 6000 ms after the last grant, but a refused request in between kept the window open.
  now += milliseconds(2000);
  EXPECT_FALSE(throttle.TryBegin());
  now += milliseconds(4000);
  EXPECT_EQ(Attempt(), 3000);
  now += milliseconds(5000);
  EXPECT_EQ(Attempt(), 50);
}

}  // namespace
}  // namespace velmor::thread
