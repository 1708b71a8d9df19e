#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "velmor/thread/Operation.h"

namespace velmor::thread {

// Turns the operations of a batch into one progress figure over a list of weighted, named
// items. Used on its owner thread only (the thread that adds the operations and drains their
// completions), except for the set of started operations, which workers enter.
class OperationGroup : public std::enable_shared_from_this<OperationGroup> {
 public:
  struct Item {
    double weight = 0;
    double progress = 0;
    std::string name;
  };

  struct Progress {
    std::uint64_t completedItems = 0;
    std::uint64_t totalItems = 0;
    double fraction = 0;
    bool started = false;
  };

  struct RunningItem {
    std::uint64_t index = 0;
    double progress = 0;
    std::string name;
  };

  // A weak handle that producers of work hold: turns requests for new items into progress
  // configurations. When the group is gone, it hands out configurations without a group, and
  // operations built from active ones start cancelled.
  class Preparer {
   public:
    explicit Preparer(std::weak_ptr<OperationGroup> group);

    Operation::ProgressConfiguration AddItem(double weight, std::string name = {});
    // Names are dropped when their count differs from the number of weights.
    Operation::ProgressConfiguration AddItems(const std::vector<double>& weights, std::vector<std::string> names = {});
    Operation::ProgressConfiguration AddItems(std::uint64_t count, double weight, std::vector<std::string> names = {});
    // The items the operation has not finished, which a new operation takes over; the
    // operation's own range shrinks to what it did. Uses the operation's own group.
    Operation::ProgressConfiguration PrepareOperationForRemainingItems(Operation& operation);
    // Counts a batch that ends without queuing an operation.
    void CountOperation();

   private:
    Operation::ProgressConfiguration Inactive() const { return {active_, {}, 0, 0}; }

    bool active_;
    std::weak_ptr<OperationGroup> group_;
  };

  static std::shared_ptr<OperationGroup> Create();
  // Cancels the operations still tracked; they then finish without the group.
  ~OperationGroup();
  OperationGroup(const OperationGroup&) = delete;
  OperationGroup& operator=(const OperationGroup&) = delete;

  Progress GetProgress() const;
  std::vector<RunningItem> GetRunningItems() const;
  bool IsComplete() const;
  bool IsClosed() const { return closed_; }
  // Closes the group and drops the holder's reference, which should be the only one.
  static void Close(std::shared_ptr<OperationGroup>& group);

  // Used by operations and their configurations.
  void StartTracking(const Operation& operation, std::uint64_t first, std::uint64_t last);
  void OnOperationFinished(const Operation& operation);
  void CompleteItems(std::uint64_t first, std::uint64_t last);
  const std::shared_ptr<Operation::StartedSet>& GetStartedSet() const { return startedSet_; }

 private:
  struct Range {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
  };
  using OperationKey = std::pair<const OperationQueue*, std::uint64_t>;
  struct OperationKeyHash {
    std::size_t operator()(const OperationKey& key) const;
  };

  OperationGroup() = default;
  Operation::ProgressConfiguration Append(std::vector<double> weights, std::vector<std::string> names);
  Operation::ProgressConfiguration PrepareRemainingItems(const Operation& operation);
  Range* FindRange(const Operation& operation);
  const Range* FindRange(const Operation& operation) const;
  void SetItemProgress(std::uint64_t index, double progress);
  template <typename Visit>
  void ForEachStartedTracked(Visit&& visit) const;

  bool closed_ = false;
  std::vector<Item> items_;
  std::uint64_t completedItems_ = 0;
  std::uint64_t trackedOperations_ = 0;
  double completedWeight_ = 0;
  double totalWeight_ = 0;
  std::unordered_map<const OperationQueue*, std::unordered_map<std::uint64_t, Range>> tracked_;
  std::shared_ptr<Operation::StartedSet> startedSet_ = std::make_shared<Operation::StartedSet>();
  std::unordered_set<OperationKey, OperationKeyHash> preparedOperations_;
};

}  // namespace velmor::thread
