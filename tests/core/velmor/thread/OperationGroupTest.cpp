#include "velmor/thread/OperationGroup.h"

#include <gtest/gtest.h>

#include <memory>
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
namespace channel = logging::channel;

// An operation whose work reports a given progress and then waits until released.
struct Reporting {
  double progress = 0;
  std::uint64_t completedItems = 0;
  Gate reported;
  Gate release;
  std::atomic<bool> completed{false};
  std::atomic<bool> sawCancelled{false};
  std::function<void(Operation&)> onCompletion;

  std::uint64_t Add(OperationQueue& queue, Operation::ProgressConfiguration configuration) {
    return queue.AddNamedOperation(
        "Reporting",
        [this](Operation& operation) {
          operation.SetProgress(progress, completedItems);
          reported.open = true;
          // Work functions return early once cancelled.
          while (!release.open && !operation.IsCancelled()) std::this_thread::yield();
        },
        [this](Operation& operation) {
          sawCancelled = operation.IsCancelled();
          if (onCompletion) onCompletion(operation);
          completed = true;
        },
        std::move(configuration));
  }

  void Finish(OperationQueue& queue) {
    release.open = true;
    EXPECT_TRUE(DrainUntil(queue, [this] { return completed.load(); }));
  }
};

class OperationGroupTest : public ::testing::Test {
 protected:
  OperationQueue queue{FixedWorkers(4), "Group"};
  std::shared_ptr<OperationGroup> group = OperationGroup::Create();
  OperationGroup::Preparer preparer{group};
};

TEST_F(OperationGroupTest, ProgressWeighsFinishedAndRunningItems) {
  Reporting pair;
  Reporting single;
  single.progress = 0.5;
  pair.Add(queue, preparer.AddItems({1.0, 1.0}, {"a", "b"}));
  single.Add(queue, preparer.AddItem(2.0, "c"));
  ASSERT_TRUE(single.reported.Wait());
  pair.Finish(queue);

  const OperationGroup::Progress progress = group->GetProgress();
  EXPECT_DOUBLE_EQ(progress.fraction, 0.75);
  EXPECT_EQ(progress.completedItems, 2u);
  EXPECT_EQ(progress.totalItems, 3u);
  EXPECT_TRUE(progress.started);
  const auto running = group->GetRunningItems();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].index, 2u);
  EXPECT_DOUBLE_EQ(running[0].progress, 0.5);
  EXPECT_EQ(running[0].name, "c");
  EXPECT_FALSE(group->IsComplete());

  single.Finish(queue);
  EXPECT_TRUE(group->IsComplete());
  EXPECT_DOUBLE_EQ(group->GetProgress().fraction, 1.0);
}

TEST_F(OperationGroupTest, UnusedConfigurationCompletesItsItems) {
  { auto unused = preparer.AddItems(3, 2.0); }
  preparer.CountOperation();
  const OperationGroup::Progress progress = group->GetProgress();
  EXPECT_EQ(progress.completedItems, 3u);
  EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
  EXPECT_TRUE(group->IsComplete());
}

TEST_F(OperationGroupTest, MismatchedNamesAreDropped) {
  Reporting operation;
  operation.Add(queue, preparer.AddItems({1.0, 1.0, 1.0}, {"a", "b"}));
  ASSERT_TRUE(operation.reported.Wait());
  const auto running = group->GetRunningItems();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].name, "");
  operation.Finish(queue);
}

struct HandOverCase {
  double progress;
  std::uint64_t completedItems;
  std::uint64_t remainingFirst;
  std::uint64_t completedAfterFirst;
};

class HandOverTest : public OperationGroupTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, RemainingItemsGoToTheNextOperation) {
  const HandOverCase& c = GetParam();
  Reporting first;
  first.progress = c.progress;
  first.completedItems = c.completedItems;
  Operation::ProgressConfiguration remaining;
  first.onCompletion = [&](Operation& operation) { remaining = preparer.PrepareOperationForRemainingItems(operation); };
  first.Add(queue, preparer.AddItems(5, 1.0));
  first.Finish(queue);

  EXPECT_TRUE(remaining.IsActive());
  EXPECT_EQ(remaining.GetFirstItem(), c.remainingFirst);
  EXPECT_EQ(remaining.GetLastItem(), 5u);
  const OperationGroup::Progress progress = group->GetProgress();
  EXPECT_EQ(progress.completedItems, c.completedAfterFirst);
  EXPECT_DOUBLE_EQ(progress.fraction, (c.completedItems + c.progress) / 5.0);

  Reporting second;
  second.Add(queue, std::move(remaining));
  second.Finish(queue);
  EXPECT_EQ(group->GetProgress().completedItems, 5u);
  EXPECT_TRUE(group->IsComplete());
}

INSTANTIATE_TEST_SUITE_P(Cases, HandOverTest,
                         ::testing::Values(HandOverCase{0.3, 2, 2, 2},   // the item in hand is redone
                                           HandOverCase{1.0, 2, 3, 3}),  // the item in hand was finished
                         [](const auto& info) { return info.param.progress < 1.0 ? "InProgress" : "ItemDone"; });

TEST_F(OperationGroupTest, NothingLeftToHandOverCompletesTheItemsOnce) {
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  Reporting operation;
  operation.progress = 1.0;
  operation.completedItems = 3;
  Operation::ProgressConfiguration remaining;
  operation.onCompletion = [&](Operation& finished) {
    remaining = preparer.PrepareOperationForRemainingItems(finished);
  };
  operation.Add(queue, preparer.AddItems(3, 1.0));
  operation.Finish(queue);

  EXPECT_FALSE(remaining.IsActive());
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error,
                           "Attempting to prepare operation for remaining items, but there are no remaining items to "
                           "process"));
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_EQ(group->GetProgress().completedItems, 3u);
  EXPECT_TRUE(group->IsComplete());
}

TEST_F(OperationGroupTest, PreparingAnUntrackedOperationIsAnError) {
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  Operation::ProgressConfiguration remaining;
  Reporting tracked;
  tracked.onCompletion = [&](Operation& finished) {
    group->OnOperationFinished(finished);  // settles it early, as an abort would
    remaining = preparer.PrepareOperationForRemainingItems(finished);
  };
  tracked.Add(queue, preparer.AddItem(1.0));
  tracked.Finish(queue);
  EXPECT_FALSE(remaining.IsActive());
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error,
                           "Cannot prepare operation for remaining items when provided operation is not currently "
                           "tracked by this group"));
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(OperationGroupTest, ClosingLogsOnlyWhenOthersStillHoldTheGroup) {
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  auto alone = OperationGroup::Create();
  OperationGroup::Close(alone);
  EXPECT_EQ(alone, nullptr);
  EXPECT_TRUE(log.Messages(channel::Thread).empty());

  std::shared_ptr<OperationGroup> holder = group;
  OperationGroup::Close(group);
  EXPECT_TRUE(holder->IsClosed());
  EXPECT_EQ(log.Messages(channel::Thread, Severity::Error),
            std::vector<std::string>{
                "Closing an operation group while there are other strong references to it (2 total references)."});
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(OperationGroupTest, ClosedGroupDoesNotTrackNewOperations) {
  velmor::testing::LogCapture log;
  velmor::testing::ErrorHookRecorder hook;
  auto configuration = preparer.AddItem(1.0);
  std::shared_ptr<OperationGroup> holder = group;
  OperationGroup::Close(group);
  Reporting operation;
  operation.Add(queue, std::move(configuration));
  ASSERT_TRUE(operation.reported.Wait());
  EXPECT_TRUE(holder->GetRunningItems().empty());
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error,
                           "Attempting to start tracking an operation on a closed operation group. The operation "
                           "will run but will not be tracked."));
  operation.Finish(queue);
  EXPECT_EQ(hook.Calls(), 2);  // closing while held, then tracking
  EXPECT_EQ(holder->GetProgress().completedItems, 0u);
}

TEST_F(OperationGroupTest, DestroyingTheGroupCancelsItsOperations) {
  Reporting operation;
  operation.Add(queue, preparer.AddItem(1.0));
  ASSERT_TRUE(operation.reported.Wait());
  group.reset();
  operation.Finish(queue);
  EXPECT_TRUE(operation.sawCancelled);

  // Operations prepared for the gone group start cancelled and never work.
  std::atomic<bool> worked{false};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> completed{false};
  auto configuration = preparer.AddItem(1.0);
  EXPECT_TRUE(configuration.IsActive());
  queue.AddNamedOperation(
      "Late", [&](Operation&) { worked = true; },
      [&](Operation& late) {
        cancelled = late.IsCancelled();
        completed = true;
      },
      std::move(configuration));
  ASSERT_TRUE(DrainUntil(queue, [&] { return completed.load(); }));
  EXPECT_FALSE(worked);
  EXPECT_TRUE(cancelled);
}

TEST_F(OperationGroupTest, ACompletionMayDestroyTheGroup) {
  Reporting destroyer;
  destroyer.onCompletion = [&](Operation&) { group.reset(); };
  Reporting other;
  destroyer.Add(queue, preparer.AddItem(1.0));
  other.Add(queue, preparer.AddItem(1.0));
  ASSERT_TRUE(other.reported.Wait());
  destroyer.Finish(queue);
  EXPECT_EQ(group, nullptr);
  EXPECT_FALSE(destroyer.sawCancelled);
  other.Finish(queue);
  EXPECT_TRUE(other.sawCancelled);
}

TEST_F(OperationGroupTest, StoppingTheQueueCompletesTheItemsOfItsOperations) {
  auto stopped = std::make_unique<OperationQueue>(FixedWorkers(1), "Stopped");
  Reporting running;
  running.Add(*stopped, preparer.AddItems(2, 1.0));
  Reporting queued;
  queued.Add(*stopped, preparer.AddItem(1.0));
  ASSERT_TRUE(running.reported.Wait());
  running.release.open = true;
  stopped->Stop();
  EXPECT_EQ(group->GetProgress().completedItems, 3u);
  EXPECT_TRUE(group->IsComplete());
  EXPECT_FALSE(running.completed);
  EXPECT_FALSE(queued.completed);
  // Adding to a stopped queue completes the configuration's items too.
  EXPECT_EQ(stopped->AddNamedOperation("Refused", [](Operation&) {}, [](Operation&) {}, preparer.AddItem(1.0)), 0u);
  EXPECT_EQ(group->GetProgress().completedItems, 4u);
}

}  // namespace
}  // namespace velmor::thread
