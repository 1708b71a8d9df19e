#include "velmor/logging/RealtimeLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::logging {
namespace {

using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

// Runs the work on a thread of its own marked real-time, and waits for it.
template <typename Work>
void OnRealtimeThread(Work work) {
  std::thread thread([&work] {
    const ScopedRealtimeThread realtime;
    work();
  });
  thread.join();
}

class RealtimeLogTest : public ::testing::Test {
 protected:
  void SetUp() override { DrainRealtimeLog(); }  // lines another test left behind
  LogCapture capture_;
  ErrorHookRecorder hook_;
};

TEST_F(RealtimeLogTest, ARealtimeLineWaitsForTheDrainThenKeepsTextChannelAndLevel) {
  OnRealtimeThread([] {
    EXPECT_TRUE(IsRealtimeThread());
    VELMOR_LOG_REALTIME_ERROR(Audio) << "ramp " << 0.003 << " id " << 42u << " " << -7 << " "
                                     << std::numeric_limits<double>::quiet_NaN();
    VELMOR_LOG_REALTIME_WARNING(Engine) << "grown to " << std::uint64_t{1} << "x";
  });
  EXPECT_TRUE(capture_.Lines().empty());
  EXPECT_EQ(hook_.Calls(), 0);

  EXPECT_EQ(DrainRealtimeLog(), 2u);
  EXPECT_EQ(capture_.Messages(channel::Audio, Severity::Error), std::vector<std::string>{"ramp 0.003 id 42 -7 nan"});
  EXPECT_EQ(capture_.Messages(channel::Engine, Severity::Warning), std::vector<std::string>{"grown to 1x"});
  EXPECT_EQ(hook_.Calls(), 1);
}

TEST_F(RealtimeLogTest, OtherThreadsWriteAtOnce) {
  EXPECT_FALSE(IsRealtimeThread());
  VELMOR_LOG_REALTIME_ERROR(Audio) << "now " << 1.5;
  EXPECT_EQ(capture_.Messages(channel::Audio, Severity::Error), std::vector<std::string>{"now 1.5"});
  EXPECT_EQ(hook_.Calls(), 1);
  EXPECT_EQ(DrainRealtimeLog(), 0u);
}

TEST_F(RealtimeLogTest, AFloodIsCutAtTheRingAndTheDrainSaysHowManyLinesWereDropped) {
  constexpr int kLines = 1500;
  OnRealtimeThread([] {
    for (int i = 0; i < kLines; ++i) VELMOR_LOG_REALTIME_WARNING(Audio) << "line " << i;
  });
  const std::size_t written = DrainRealtimeLog();
  EXPECT_EQ(written, 1024u);
  const std::vector<std::string> lines = capture_.Messages(channel::Audio, Severity::Warning);
  ASSERT_EQ(lines.size(), written);
  EXPECT_EQ(lines.front(), "line 0");
  EXPECT_EQ(lines.back(), "line 1023");
  EXPECT_EQ(capture_.Messages(channel::Log, Severity::Warning),
            std::vector<std::string>{"The real-time log ring was full: 476 lines were dropped"});
}

TEST_F(RealtimeLogTest, ALongLineIsCutToTheRecord) {
  const std::string longText(400, 'y');
  OnRealtimeThread([&longText] { VELMOR_LOG_REALTIME_WARNING(Audio) << longText << " tail"; });
  DrainRealtimeLog();
  EXPECT_EQ(capture_.Messages(channel::Audio, Severity::Warning),
            std::vector<std::string>{longText.substr(0, RealtimeLogRecord::kTextCapacity)});
}

}  // namespace
}  // namespace velmor::logging
