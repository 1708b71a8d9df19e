#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "velmor/thread/Guarded.h"
#include "velmor/thread/ThreadPool.h"

namespace velmor::thread {

class OperationGroup;
class OperationQueue;

// What an operation reported of its work: the progress of the item in hand (0 to 1) and the
// number of items of its range completed before it.
struct OperationProgress {
  double progress = 0;
  std::uint64_t completedItems = 0;
};

// Background work run once on a worker of its operation queue; its completion runs later on
// the queue's owner thread. Made only by OperationQueue.
class Operation final : public ThreadPool::Task {
 public:
  enum State : std::int32_t { Idle = 0, Running = 1, Cancelled = 2, Aborted = 3, Finished = 4 };
  using Function = std::function<void(Operation&)>;
  // Operations of a group that have started running and are not yet deleted.
  using StartedSet = Guarded<std::unordered_set<const Operation*>>;

  // Places an operation in a range of an operation group's items. Made by
  // OperationGroup::Preparer; the default value tracks nothing. A configuration that is never
  // given to an operation completes its items in the group when it is destroyed.
  class ProgressConfiguration {
   public:
    ProgressConfiguration() = default;
    ProgressConfiguration(bool active, std::weak_ptr<OperationGroup> group, std::uint64_t first, std::uint64_t last);
    ProgressConfiguration(ProgressConfiguration&& other) noexcept;
    ProgressConfiguration& operator=(ProgressConfiguration&& other) noexcept;
    ~ProgressConfiguration();

    // Made for a group that was alive at the time.
    bool IsActive() const { return active_; }
    const std::weak_ptr<OperationGroup>& GetGroup() const { return group_; }
    std::uint64_t GetFirstItem() const { return first_; }
    std::uint64_t GetLastItem() const { return last_; }
    // Hands the group over to an operation; the configuration then completes nothing.
    std::weak_ptr<OperationGroup> TakeGroup() { return std::move(group_); }

   private:
    void CompleteUnusedItems();

    bool active_ = false;
    std::weak_ptr<OperationGroup> group_;
    std::uint64_t first_ = 0;
    std::uint64_t last_ = 0;
  };

  Operation(std::string name, std::uint64_t handle, Function work, Function completion,
            ProgressConfiguration configuration, OperationQueue& ownerQueue);
  // Tells a live group that the operation finished if its completion did not.
  ~Operation() override;

  // Worker side.
  int run() override;
  void OnFinished() override;

  // Called by the work function: the progress of the item in hand and the items completed.
  void SetProgress(double progress, std::uint64_t completedItems);
  OperationProgress GetProgress() const;
  // Cancelled or aborted: work functions poll this and return early.
  bool IsCancelled() const;
  // The completion still runs, and sees IsCancelled.
  void Cancel();
  // No completion runs. Returns whether the operation was running.
  bool Abort();
  // Any thread: the worker is done with the operation (its work returned, or its run was
  // skipped), and only its completion is left.
  bool HasReturned() const { return returned_; }

  State GetState() const { return static_cast<State>(state_.load()); }
  std::uint64_t GetHandle() const { return handle_; }
  OperationQueue& GetOwnerQueue() const { return *ownerQueue_; }
  const std::weak_ptr<OperationGroup>& GetGroup() const { return group_; }

  // Owner thread: runs the completion function (unless aborted) and settles the group.
  void Complete();

 private:
  void MarkStateTime();
  void SkipPoolRun();
  void FinishInGroup();

  Function work_;
  Function completion_;
  std::uint64_t handle_;
  std::weak_ptr<OperationGroup> group_;
  std::weak_ptr<StartedSet> startedSet_;
  OperationQueue* ownerQueue_;
  mutable std::mutex progressMutex_;
  OperationProgress progress_;
  std::atomic<std::int32_t> state_{Idle};
  std::atomic<bool> started_{false};
  std::atomic<bool> returned_{false};
  std::atomic<std::int64_t> stateTime_{0};
};

}  // namespace velmor::thread
