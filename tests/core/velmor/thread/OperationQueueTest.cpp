#include "velmor/thread/OperationQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/OperationTestSupport.h"
#include "support/LogCapture.h"

namespace velmor::thread {
namespace {

using logging::Severity;
using testing::DrainUntil;
using testing::FixedWorkers;
using testing::Gate;
using testing::UntilCancelled;
namespace channel = logging::channel;

// Records what happened to one operation.
struct Outcome {
  std::atomic<bool> workCalled{false};
  std::atomic<int> completions{0};
  std::atomic<bool> sawCancelled{false};
  std::thread::id workThread;
  std::thread::id completionThread;

  Operation::Function Work(std::function<void(Operation&)> body = {}) {
    return [this, body](Operation& operation) {
      workThread = std::this_thread::get_id();
      workCalled = true;
      if (body) body(operation);
    };
  }
  Operation::Function Completion() {
    return [this](Operation& operation) {
      completionThread = std::this_thread::get_id();
      sawCancelled = operation.IsCancelled();
      ++completions;
    };
  }
};

// Occupies the queue's one worker until released.
struct Blocker {
  Gate started;
  Gate release;
  Outcome outcome;
  std::uint64_t Add(OperationQueue& queue) {
    const std::uint64_t handle = queue.AddOperation(outcome.Work([this](Operation&) {
      started.open = true;
      release.Wait();
    }),
                                                    outcome.Completion());
    EXPECT_TRUE(started.Wait());
    return handle;
  }
};

TEST(OperationQueueTest, RunsWorkOnAWorkerAndCompletionOnTheOwnerThread) {
  OperationQueue queue(FixedWorkers(2), "Queue");
  Outcome first;
  Outcome second;
  EXPECT_EQ(queue.AddOperation(first.Work(), first.Completion()), 1u);
  EXPECT_EQ(queue.AddOperation(second.Work(), second.Completion()), 2u);
  ASSERT_TRUE(DrainUntil(queue, [&] { return first.completions == 1 && second.completions == 1; }));
  EXPECT_NE(first.workThread, std::this_thread::get_id());
  EXPECT_EQ(first.completionThread, std::this_thread::get_id());
  EXPECT_FALSE(first.sawCancelled);
  EXPECT_EQ(queue.FindOperation(1), nullptr);
  EXPECT_EQ(queue.FindOperation(2), nullptr);
}

TEST(OperationQueueTest, StoppedQueueRefusesOperationsAndReleasesTheirFunctions) {
  OperationQueue queue(FixedWorkers(1), "Queue");
  queue.Stop();
  auto held = std::make_shared<int>(0);
  bool called = false;
  EXPECT_EQ(queue.AddOperation([held, &called](Operation&) { called = true; }, [held](Operation&) {}), 0u);
  EXPECT_FALSE(queue.IsRunning());
  EXPECT_FALSE(called);
  EXPECT_EQ(held.use_count(), 1);
}

TEST(OperationQueueTest, OperationWithoutAFunctionIsRefused) {
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  OperationQueue queue(FixedWorkers(1), "Queue");
  EXPECT_EQ(queue.AddNamedOperation("Empty", [](Operation&) {}, {}, {}), 0u);
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error,
                           "The operation 'Empty' was not added to the operation queue 'Queue' because its work or "
                           "completion function is empty."));
}

TEST(OperationQueueTest, OperationCancelledBeforeItStartsCompletesWithoutWorking) {
  OperationQueue queue(FixedWorkers(1), "Queue");
  Blocker blocker;
  blocker.Add(queue);
  Outcome cancelled;
  const std::uint64_t handle = queue.AddOperation(cancelled.Work(), cancelled.Completion());
  queue.FindOperation(handle)->Cancel();
  blocker.release.open = true;
  ASSERT_TRUE(DrainUntil(queue, [&] { return cancelled.completions == 1; }));
  EXPECT_FALSE(cancelled.workCalled);
  EXPECT_TRUE(cancelled.sawCancelled);
}

TEST(OperationQueueTest, OperationAbortedBeforeItStartsCallsNothingAndDisappears) {
  OperationQueue queue(FixedWorkers(1), "Queue");
  Blocker blocker;
  blocker.Add(queue);
  Outcome aborted;
  const std::uint64_t handle = queue.AddOperation(aborted.Work(), aborted.Completion());
  EXPECT_FALSE(queue.FindOperation(handle)->Abort());
  blocker.release.open = true;
  ASSERT_TRUE(DrainUntil(queue, [&] { return queue.FindOperation(handle) == nullptr; }));
  EXPECT_FALSE(aborted.workCalled);
  EXPECT_EQ(aborted.completions, 0);
}

TEST(OperationQueueTest, SlowExitAfterCancelIsReported) {
  velmor::testing::LogCapture log;
  OperationQueue queue(FixedWorkers(1), "Queue");
  Outcome slow;
  Gate running;
  const std::uint64_t handle = queue.AddNamedOperation("Slow", slow.Work([&](Operation& operation) {
    running.open = true;
    while (!operation.IsCancelled()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }),
                                                       slow.Completion(), {});
  ASSERT_TRUE(running.Wait());
  queue.FindOperation(handle)->Cancel();
  ASSERT_TRUE(DrainUntil(queue, [&] { return slow.completions == 1; }));
  EXPECT_TRUE(slow.sawCancelled);
  const auto warnings = log.Messages(channel::Thread, Severity::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(std::regex_match(warnings[0], std::regex(R"(Operation 'Slow' \(1\) was cancelled or aborted but took \d+ms to exit\.)")))
      << warnings[0];
}

TEST(OperationQueueTest, AbortAndWaitReturnsWhenTheOperationIsGoneWithoutItsCompletion) {
  OperationQueue queue(FixedWorkers(2), "Queue");
  Outcome other;
  Outcome aborted;
  Gate running;
  const std::uint64_t handle = queue.AddOperation(aborted.Work(UntilCancelled(running)), aborted.Completion());
  ASSERT_TRUE(running.Wait());
  queue.AddOperation(other.Work(), other.Completion());
  queue.AbortAndWait(handle);
  EXPECT_EQ(queue.FindOperation(handle), nullptr);
  EXPECT_EQ(aborted.completions, 0);
  ASSERT_TRUE(DrainUntil(queue, [&] { return other.completions == 1; }));
}

TEST(OperationQueueTest, AbortFromAnotherThreadIsHandedToTheOwnerThread) {
  OperationQueue queue(FixedWorkers(1), "Queue");
  Outcome outcome;
  Gate running;
  const std::uint64_t handle = queue.AddOperation(outcome.Work(UntilCancelled(running)), outcome.Completion());
  ASSERT_TRUE(running.Wait());
  std::thread([&] { queue.Abort(handle); }).join();
  EXPECT_EQ(queue.FindOperation(handle)->GetState(), Operation::Running);
  ASSERT_TRUE(DrainUntil(queue, [&] { return queue.FindOperation(handle) == nullptr; }));
  EXPECT_EQ(outcome.completions, 0);
}

// A completion may destroy its queue, both in the owner's drain and in the drain of a wait; the
// completions still queued behind it never run.
TEST(OperationQueueTest, ACompletionMayDestroyTheQueue) {
  for (const bool duringAbortAndWait : {false, true}) {
    // One worker: the destroyer's completion is posted before the other operation starts.
    auto queue = std::make_unique<OperationQueue>(FixedWorkers(1), "Queue");
    queue->AddOperation([](Operation&) {}, [&](Operation&) { queue.reset(); });
    Outcome later;
    Gate running;
    const std::uint64_t waited = queue->AddOperation(later.Work(UntilCancelled(running)), later.Completion());
    ASSERT_TRUE(running.Wait());
    if (duringAbortAndWait) {
      queue->AbortAndWait(waited);
    } else {
      queue->FindOperation(waited)->Cancel();
      ASSERT_TRUE(velmor::testing::WaitUntil([&] { return queue->FindOperation(waited)->HasReturned(); }));
      ASSERT_TRUE(DrainUntil(*queue, [&] { return queue == nullptr; }));
    }
    EXPECT_EQ(queue, nullptr) << duringAbortAndWait;
    EXPECT_EQ(later.completions, 0) << duringAbortAndWait;
  }
}

// Inside a completion no drain can run: a wait there waits for the work alone, and the aborted
// operation goes at the next drain without its completion.
TEST(OperationQueueTest, AbortAndWaitInsideACompletionWaitsForTheWorkWithoutDraining) {
  OperationQueue queue(FixedWorkers(2), "Queue");
  Outcome aborted;
  Gate running;
  std::atomic<bool> returned{false};
  const std::uint64_t handle = queue.AddOperation(aborted.Work([&](Operation& operation) {
    UntilCancelled(running)(operation);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    returned = true;
  }),
                                                  aborted.Completion());
  ASSERT_TRUE(running.Wait());
  Outcome other;
  bool waited = false;
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  queue.AddOperation(other.Work(), [&](Operation&) {
    queue.AbortAndWait(handle);
    waited = returned;
    queue.ProcessCompletions();  // refused: it would run inside this drain
  });
  ASSERT_TRUE(DrainUntil(queue, [&] { return waited; }));
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error,
                           "The completions of the operation queue 'Queue' were not processed because a completion "
                           "of that queue is running."));
  ASSERT_TRUE(DrainUntil(queue, [&] { return queue.FindOperation(handle) == nullptr; }));
  EXPECT_EQ(aborted.completions, 0);
}

TEST(OperationQueueTest, ACompletionThatThrowsLeavesLaterDrainsWorking) {
  OperationQueue queue(FixedWorkers(1), "Queue");
  std::atomic<bool> thrown{false};
  queue.AddOperation([](Operation&) {}, [](Operation&) { throw std::runtime_error("completion"); });
  EXPECT_TRUE(velmor::testing::WaitUntil([&] {
    try {
      queue.ProcessCompletions();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    return thrown.load();
  }));
  Outcome later;
  queue.AddOperation(later.Work(), later.Completion());
  ASSERT_TRUE(DrainUntil(queue, [&] { return later.completions == 1; }));
}

TEST(OperationQueueTest, ProgressIsReadByHandle) {
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  OperationQueue queue(FixedWorkers(1), "Queue");
  Outcome outcome;
  Gate reported;
  Gate release;
  const std::uint64_t handle = queue.AddOperation(outcome.Work([&](Operation& operation) {
    operation.SetProgress(0.25, 3);
    reported.open = true;
    release.Wait();
  }),
                                                  outcome.Completion());
  ASSERT_TRUE(reported.Wait());
  const OperationProgress progress = queue.GetOperationProgress(handle);
  EXPECT_DOUBLE_EQ(progress.progress, 0.25);
  EXPECT_EQ(progress.completedItems, 3u);
  release.open = true;

  const OperationProgress missing = queue.GetOperationProgress(42);
  EXPECT_EQ(missing.progress, 0);
  EXPECT_EQ(missing.completedItems, 0u);
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error,
                           "Progress requested for an operation handle '42' with no corresponding operation."));
  EXPECT_EQ(hook.Calls(), 1);
  ASSERT_TRUE(DrainUntil(queue, [&] { return outcome.completions == 1; }));
}

TEST(OperationQueueTest, StopDeletesOperationsInEveryStateWithoutCompletions) {
  auto queue = std::make_unique<OperationQueue>(FixedWorkers(1), "Queue");
  Outcome finished;
  Outcome running;
  Outcome queued;
  queue->AddOperation(finished.Work(), finished.Completion());
  Gate started;
  std::atomic<Operation*> next{nullptr};
  queue->AddOperation(running.Work([&](Operation& operation) {
    started.open = true;
    while (!operation.IsCancelled()) std::this_thread::yield();
    // Returns only once the queued operation is aborted too, so the worker cannot pick it up.
    while (next.load()->GetState() != Operation::Aborted) std::this_thread::yield();
  }),
                      running.Completion());
  next = queue->FindOperation(queue->AddOperation(queued.Work(), queued.Completion()));
  ASSERT_TRUE(started.Wait());
  queue->Stop();
  EXPECT_TRUE(finished.workCalled);
  EXPECT_FALSE(queued.workCalled);
  queue->ProcessCompletions();
  queue.reset();
  EXPECT_EQ(finished.completions + running.completions + queued.completions, 0);
}

TEST(OperationQueueTest, WorkerCountFollowsTheConfiguration) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  struct Case {
    std::int32_t mode;
    std::uint64_t count;
    std::uint64_t expected;
  };
  const std::vector<Case> cases = {{OperationQueue::FixedThreadCount, 3, 3},
                                   {OperationQueue::OnePerHardwareThread, 3, hardware},
                                   {OperationQueue::OnePerPhysicalCore, 3, GetPhysicalCoreCount()},
                                   {7, 2, 2}};
  for (const Case& c : cases) {
    OperationQueue::Configuration configuration{c.mode, c.count, 1};
    OperationQueue queue(configuration, "Counted");
    EXPECT_EQ(queue.GetThreadCount(), c.expected) << c.mode;
  }
}

}  // namespace
}  // namespace velmor::thread
