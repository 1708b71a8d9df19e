#include "velmor/logging/RealtimeLogRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace velmor::logging {
namespace {

TEST(RealtimeLogRingTest, KeepsOrderChannelLevelAndTextCutToTheRecord) {
  RealtimeLogRing ring(4);
  const std::string longText(300, 'x');
  ASSERT_TRUE(ring.TryPush(channel::Audio, Severity::Error, "first"));
  ASSERT_TRUE(ring.TryPush(channel::Engine, Severity::Warning, longText));

  RealtimeLogRecord record;
  ASSERT_TRUE(ring.TryPop(record));
  EXPECT_EQ(record.channel, &channel::Audio);
  EXPECT_EQ(record.severity, Severity::Error);
  EXPECT_EQ(record.Text(), "first");
  ASSERT_TRUE(ring.TryPop(record));
  EXPECT_EQ(record.channel, &channel::Engine);
  EXPECT_EQ(record.Text(), longText.substr(0, RealtimeLogRecord::kTextCapacity));
  EXPECT_FALSE(ring.TryPop(record));
}

TEST(RealtimeLogRingTest, AFullRingRefusesAndCountsWhatItDropped) {
  RealtimeLogRing ring(3);  // rounded up to 4
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.TryPush(channel::Audio, Severity::Info, std::to_string(i)));
  EXPECT_FALSE(ring.TryPush(channel::Audio, Severity::Info, "4"));
  EXPECT_FALSE(ring.TryPush(channel::Audio, Severity::Info, "5"));
  EXPECT_EQ(ring.TakeDropped(), 2u);
  EXPECT_EQ(ring.TakeDropped(), 0u);

  RealtimeLogRecord record;
  ASSERT_TRUE(ring.TryPop(record));
  EXPECT_EQ(record.Text(), "0");
  EXPECT_TRUE(ring.TryPush(channel::Audio, Severity::Info, "6"));  // the freed cell is reused
}

TEST(RealtimeLogRingTest, ProducersOnManyThreadsLoseNothingTheyWereToldWasQueued) {
  RealtimeLogRing ring(64);
  constexpr int kThreads = 4;
  constexpr int kLines = 2000;
  std::vector<int> accepted(kThreads, 0);
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&ring, &accepted, t] {
      for (int i = 0; i < kLines; ++i) {
        if (ring.TryPush(channel::Audio, Severity::Info, std::to_string(t) + ":" + std::to_string(i))) ++accepted[t];
      }
    });
  }
  std::vector<int> received(kThreads, 0);
  std::vector<int> lastIndex(kThreads, -1);
  bool ordered = true;
  std::atomic<bool> producersDone{false};
  std::thread consumer([&] {
    RealtimeLogRecord record;
    for (bool last = false; !last;) {
      last = producersDone.load();  // one more pass after the producers ended
      while (ring.TryPop(record)) {
        const std::string text(record.Text());
        const int t = std::stoi(text.substr(0, text.find(':')));
        const int i = std::stoi(text.substr(text.find(':') + 1));
        ordered = ordered && i > lastIndex[t];
        lastIndex[t] = i;
        ++received[t];
      }
    }
  });
  for (std::thread& producer : producers) producer.join();
  producersDone = true;
  consumer.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(received, accepted);
  std::uint64_t total = ring.TakeDropped();
  for (int count : accepted) total += static_cast<std::uint64_t>(count);
  EXPECT_EQ(total, std::uint64_t{kThreads * kLines});
}

}  // namespace
}  // namespace velmor::logging
