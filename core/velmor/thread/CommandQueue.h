#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "velmor/thread/Command.h"
#include "velmor/thread/TransactionalFifo.h"

namespace velmor::thread {

// Hands calls from one producer thread to one consumer thread. Commands live in a ring of
// fixed-size slots: a push constructs the command in place and publishes it with an atomic
// exchange, taking no lock and allocating nothing unless the ring is full, when it doubles.
// The consumer's mutex is held only while one command is moved out of its slot; commands run
// outside it, so they may push into other queues.
class CommandQueue : public TransactionalFifo {
 public:
  CommandQueue(std::string name, std::uint64_t initialSlotCount);
  // Destroys the committed commands still queued without running them.
  ~CommandQueue() override;
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Producer thread only. Queues a call of `method` on `target` with the given arguments,
  // guarded by `owner` when it is set. Returns false (logged) when the command could not be
  // queued; callers push in a loop until it returns true.
  template <typename Target, typename... Args, typename... Values>
  bool TryPush(const std::shared_ptr<CommandOwner>& owner, void (Target::*method)(Args...), Target* target,
               Values&&... values);

  // Consumer thread only, never from inside one of this queue's commands: runs, in order, the
  // commands that were committed when the call began. An exception of a command propagates
  // after that command has been destroyed.
  void Process();

  void BeginTransaction() override;
  void CommitTransaction() override;

  const std::string& GetName() const { return name_; }
  // Producer thread only: whether commands wait to run, published or in an open transaction.
  bool HoldsCommands() const { return EndPosition() != readPosition_.load(); }
  // Producer thread only: the number of slots; the queue holds at most one command less.
  std::uint64_t GetCapacity() const { return capacity_; }

 private:
  std::uint64_t EndPosition() const { return transactionOpen_ ? transactionWritePosition_ : writePosition_.load(); }
  bool IsFull();
  CommandSlot* ClaimSlot();
  void Publish();
  void Grow();
  void LogFull() const;
  CommandBase* SlotCommand(std::uint64_t index) const;
  std::uint64_t CommittedCount();
  void RunOldest();

  // The position after `position` on the ring; a compare, not a division, on the push path.
  std::uint64_t Next(std::uint64_t position) const { return position + 1 == capacity_ ? 0 : position + 1; }

  // Producer, consumer and shared fields sit on separate cache lines, so a push and a drain
  // running at the same time do not take each other's lines away.
  static constexpr std::size_t kCacheLine = 64;

  // Set at construction and by growth (under the consumer mutex); read by both sides.
  std::string name_;
  std::uint64_t capacity_;
  std::unique_ptr<CommandSlot[]> slots_;
  // Producer side.
  alignas(kCacheLine) std::atomic<std::uint64_t> writePosition_{0};
  std::uint64_t transactionWritePosition_ = 0;
  bool transactionOpen_ = false;
  std::uint64_t cachedReadPosition_ = 0;
  // Consumer side.
  alignas(kCacheLine) std::atomic<std::uint64_t> readPosition_{0};
  std::mutex consumerMutex_;
  CommandSlot scratch_;
};

template <typename Target, typename... Args, typename... Values>
bool CommandQueue::TryPush(const std::shared_ptr<CommandOwner>& owner, void (Target::*method)(Args...),
                           Target* target, Values&&... values) {
  using Queued = Command<Target, Args...>;
  static_assert(kFitsCommandSlot<Queued>, "this command does not fit in a command queue slot");
  CommandSlot* slot = ClaimSlot();
  if (slot == nullptr) {
    LogFull();
    return false;
  }
  new (slot->bytes) Queued(owner, method, target, std::forward<Values>(values)...);
  Publish();
  return true;
}

}  // namespace velmor::thread
