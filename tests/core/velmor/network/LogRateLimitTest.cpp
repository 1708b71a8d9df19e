#include "velmor/network/LogRateLimit.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace velmor::network {
namespace {

using std::chrono::seconds;

TEST(LogRateLimitTest, AllowsTheLinesOfAWindowThenWarnsOnceUntilTheNextWindow) {
  testing::LogCapture log;
  LogRateLimit::Clock::time_point now{seconds(1000)};
  LogRateLimit limit(3, seconds(60), [&now] { return now; });
  for (int window = 0; window < 2; ++window) {
    SCOPED_TRACE(window);
    for (int line = 0; line < 3; ++line) EXPECT_TRUE(limit.Allow());
    for (int line = 0; line < 5; ++line) EXPECT_FALSE(limit.Allow());
    now += seconds(59);
    EXPECT_FALSE(limit.Allow());
    now += seconds(1);
  }
  EXPECT_EQ(log.Messages(logging::channel::Network, logging::Severity::Warning),
            std::vector<std::string>(2, "Too many messages about network clients; further ones are left out for 60 s."));
}

}  // namespace
}  // namespace velmor::network
