#include "velmor/thread/Operation.h"

#include <chrono>

#include "velmor/logging/Log.h"
#include "velmor/thread/OperationGroup.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::thread {
namespace {

// A cancelled operation that takes longer than this to return is reported.
constexpr std::int64_t kSlowExitNanoseconds = 32'000'000;

std::int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Operation::ProgressConfiguration::ProgressConfiguration(bool active, std::weak_ptr<OperationGroup> group,
                                                        std::uint64_t first, std::uint64_t last)
    : active_(active), group_(std::move(group)), first_(first), last_(last) {}

Operation::ProgressConfiguration::ProgressConfiguration(ProgressConfiguration&& other) noexcept
    : active_(other.active_), group_(other.TakeGroup()), first_(other.first_), last_(other.last_) {}

Operation::ProgressConfiguration& Operation::ProgressConfiguration::operator=(ProgressConfiguration&& other) noexcept {
  if (this != &other) {
    CompleteUnusedItems();
    active_ = other.active_;
    group_ = other.TakeGroup();
    first_ = other.first_;
    last_ = other.last_;
  }
  return *this;
}

Operation::ProgressConfiguration::~ProgressConfiguration() { CompleteUnusedItems(); }

// Keeps the batch's total reachable when no operation was queued for these items.
void Operation::ProgressConfiguration::CompleteUnusedItems() {
  if (!active_) return;
  if (const auto group = group_.lock()) group->CompleteItems(first_, last_);
  group_.reset();
}

Operation::Operation(std::string name, std::uint64_t handle, Function work, Function completion,
                     ProgressConfiguration configuration, OperationQueue& ownerQueue)
    : Task(name.empty() ? "Operation" : std::move(name)),
      work_(std::move(work)),
      completion_(std::move(completion)),
      handle_(handle),
      ownerQueue_(&ownerQueue) {
  const auto group = configuration.TakeGroup().lock();
  if (group) {
    group_ = group;
    startedSet_ = group->GetStartedSet();
    group->StartTracking(*this, configuration.GetFirstItem(), configuration.GetLastItem());
  } else if (configuration.IsActive()) {
    // Made for a group that has gone since: nobody is waiting for this work any more.
    MarkStateTime();
    state_ = Cancelled;
  }
}

Operation::~Operation() { FinishInGroup(); }

void Operation::FinishInGroup() {
  if (const auto group = group_.lock()) group->OnOperationFinished(*this);
  group_.reset();
}

int Operation::run() {
  std::int32_t expected = Idle;
  if (!state_.compare_exchange_strong(expected, Running)) return 0;
  if (const auto startedSet = startedSet_.lock()) {
    startedSet->With([this](auto& operations) { operations.insert(this); });
  }
  started_ = true;
  work_(*this);
  expected = Running;
  state_.compare_exchange_strong(expected, Finished);
  return 0;
}

void Operation::OnFinished() {
  if (started_ && IsCancelled()) {
    const std::int64_t elapsed = SteadyNanoseconds() - stateTime_;
    if (elapsed > kSlowExitNanoseconds) {
      VELMOR_LOG_WARNING(Thread) << "Operation '" << GetName() << "' (" << handle_
                                 << ") was cancelled or aborted but took " << elapsed / 1'000'000 << "ms to exit.";
    }
  }
  // Set before the post, after which the owner thread may delete the operation at any time.
  returned_ = true;
  ownerQueue_->PostCompletion(handle_);
}

void Operation::Complete() {
  if (GetState() != Aborted) completion_(*this);
  FinishInGroup();
}

void Operation::SetProgress(double progress, std::uint64_t completedItems) {
  std::lock_guard lock(progressMutex_);
  progress_ = {progress, completedItems};
}

OperationProgress Operation::GetProgress() const {
  std::lock_guard lock(progressMutex_);
  return progress_;
}

bool Operation::IsCancelled() const {
  const std::int32_t state = state_;
  return state == Cancelled || state == Aborted;
}

void Operation::MarkStateTime() { stateTime_ = SteadyNanoseconds(); }

void Operation::SkipPoolRun() {
  if (ThreadPool::TaskAdapter* adapter = GetAdapter()) adapter->Cancel();
}

void Operation::Cancel() {
  MarkStateTime();
  state_ = Cancelled;
  SkipPoolRun();
}

bool Operation::Abort() {
  MarkStateTime();
  const bool wasRunning = state_.exchange(Aborted) == Running;
  SkipPoolRun();
  return wasRunning;
}

}  // namespace velmor::thread
