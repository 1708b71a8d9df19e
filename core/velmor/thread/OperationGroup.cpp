#include "velmor/thread/OperationGroup.h"

#include <algorithm>
#include <functional>

#include "velmor/logging/Log.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::thread {
namespace {

// The progress of item `index` as an operation over [first, ...) reports it.
double ReportedProgress(std::uint64_t index, std::uint64_t first, const OperationProgress& reported) {
  if (index < first + reported.completedItems) return 1.0;
  if (index == first + reported.completedItems) return reported.progress;
  return 0.0;
}

}  // namespace

std::size_t OperationGroup::OperationKeyHash::operator()(const OperationKey& key) const {
  return std::hash<const void*>()(key.first) ^ (std::hash<std::uint64_t>()(key.second) * 31);
}

OperationGroup::Preparer::Preparer(std::weak_ptr<OperationGroup> group)
    : active_(!group.expired()), group_(std::move(group)) {}

Operation::ProgressConfiguration OperationGroup::Preparer::AddItem(double weight, std::string name) {
  return AddItems(std::vector<double>{weight}, {std::move(name)});
}

Operation::ProgressConfiguration OperationGroup::Preparer::AddItems(const std::vector<double>& weights,
                                                                    std::vector<std::string> names) {
  const auto group = group_.lock();
  if (!group) return Inactive();
  return group->Append(weights, std::move(names));
}

Operation::ProgressConfiguration OperationGroup::Preparer::AddItems(std::uint64_t count, double weight,
                                                                    std::vector<std::string> names) {
  return AddItems(std::vector<double>(count, weight), std::move(names));
}

Operation::ProgressConfiguration OperationGroup::Preparer::PrepareOperationForRemainingItems(Operation& operation) {
  const auto group = operation.GetGroup().lock();
  if (!group) return Inactive();
  return group->PrepareRemainingItems(operation);
}

void OperationGroup::Preparer::CountOperation() {
  if (const auto group = group_.lock()) ++group->trackedOperations_;
}

std::shared_ptr<OperationGroup> OperationGroup::Create() { return std::shared_ptr<OperationGroup>(new OperationGroup()); }

OperationGroup::~OperationGroup() {
  for (const auto& [queue, ranges] : tracked_) {
    if (!queue->IsRunning()) continue;
    for (const auto& [handle, range] : ranges) {
      if (Operation* operation = queue->FindOperation(handle)) operation->Cancel();
    }
  }
}

Operation::ProgressConfiguration OperationGroup::Append(std::vector<double> weights, std::vector<std::string> names) {
  if (names.size() != weights.size()) names.clear();
  const std::uint64_t first = items_.size();
  for (std::size_t i = 0; i < weights.size(); ++i) {
    items_.push_back({weights[i], 0.0, names.empty() ? std::string() : std::move(names[i])});
    totalWeight_ += weights[i];
  }
  return {true, weak_from_this(), first, items_.size()};
}

void OperationGroup::SetItemProgress(std::uint64_t index, double progress) {
  Item& item = items_[index];
  completedWeight_ += (progress - item.progress) * item.weight;
  // Counts the items at 1, so an item settled twice is still one completed item.
  if (progress == 1.0 && item.progress != 1.0) ++completedItems_;
  if (progress != 1.0 && item.progress == 1.0) --completedItems_;
  item.progress = progress;
}

void OperationGroup::CompleteItems(std::uint64_t first, std::uint64_t last) {
  for (std::uint64_t i = first; i < last && i < items_.size(); ++i) SetItemProgress(i, 1.0);
}

void OperationGroup::StartTracking(const Operation& operation, std::uint64_t first, std::uint64_t last) {
  if (closed_) {
    VELMOR_LOG_ERROR(Thread) << "Attempting to start tracking an operation on a closed operation group. "
                             << "The operation will run but will not be tracked.";
    return;
  }
  tracked_[&operation.GetOwnerQueue()].try_emplace(operation.GetHandle(), Range{first, last});
  ++trackedOperations_;
}

OperationGroup::Range* OperationGroup::FindRange(const Operation& operation) {
  const auto queue = tracked_.find(&operation.GetOwnerQueue());
  if (queue == tracked_.end()) return nullptr;
  const auto range = queue->second.find(operation.GetHandle());
  return range == queue->second.end() ? nullptr : &range->second;
}

const OperationGroup::Range* OperationGroup::FindRange(const Operation& operation) const {
  return const_cast<OperationGroup*>(this)->FindRange(operation);
}

void OperationGroup::OnOperationFinished(const Operation& operation) {
  startedSet_->With([&](auto& operations) { operations.erase(&operation); });
  const Range* range = FindRange(operation);
  if (range == nullptr) return;
  const OperationProgress reported = operation.GetProgress();
  // A handed-on operation keeps what it reported; any other counts all its items as done.
  const bool handedOn = preparedOperations_.erase({&operation.GetOwnerQueue(), operation.GetHandle()}) > 0;
  for (std::uint64_t i = range->first; i < range->last && i < items_.size(); ++i) {
    SetItemProgress(i, handedOn ? ReportedProgress(i, range->first, reported) : 1.0);
  }
  auto queue = tracked_.find(&operation.GetOwnerQueue());
  queue->second.erase(operation.GetHandle());
  if (queue->second.empty()) tracked_.erase(queue);
}

Operation::ProgressConfiguration OperationGroup::PrepareRemainingItems(const Operation& operation) {
  Range* range = FindRange(operation);
  if (range == nullptr) {
    VELMOR_LOG_ERROR(Thread) << "Cannot prepare operation for remaining items when provided operation is not "
                                "currently tracked by this group";
    return {};
  }
  const OperationProgress reported = operation.GetProgress();
  const std::uint64_t inHand = range->first + reported.completedItems;
  if (reported.progress >= 1.0 && reported.completedItems >= range->last - range->first) {
    VELMOR_LOG_ERROR(Thread) << "Attempting to prepare operation for remaining items, but there are no remaining "
                                "items to process";
    CompleteItems(range->first, range->last);
    return {};
  }
  // An item in progress is redone by the new operation; a finished one is not.
  const std::uint64_t remainingFirst = reported.progress < 1.0 ? inHand : inHand + 1;
  const std::uint64_t last = range->last;
  range->last = inHand + 1;
  preparedOperations_.insert({&operation.GetOwnerQueue(), operation.GetHandle()});
  return {true, weak_from_this(), remainingFirst, last};
}

template <typename Visit>
void OperationGroup::ForEachStartedTracked(Visit&& visit) const {
  const auto started = startedSet_->With([](const auto& operations) { return operations; });
  for (const Operation* operation : started) {
    // Operations leave the started set before they are deleted, so these are alive.
    if (const Range* range = FindRange(*operation)) visit(*range, operation->GetProgress());
  }
}

OperationGroup::Progress OperationGroup::GetProgress() const {
  if (items_.empty()) return {};
  bool started = completedItems_ > 0;
  double inFlightWeight = 0;
  std::uint64_t inFlightCompleted = 0;
  ForEachStartedTracked([&](const Range& range, const OperationProgress& reported) {
    for (std::uint64_t i = range.first; i < range.last && i < items_.size(); ++i) {
      const double progress = ReportedProgress(i, range.first, reported);
      inFlightWeight += (progress - items_[i].progress) * items_[i].weight;
      if (progress == 1.0 && items_[i].progress != 1.0) ++inFlightCompleted;
    }
    if (range.first < range.last) started = true;
  });
  const double fraction = totalWeight_ == 0 ? 0.0 : (inFlightWeight + completedWeight_) / totalWeight_;
  return {inFlightCompleted + completedItems_, items_.size(), fraction, started};
}

std::vector<OperationGroup::RunningItem> OperationGroup::GetRunningItems() const {
  std::vector<RunningItem> running;
  ForEachStartedTracked([&](const Range& range, const OperationProgress& reported) {
    const std::uint64_t index = range.first + reported.completedItems;
    if (index < range.last && index < items_.size()) running.push_back({index, reported.progress, items_[index].name});
  });
  return running;
}

bool OperationGroup::IsComplete() const {
  return trackedOperations_ > 0 && tracked_.empty() && completedItems_ >= items_.size();
}

void OperationGroup::Close(std::shared_ptr<OperationGroup>& group) {
  if (!group) return;
  group->closed_ = true;
  if (group.use_count() != 1) {
    VELMOR_LOG_ERROR(Thread) << "Closing an operation group while there are other strong references to it ("
                             << group.use_count() << " total references).";
  }
  group.reset();
}

}  // namespace velmor::thread
