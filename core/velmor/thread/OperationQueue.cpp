#include "velmor/thread/OperationQueue.h"

#include <chrono>

#include "velmor/logging/Log.h"
#include "velmor/os/Threads.h"
#include "velmor/thread/CommandQueue.h"

namespace velmor::thread {
namespace {

constexpr std::uint64_t kCompletionQueueSlots = 256;
constexpr std::int64_t kPoolAdjustmentIntervalMicroseconds = 32000;
constexpr auto kAbortPollInterval = std::chrono::milliseconds(10);

std::uint64_t WorkerCount(const OperationQueue::Configuration& configuration) {
  switch (configuration.threadCountMode) {
    case OperationQueue::OnePerHardwareThread:
      return os::HardwareThreadCount();
    case OperationQueue::OnePerPhysicalCore:
      return GetPhysicalCoreCount();
    default:
      return configuration.threadCount;
  }
}

HighPerformanceThreadPool::Configuration PoolConfiguration(std::uint64_t workers, std::int32_t priority) {
  HighPerformanceThreadPool::Configuration configuration;
  configuration.minimumThreads = workers;
  configuration.maximumThreads = workers;
  configuration.priority =
      priority == 1 ? HighPerformanceThreadPool::PriorityLowest : HighPerformanceThreadPool::PriorityUnchanged;
  configuration.adjustmentIntervalMicroseconds = kPoolAdjustmentIntervalMicroseconds;
  return configuration;
}

}  // namespace

// The completion queue and the calls its commands make. Each drain holds it, so that it
// outlives a queue destroyed by one of its completions; the calls then do nothing.
struct OperationQueue::Completions {
  using Call = Lifetime<OperationQueue>::MemberFunctionWrapper<std::uint64_t>;

  Completions(const std::string& name, const std::shared_ptr<Lifetime<OperationQueue>>& lifetime)
      : commands(name, kCompletionQueueSlots),
        complete(lifetime, &OperationQueue::OnOperationCompleted),
        abort(lifetime, &OperationQueue::AbortOnOwnerThread) {}

  void Complete(std::uint64_t handle) {
    completing = true;
    // Cleared also when the completion throws, so that later drains still run.
    const struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{completing};
    complete(handle);
  }
  void Abort(std::uint64_t handle) { abort(handle); }

  CommandQueue commands;
  Call complete;
  Call abort;
  // Set while a completion function runs: the command queue cannot be drained from inside.
  bool completing = false;
};

OperationQueue::OperationQueue(Configuration configuration, std::string name)
    : name_(std::move(name)),
      threadCount_(WorkerCount(configuration)),
      ownerThread_(std::this_thread::get_id()),
      completions_(std::make_shared<Completions>(name_, lifetime_)),
      pool_(name_, PoolConfiguration(threadCount_, configuration.priority)) {
  pool_.Start();
}

OperationQueue::~OperationQueue() { Stop(); }

std::uint64_t OperationQueue::AddNamedOperation(std::string name, Operation::Function work,
                                                Operation::Function completion,
                                                Operation::ProgressConfiguration configuration) {
  if (!running_) return 0;
  if (!work || !completion) {
    VELMOR_LOG_ERROR(Thread) << "The operation '" << name << "' was not added to the operation queue '" << name_
                             << "' because its work or completion function is empty.";
    return 0;
  }
  const std::uint64_t handle = nextHandle_++;
  auto operation = std::make_unique<Operation>(std::move(name), handle, std::move(work), std::move(completion),
                                               std::move(configuration), *this);
  // A fast operation cannot complete before the insertion: completions run on this thread.
  pool_.AddTask(*operation);
  operations_.emplace(handle, std::move(operation));
  return handle;
}

std::uint64_t OperationQueue::AddOperation(Operation::Function work, Operation::Function completion) {
  return AddNamedOperation({}, std::move(work), std::move(completion), {});
}

Operation* OperationQueue::FindOperation(std::uint64_t handle) const {
  const auto found = operations_.find(handle);
  return found == operations_.end() ? nullptr : found->second.get();
}

OperationProgress OperationQueue::GetOperationProgress(std::uint64_t handle) const {
  const Operation* operation = FindOperation(handle);
  if (operation == nullptr) {
    VELMOR_LOG_ERROR(Thread) << "Progress requested for an operation handle '" << handle
                             << "' with no corresponding operation.";
    return {};
  }
  return operation->GetProgress();
}

void OperationQueue::Abort(std::uint64_t handle) {
  if (!running_) return;
  if (!IsOwnerThread()) {
    // The map belongs to the owner thread: let it do the abort.
    PostToOwner(&Completions::Abort, handle);
    return;
  }
  AbortOnOwnerThread(handle);
}

void OperationQueue::AbortOnOwnerThread(std::uint64_t handle) {
  if (!running_) return;
  if (Operation* operation = FindOperation(handle)) operation->Abort();
}

void OperationQueue::AbortAndWait(std::uint64_t handle) {
  if (!IsOwnerThread()) {
    Abort(handle);
    return;
  }
  Operation* operation = FindOperation(handle);
  // Not running: its skipped run still posts a completion, which deletes it unrun.
  if (operation == nullptr || !operation->Abort()) return;
  if (!completions_->completing) {
    DrainUntilGone(handle);
    return;
  }
  // Its completion command waits for the drain under way, which deletes it unrun.
  while (!operation->HasReturned()) std::this_thread::sleep_for(kAbortPollInterval);
}

void OperationQueue::DrainUntilGone(std::uint64_t handle) {
  const std::weak_ptr<Lifetime<OperationQueue>> alive = lifetime_;
  do {
    std::this_thread::sleep_for(kAbortPollInterval);
    ProcessCompletions();
    if (alive.expired()) return;  // a completion destroyed the queue, and the operation with it
  } while (FindOperation(handle) != nullptr);
}

void OperationQueue::ProcessCompletions() {
  if (completions_->completing) {
    VELMOR_LOG_ERROR(Thread) << "The completions of the operation queue '" << name_
                             << "' were not processed because a completion of that queue is running.";
    return;
  }
  // Held, not the member: a completion may destroy the queue.
  const std::shared_ptr<Completions> completions = completions_;
  completions->commands.Process();
}

void OperationQueue::Stop() {
  for (auto& [handle, operation] : operations_) operation->Abort();
  // Running operations notice IsCancelled and return; queued ones are dropped unrun.
  pool_.Stop();
  // Each tells its group that it finished, which completes its items there.
  operations_.clear();
  running_ = false;
}

void OperationQueue::PostCompletion(std::uint64_t handle) { PostToOwner(&Completions::Complete, handle); }

void OperationQueue::PostToOwner(void (Completions::*method)(std::uint64_t), std::uint64_t handle) {
  // The completion queue takes one producer at a time.
  std::lock_guard lock(completionMutex_);
  while (!completions_->commands.TryPush(nullptr, method, completions_.get(), handle)) {
  }
}

void OperationQueue::OnOperationCompleted(std::uint64_t handle) {
  if (!running_) return;
  const auto found = operations_.find(handle);
  if (found == operations_.end()) return;
  // Taken out of the map first, so a completion that adds operations cannot disturb it, and
  // held here, so that it outlives a completion that destroys the queue.
  std::unique_ptr<Operation> operation = std::move(found->second);
  operations_.erase(found);
  operation->Complete();
}

}  // namespace velmor::thread
