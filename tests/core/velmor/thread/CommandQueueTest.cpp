#include "velmor/thread/CommandQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::thread {
namespace {

using logging::Severity;
namespace channel = logging::channel;

struct Recorder {
  std::vector<int> calls;
  void Record(int value) { calls.push_back(value); }
  void Keep(std::shared_ptr<int> value) { calls.push_back(*value); }
  void Throw(std::shared_ptr<int>) { throw std::runtime_error("command failed"); }
  void Append(const std::string& text, std::string&& moved) { calls.push_back(static_cast<int>(text.size() + moved.size())); }
};

std::string GrowthWarning(const std::string& name, std::uint64_t size) {
  return "The command queue '" + name + "' is full and will be doubled in size to " + std::to_string(size) +
         " This requires a memory allocation and may cause audio drop outs.";
}

std::vector<int> Sequence(int count) {
  std::vector<int> values(count);
  for (int i = 0; i < count; ++i) values[i] = i;
  return values;
}

TEST(CommandQueueTest, GrowsByDoublingWhenFullAndKeepsPushOrder) {
  testing::LogCapture log;
  Recorder recorder;
  CommandQueue queue("Growth", 256);
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, i));
  EXPECT_TRUE(log.Messages(channel::Audio).empty());

  ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, 255));
  EXPECT_EQ(log.Messages(channel::Audio), std::vector<std::string>{GrowthWarning("Growth", 512)});
  EXPECT_EQ(queue.GetCapacity(), 512u);

  queue.Process();
  EXPECT_EQ(recorder.calls, Sequence(256));
}

TEST(CommandQueueTest, GrowthPastOneMillionSlotsIsAnError) {
  testing::LogCapture log;
  testing::ErrorHookRecorder hook;
  Recorder recorder;
  CommandQueue queue("Blocked", 524'288);
  for (int i = 0; i < 524'288; ++i) ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, i));

  EXPECT_EQ(log.Messages(channel::Audio, Severity::Warning), std::vector<std::string>{GrowthWarning("Blocked", 1'048'576)});
  EXPECT_EQ(log.Messages(channel::Audio, Severity::Error),
            std::vector<std::string>{"The command queue 'Blocked' has increased in size to 1048576 which is likely a "
                                     "symptom of an error, usually that the flushing thread is blocked"});
  EXPECT_EQ(hook.Calls(), 1);
  queue.Process();
  EXPECT_EQ(recorder.calls.size(), 524'288u);
}

TEST(CommandQueueTest, TransactionPublishesItsCommandsAtOnceAlsoAcrossGrowth) {
  testing::LogCapture log;
  Recorder recorder;
  CommandQueue queue("Transaction", 4);
  ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, 0));
  {
    ScopedTransaction transaction(queue);
    for (int i = 1; i < 10; ++i) ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, i));
    queue.Process();
    EXPECT_EQ(recorder.calls, std::vector<int>{0});
    queue.Process();
    EXPECT_EQ(recorder.calls, std::vector<int>{0});
  }
  EXPECT_EQ(log.Messages(channel::Audio).size(), 2u);  // 4 -> 8 -> 16
  queue.Process();
  EXPECT_EQ(recorder.calls, Sequence(10));
}

struct Chain {
  CommandQueue* queue;
  std::vector<int> calls;
  void First() {
    calls.push_back(1);
    EXPECT_TRUE(queue->TryPush(nullptr, &Chain::Second, this));
  }
  void Second() { calls.push_back(2); }
};

TEST(CommandQueueTest, CommandCommittedDuringDrainWaitsForNextDrain) {
  CommandQueue queue("Drain", 8);
  Chain chain{&queue, {}};
  ASSERT_TRUE(queue.TryPush(nullptr, &Chain::First, &chain));
  queue.Process();
  EXPECT_EQ(chain.calls, std::vector<int>{1});
  queue.Process();
  EXPECT_EQ(chain.calls, (std::vector<int>{1, 2}));
}

TEST(CommandQueueTest, ArgumentsAreStoredByValueAndMovedIntoTheCall) {
  Recorder recorder;
  CommandQueue queue("Arguments", 8);
  std::string text = "abc";
  ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Append, &recorder, text, std::string("de")));
  text.clear();
  queue.Process();
  EXPECT_EQ(recorder.calls, std::vector<int>{5});
}

TEST(CommandQueueTest, CommandsOfAnUnavailableOwnerAreDroppedUnrun) {
  Recorder recorder;
  auto owner = std::make_shared<CommandOwner>("Recorder");
  auto argument = std::make_shared<int>(7);
  CommandQueue queue("Owner", 8);
  ASSERT_TRUE(queue.TryPush(owner, &Recorder::Keep, &recorder, argument));
  ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, 1));
  ASSERT_TRUE(queue.TryPush(owner, &Recorder::Record, &recorder, 2));
  owner->SetUnavailable();
  queue.Process();
  EXPECT_EQ(recorder.calls, std::vector<int>{1});
  EXPECT_EQ(argument.use_count(), 1);
  EXPECT_EQ(owner.use_count(), 1);
}

TEST(CommandQueueTest, GuardedCommandRunsAndReleasesItsOwner) {
  Recorder recorder;
  auto owner = std::make_shared<CommandOwner>("Recorder");
  CommandQueue queue("Owner", 8);
  ASSERT_TRUE(queue.TryPush(owner, &Recorder::Record, &recorder, 3));
  queue.Process();
  EXPECT_EQ(recorder.calls, std::vector<int>{3});
  EXPECT_EQ(owner->GetState(), CommandOwner::Available);
  owner->SetUnavailable();
}

TEST(CommandQueueTest, ThrowingCommandIsDestroyedAndItsOwnerReset) {
  Recorder recorder;
  auto owner = std::make_shared<CommandOwner>("Recorder");
  auto argument = std::make_shared<int>(1);
  CommandQueue queue("Throw", 8);
  ASSERT_TRUE(queue.TryPush(owner, &Recorder::Throw, &recorder, argument));
  ASSERT_TRUE(queue.TryPush(nullptr, &Recorder::Record, &recorder, 5));
  EXPECT_THROW(queue.Process(), std::runtime_error);
  EXPECT_EQ(argument.use_count(), 1);
  EXPECT_EQ(owner->GetState(), CommandOwner::Available);
  owner->SetUnavailable();  // would spin forever if the state were left executing
  queue.Process();
  EXPECT_EQ(recorder.calls, std::vector<int>{5});
}

TEST(CommandQueueTest, DestroyingTheQueueDestroysQueuedCommandsWithoutRunningThem) {
  Recorder recorder;
  auto owner = std::make_shared<CommandOwner>("Recorder");
  auto argument = std::make_shared<int>(1);
  {
    CommandQueue queue("Destroy", 4);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.TryPush(owner, &Recorder::Keep, &recorder, argument));
  }
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(argument.use_count(), 1);
  EXPECT_EQ(owner.use_count(), 1);
  owner->SetUnavailable();
}

TEST(CommandQueueTest, OnlyCommandsThatFitASlotAreAccepted) {
  struct Large {
    char bytes[200];
  };
  struct Target {
    void Small(int) {}
    void Big(Large) {}
  };
  static_assert(kFitsCommandSlot<Command<Target, int>>);
  static_assert(!kFitsCommandSlot<Command<Target, Large>>);
}

struct Sink {
  std::vector<int> calls;
  void Record(int value) { calls.push_back(value); }
};

TEST(CommandQueueTest, ProducerAndConsumerThreadsHandOverEveryCommandInOrder) {
  testing::LogCapture log;  // growth lines are expected here
  constexpr int kCount = 50'000;
  Sink sink;
  CommandQueue queue("Threads", 16);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      if (i % 100 == 0) queue.BeginTransaction();
      while (!queue.TryPush(nullptr, &Sink::Record, &sink, i)) {
      }
      if (i % 100 == 99) queue.CommitTransaction();
    }
    done = true;
  });
  while (!done) queue.Process();
  producer.join();
  queue.Process();
  EXPECT_EQ(sink.calls, Sequence(kCount));
}

TEST(CommandOwnerTest, SetUnavailableWaitsForTheRunningCommand) {
  struct Blocking {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    void Run() {
      entered = true;
      while (!release) std::this_thread::yield();
      finished = true;
    }
  } target;
  auto owner = std::make_shared<CommandOwner>("Blocking");
  CommandQueue queue("Owner", 8);
  ASSERT_TRUE(queue.TryPush(owner, &Blocking::Run, &target));
  std::thread consumer([&] { queue.Process(); });
  while (!target.entered) std::this_thread::yield();
  std::atomic<bool> finishedBeforeReturn{false};
  std::thread teardown([&] {
    owner->SetUnavailable();
    finishedBeforeReturn = target.finished.load();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  target.release = true;
  teardown.join();
  consumer.join();
  EXPECT_TRUE(finishedBeforeReturn);
}

TEST(CommandOwnerDeathTest, DestroyingAnAvailableOwnerStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH({ CommandOwner owner("Forgotten"); }, "The command owner \\(Forgotten\\) must call SetUnavailable");
}

}  // namespace
}  // namespace velmor::thread
