#include "velmor/thread/CommandQueue.h"

#include "velmor/logging/Log.h"

namespace velmor::thread {
namespace {

// A queue this large means its consumer has stopped draining it.
constexpr std::uint64_t kSuspiciousCapacity = 1'000'000;

std::unique_ptr<CommandSlot[]> AllocateSlots(std::uint64_t count) {
  // Slots hold raw storage: no need to clear them.
  return std::unique_ptr<CommandSlot[]>(new CommandSlot[count]);
}

// Destroys the moved-out command also when running it throws.
struct ScratchCommand {
  CommandBase* command;
  ~ScratchCommand() { command->~CommandBase(); }
};

}  // namespace

CommandQueue::CommandQueue(std::string name, std::uint64_t initialSlotCount)
    : name_(std::move(name)),
      // A ring needs two slots to hold one command.
      capacity_(initialSlotCount < 2 ? 2 : initialSlotCount),
      slots_(AllocateSlots(capacity_)) {}

CommandQueue::~CommandQueue() {
  std::lock_guard lock(consumerMutex_);
  const std::uint64_t write = writePosition_.load();
  for (std::uint64_t read = readPosition_.load(); read != write; read = Next(read)) {
    SlotCommand(read)->~CommandBase();
  }
}

CommandBase* CommandQueue::SlotCommand(std::uint64_t index) const {
  return std::launder(reinterpret_cast<CommandBase*>(slots_[index].bytes));
}

// The producer keeps the last read position it saw: the consumer only ever frees slots, so
// the ring is not full while it is not full by that stale position, and the consumer's cache
// line is read only when it looks full.
bool CommandQueue::IsFull() {
  const std::uint64_t next = Next(EndPosition());
  if (next != cachedReadPosition_) return false;
  cachedReadPosition_ = readPosition_.load();
  return next == cachedReadPosition_;
}

CommandSlot* CommandQueue::ClaimSlot() {
  if (IsFull()) Grow();
  if (IsFull()) return nullptr;
  return &slots_[EndPosition()];
}

void CommandQueue::Publish() {
  const std::uint64_t next = Next(EndPosition());
  if (transactionOpen_) {
    transactionWritePosition_ = next;
  } else {
    writePosition_.exchange(next);
  }
}

void CommandQueue::LogFull() const {
  VELMOR_LOG_WARNING(Audio) << "A command could not be added to the command queue '" << name_
                            << "' because the queue is full.";
}

void CommandQueue::Grow() {
  std::lock_guard lock(consumerMutex_);
  const std::uint64_t oldCapacity = capacity_;
  const std::uint64_t newCapacity = oldCapacity * 2;
  VELMOR_LOG_WARNING(Audio) << "The command queue '" << name_ << "' is full and will be doubled in size to "
                            << newCapacity << " This requires a memory allocation and may cause audio drop outs.";
  std::unique_ptr<CommandSlot[]> newSlots = AllocateSlots(newCapacity);

  // Committed and uncommitted commands alike, oldest first, into slots 0, 1, 2, ...
  const std::uint64_t read = readPosition_.load();
  const auto distance = [&](std::uint64_t position) { return (position + oldCapacity - read) % oldCapacity; };
  const std::uint64_t queued = distance(EndPosition());
  for (std::uint64_t i = 0; i < queued; ++i) {
    CommandBase* source = SlotCommand((read + i) % oldCapacity);
    source->MoveTo(newSlots[i]);
    source->~CommandBase();
  }
  writePosition_.store(distance(writePosition_.load()));
  transactionWritePosition_ = distance(transactionWritePosition_);
  readPosition_.store(0);
  cachedReadPosition_ = 0;
  capacity_ = newCapacity;
  slots_ = std::move(newSlots);

  if (newCapacity > kSuspiciousCapacity) {
    VELMOR_LOG_ERROR(Audio) << "The command queue '" << name_ << "' has increased in size to " << newCapacity
                            << " which is likely a symptom of an error, usually that the flushing thread is blocked";
  }
}

std::uint64_t CommandQueue::CommittedCount() {
  std::lock_guard lock(consumerMutex_);
  return (writePosition_.load() + capacity_ - readPosition_.load()) % capacity_;
}

void CommandQueue::Process() {
  if (readPosition_.load() == writePosition_.load()) return;
  // Commands committed from now on wait for the next drain, so a busy producer cannot keep
  // this one going. Growth keeps the order and count of queued commands, so a count is a
  // snapshot that survives renumbering.
  // Only this thread removes commands, so all of them are still there when their turn comes.
  for (std::uint64_t remaining = CommittedCount(); remaining > 0; --remaining) RunOldest();
}

void CommandQueue::RunOldest() {
  CommandBase* command = nullptr;
  {
    std::lock_guard lock(consumerMutex_);
    const std::uint64_t read = readPosition_.load();
    CommandBase* source = SlotCommand(read);
    command = source->MoveTo(scratch_);
    source->~CommandBase();
    readPosition_.store(Next(read));
  }
  ScratchCommand scratch{command};
  command->Execute();
}

void CommandQueue::BeginTransaction() {
  transactionOpen_ = true;
  transactionWritePosition_ = writePosition_.load();
}

void CommandQueue::CommitTransaction() {
  const std::uint64_t committed = transactionWritePosition_;
  transactionOpen_ = false;
  writePosition_.exchange(committed);
}

}  // namespace velmor::thread
