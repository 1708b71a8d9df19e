#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "velmor/Time.h"

namespace velmor::time {
namespace {

using logging::Severity;
using logging::channel::Data;

struct ParseCase {
  std::string text;
  std::int64_t seconds;
};

class ParseIso8601Valid : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIso8601Valid, GivesSecondsWithoutLogging) {
  testing::LogCapture capture;
  EXPECT_EQ(ParseIso8601(GetParam().text), GetParam().seconds) << GetParam().text;
  EXPECT_TRUE(capture.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Timestamps, ParseIso8601Valid,
    ::testing::Values(ParseCase{"2022-04-13T03:11:12Z", 1649819472}, ParseCase{"2022-04-13T05:11:12+02:00", 1649819472},
                      ParseCase{"2022-04-13T03:11:12.345Z", 1649819472},
                      ParseCase{"2022-04-13T00:41:12-02:30", 1649819472},
                      ParseCase{"2022-04-13T02:41:12-00:30", 1649819472},
                      ParseCase{"2022-04-13T03:11:12Z [Europe/Berlin]", 1649819472},
                      ParseCase{"2022-04-13T03:11:12Z" + std::string(1 << 20, ' '), 1649819472},
                      ParseCase{"2021-02-30T00:00:00Z", 1614643200},  // rolls over into March
                      ParseCase{"2022-13-01T00:00:00Z", -1}, ParseCase{"2022-13-01T00:00:00+01:00", -1},
                      ParseCase{"1970-01-01T00:30:00+01:00", -1}, ParseCase{"1969-12-31T23:59:59Z", -1}));

class ParseIso8601Malformed : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseIso8601Malformed, LogsAnErrorAndGivesMinusOne) {
  testing::ErrorHookRecorder hook;
  testing::LogCapture capture;
  EXPECT_EQ(ParseIso8601(GetParam()), -1);
  EXPECT_TRUE(capture.Contains(Data, Severity::Error,
                               "Timestamp does not match required format.  Bad timestamp: " + GetParam()));
  EXPECT_EQ(hook.Calls(), 1);
}

INSTANTIATE_TEST_SUITE_P(Timestamps, ParseIso8601Malformed,
                         ::testing::Values("2022-04-13 03:11:12Z", "2022-04-13T03:11Z", "2022-04-13T03:11:12",
                                           "2022-04-13T03:11:12.5Z", "2022-04-13T03:11:12+0200",
                                           "2022-04-13T03:11:12Z\nnext line", ""));

// Switches the process's time zone for one test.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    zone_.emplace("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    zone_.reset();  // the old zone is back before the C library reads it again
    tzset();
  }

 private:
  std::optional<testing::ScopedEnvironment> zone_;
};

TEST(FormatIso8601, WritesLocalTimeWithItsOffset) {
  {
    ScopedTimeZone utc("UTC0");
    EXPECT_EQ(FormatIso8601(0), "1970-01-01T00:00:00+00:00");
  }
  {
    ScopedTimeZone east("XST-2");
    EXPECT_EQ(FormatIso8601(1649819472), "2022-04-13T05:11:12+02:00");
  }
  {
    ScopedTimeZone west("NST3:30");
    EXPECT_EQ(FormatIso8601(1649819472), "2022-04-12T23:41:12-03:30");
  }
}

TEST(FormatIso8601, ReadsBackToTheSameSeconds) {
  ScopedTimeZone zone("XST-5:45");
  EXPECT_EQ(ParseIso8601(FormatIso8601(1700000000)), 1700000000);
}

TEST(MonotonicMilliseconds, NeverGoesBackwards) {
  std::int64_t previous = MonotonicMilliseconds();
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = MonotonicMilliseconds();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
}  // namespace velmor::time
