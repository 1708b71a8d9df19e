#include "engine/SharedCommandQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/WaitUntil.h"

namespace velmor::tidewheel {
namespace {

using logging::Severity;

struct Target {
  std::vector<int> calls;
  void Record(int value) { calls.push_back(value); }
};

std::vector<int> Sequence(int count) {
  std::vector<int> values(count);
  for (int i = 0; i < count; ++i) values[i] = i;
  return values;
}

TEST(SharedCommandQueueTest, TheEngineQueuesGrowByDoublingAndKeepTheirOrder) {
  EngineQueues queues;
  EXPECT_EQ(queues.audio.GetName(), "Engine.Audio");
  EXPECT_EQ(queues.main.GetName(), "Engine.Main");
  EXPECT_EQ(queues.main.GetCapacity(), 1024u);

  velmor::testing::LogCapture log;
  Target target;
  for (int i = 0; i < 512; ++i) queues.PushAudio(nullptr, &Target::Record, &target, i);
  EXPECT_EQ(queues.audio.GetCapacity(), 1024u);
  EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Warning),
            std::vector<std::string>{"The command queue 'Engine.Audio' is full and will be doubled in size to 1024 "
                                     "This requires a memory allocation and may cause audio drop outs."});
  queues.audio.Process();
  EXPECT_EQ(target.calls, Sequence(512));
}

TEST(SharedCommandQueueTest, PushesOfATransactionAppearTogetherAtItsCommit) {
  EngineQueues queues;
  Target target;
  {
    thread::ScopedTransaction transaction(queues.audio);
    queues.PushAudio(nullptr, &Target::Record, &target, 1);
    queues.PushAudio(nullptr, &Target::Record, &target, 2);
    queues.audio.Process();
    EXPECT_TRUE(target.calls.empty());
  }
  queues.audio.Process();
  EXPECT_EQ(target.calls, (std::vector<int>{1, 2}));
}

TEST(SharedCommandQueueTest, AReleasedOwnerPairNeitherRunsQueuedCommandsNorQueuesNewOnes) {
  EngineQueues queues;
  Target target;
  auto pair = std::make_unique<SharedCommandQueue::OwnerPair>("Controller", queues);
  pair->PushAudio(&Target::Record, &target, 1);
  pair->PushMain(&Target::Record, &target, 2);
  EXPECT_EQ(pair->AudioOwner()->GetName(), "Controller");
  const std::weak_ptr<thread::CommandOwner> owner = pair->AudioOwner();
  pair.reset();
  queues.audio.Process();
  queues.main.Process();
  EXPECT_TRUE(target.calls.empty());
  // The skipped commands were the last holders of the owner.
  EXPECT_TRUE(owner.expired());

  SharedCommandQueue::OwnerPair released("Released", queues);
  released.Release();
  released.PushAudio(&Target::Record, &target, 3);
  queues.PushAudio(nullptr, &Target::Record, &target, 4);
  queues.audio.Process();
  EXPECT_EQ(target.calls, std::vector<int>{4});
}

// A command that runs until the test lets it finish.
struct Blocking {
  std::atomic<bool> running{false};
  std::atomic<bool> finish{false};
  void Run(int) {
    running = true;
    while (!finish) std::this_thread::yield();
  }
};

TEST(SharedCommandQueueTest, ReleasingAPairWaitsWhileOneOfItsCommandsRuns) {
  EngineQueues queues;
  Blocking blocking;
  SharedCommandQueue::OwnerPair pair("Waiting", queues);
  pair.PushMain(&Blocking::Run, &blocking, 0);
  std::thread consumer([&] { queues.main.Process(); });
  ASSERT_TRUE(velmor::testing::WaitUntil([&] { return blocking.running.load(); }));
  std::atomic<bool> released{false};
  std::thread releasing([&] {
    pair.Release();
    released = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(released);
  blocking.finish = true;
  releasing.join();
  consumer.join();
  EXPECT_TRUE(released);
}

TEST(SharedCommandQueueTest, RetainedObjectsAreFreedOnlyOnceTheQueueHoldsTheLastReference) {
  EngineQueues queues;
  auto kept = std::make_shared<int>(1);
  std::weak_ptr<int> first = kept;
  std::weak_ptr<int> second;
  std::weak_ptr<int> third;
  {
    auto unused = std::make_shared<int>(2);
    auto laterUnused = std::make_shared<int>(3);
    second = unused;
    third = laterUnused;
    queues.main.Retain(laterUnused);
    queues.main.Retain(kept);
    queues.main.Retain(unused);
  }
  queues.main.ReleaseUnused();
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(third.expired());
  EXPECT_FALSE(first.expired());
  EXPECT_EQ(queues.main.RetainedCount(), 1u);

  kept.reset();
  EXPECT_FALSE(first.expired());
  queues.main.ReleaseUnused();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(queues.main.RetainedCount(), 0u);
}

TEST(SharedCommandQueueTest, DestroyingAQueueFreesEveryRetainedObject) {
  auto shared = std::make_shared<int>(1);
  {
    SharedCommandQueue queue("Short", 4);
    queue.Retain(shared);
    EXPECT_EQ(shared.use_count(), 2);
  }
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace velmor::tidewheel
