#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/ParameterChangeQueue.h"
#include "support/LogCapture.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::tidewheel::engine {
namespace {

using velmor::testing::LogCapture;

class ParameterChangeQueueTest : public ::testing::Test {
 protected:
  ParameterChangeQueueTest()
      : queue(ParameterChangeQueue::kInitialCapacity, [this] {
          ++drainsAtCapacity;
          queue.PopAllLocked([this](const ParameterChangeQueue::Change& change) { drained.push_back(change.value); });
        }) {}

  void PushCount(std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) queue.Push({1, 2, static_cast<double>(pushed++)});
  }
  std::vector<std::string> Warnings() {
    logging::DrainRealtimeLog();
    return log.Messages(logging::channel::Audio, logging::Severity::Warning);
  }

  LogCapture log;
  ParameterChangeQueue queue;
  std::uint32_t pushed = 0;
  int drainsAtCapacity = 0;
  std::vector<double> drained;
};

TEST_F(ParameterChangeQueueTest, AFullQueueDoublesUpTo65534WithItsWarningsAndKeepsTheOrder) {
  PushCount(8192);
  EXPECT_EQ(queue.Capacity(), 8192u);
  EXPECT_TRUE(Warnings().empty());
  PushCount(1);
  EXPECT_EQ(queue.Capacity(), 16384u);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Parameter changed queue is full and will increase in size to 16384. This requires a "
                            "memory allocation and may cause audio drop outs."}));
  log.Clear();
  PushCount(32768 - pushed + 1);
  EXPECT_EQ(queue.Capacity(), 65534u);
  const auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[1], "Doubling size of parameter changes list would exceed maximum length of boost lockfree "
                         "queue. Capacity will be capped at maximum.");
  EXPECT_EQ(warnings[2], "Parameter changed queue is full and will increase in size to 65534. This requires a memory "
                         "allocation and may cause audio drop outs.");

  std::vector<double> popped;
  queue.WithSharedLock([&] { queue.PopAllLocked([&](const auto& change) { popped.push_back(change.value); }); });
  ASSERT_EQ(popped.size(), pushed);
  for (std::size_t i = 0; i < popped.size(); ++i) ASSERT_EQ(popped[i], static_cast<double>(i));
}

TEST_F(ParameterChangeQueueTest, TheLargestQueueIsDrainedInPlaceBeforeAPushThatFindsItFull) {
  PushCount(65534);
  EXPECT_EQ(queue.Capacity(), 65534u);
  EXPECT_EQ(drainsAtCapacity, 0);
  log.Clear();
  PushCount(1);
  EXPECT_EQ(drainsAtCapacity, 1);
  EXPECT_EQ(drained.size(), 65534u);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Attempting to push parameter change when parameter changes queue is full and at maximum "
                            "size. We must process the queue before pushing, which may cause audio drop outs."}));
  std::vector<double> left;
  queue.WithSharedLock([&] { queue.PopAllLocked([&](const auto& change) { left.push_back(change.value); }); });
  EXPECT_EQ(left, (std::vector<double>{65534.0}));
}

TEST_F(ParameterChangeQueueTest, ConcurrentPushersLoseNothingWhileTheQueueGrowsAndDrains) {
  constexpr std::uint32_t kThreads = 4;
  constexpr std::uint32_t kPerThread = 20000;
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (std::uint32_t i = 0; i < kPerThread; ++i) queue.Push({t, 0, static_cast<double>(i)});
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<ParameterChangeQueue::Change> left;
  queue.WithSharedLock([&] { queue.PopAllLocked([&](const auto& change) { left.push_back(change); }); });
  EXPECT_EQ(drained.size() + left.size(), kThreads * kPerThread);
  EXPECT_EQ(queue.Capacity(), ParameterChangeQueue::kMaximumCapacity);
  // Each pusher's changes keep their order.
  std::vector<double> lastOfThread(kThreads, -1.0);
  for (const auto& change : left) {
    EXPECT_GT(change.value, lastOfThread[change.nodeId]);
    lastOfThread[change.nodeId] = change.value;
  }
}

}  // namespace
}  // namespace velmor::tidewheel::engine
