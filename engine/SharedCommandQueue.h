#pragma once

#include <cstdint>
#include <forward_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "velmor/thread/CommandOwner.h"
#include "velmor/thread/CommandQueue.h"
#include "velmor/thread/TransactionalFifo.h"

// How work crosses between the engine's main thread and its audio side.
//
// Two named command queues carry it: "Engine.Audio" from the main thread to the render cycle
// and "Engine.Main" from the audio side back to the main thread; together they are the
// engine's EngineQueues. Each has one producer thread and one consumer thread. A push never
// blocks and never fails: a full ring grows (the inner queue logs it) and the push is tried
// again. Objects that commands hand to the audio side are retained by a queue and freed on
// the main thread once nothing else refers to them, so the audio side never frees memory.
// Each engine controller pushes through an OwnerPair named after it; releasing the pair makes
// its queued commands harmless before the controller goes.
namespace velmor::tidewheel {

class EngineQueues;

// Pushes until the queue takes the command: a full ring grows, so this ends. A refused push
// has not touched the values, so forwarding them again is safe.
template <typename Target, typename... Args, typename... Values>
void PushUntilAccepted(thread::CommandQueue& queue, const std::shared_ptr<thread::CommandOwner>& owner,
                       void (Target::*method)(Args...), Target* target, Values&&... values) {
  while (!queue.TryPush(owner, method, target, std::forward<Values>(values)...)) {
  }
}

// One named engine queue with the shared objects it keeps alive for the audio side.
class SharedCommandQueue : public thread::TransactionalFifo {
 public:
  class OwnerPair;

  SharedCommandQueue(std::string name, std::uint64_t initialSlotCount);
  // Destroys the queued commands without running them, then frees every retained object,
  // whether or not it is still referenced elsewhere.
  ~SharedCommandQueue() override;
  SharedCommandQueue(const SharedCommandQueue&) = delete;
  SharedCommandQueue& operator=(const SharedCommandQueue&) = delete;

  // Producer thread only; see PushUntilAccepted.
  template <typename Target, typename... Args, typename... Values>
  void Push(const std::shared_ptr<thread::CommandOwner>& owner, void (Target::*method)(Args...), Target* target,
            Values&&... values) {
    PushUntilAccepted(queue_, owner, method, target, std::forward<Values>(values)...);
  }

  // Consumer thread only: runs the committed commands, oldest first.
  void Process() { queue_.Process(); }

  void BeginTransaction() override { queue_.BeginTransaction(); }
  void CommitTransaction() override { queue_.CommitTransaction(); }

  // Main thread: keeps the object alive until ReleaseUnused finds this the last reference.
  void Retain(std::shared_ptr<const void> object);
  // Main thread: frees the retained objects that nothing else refers to any more; the others
  // keep their place and order.
  void ReleaseUnused();
  // Main thread: the number of retained objects.
  std::size_t RetainedCount() const;

  const std::string& GetName() const { return queue_.GetName(); }
  // Producer thread only.
  bool HoldsCommands() const { return queue_.HoldsCommands(); }
  // Producer thread only.
  std::uint64_t GetCapacity() const { return queue_.GetCapacity(); }

 private:
  std::forward_list<std::shared_ptr<const void>> retained_;
  thread::CommandQueue queue_;
};

// The engine's pair of shared queues: "Engine.Audio" (512 slots, main thread to the render
// cycle) and "Engine.Main" (1024 slots, audio side to the main thread). Built before every
// controller and destroyed after them; "Engine.Main" goes first.
class EngineQueues {
 public:
  EngineQueues();
  EngineQueues(const EngineQueues&) = delete;
  EngineQueues& operator=(const EngineQueues&) = delete;

  // Main thread only.
  template <typename Target, typename... Args, typename... Values>
  void PushAudio(const std::shared_ptr<thread::CommandOwner>& owner, void (Target::*method)(Args...),
                 Target* target, Values&&... values) {
    audio.Push(owner, method, target, std::forward<Values>(values)...);
  }
  // Audio side only.
  template <typename Target, typename... Args, typename... Values>
  void PushMain(const std::shared_ptr<thread::CommandOwner>& owner, void (Target::*method)(Args...),
                Target* target, Values&&... values) {
    main.Push(owner, method, target, std::forward<Values>(values)...);
  }

  SharedCommandQueue audio;
  SharedCommandQueue main;
};

// A controller's two command owners, one for each engine queue, named after the controller.
// Its pushes carry the owner, so that once the pair is released no command of the controller
// runs any more: queued ones are skipped when drained. Main thread, except PushMain.
class SharedCommandQueue::OwnerPair {
 public:
  // `queues` must outlive the pair.
  OwnerPair(const std::string& name, EngineQueues& queues);
  // Releases the pair when that was not done yet.
  ~OwnerPair();
  OwnerPair(const OwnerPair&) = delete;
  OwnerPair& operator=(const OwnerPair&) = delete;

  // Main thread: queues the call on "Engine.Audio"; dropped silently once released.
  template <typename Target, typename... Args, typename... Values>
  void PushAudio(void (Target::*method)(Args...), Target* target, Values&&... values) {
    if (IsAvailable(audioOwner_)) queues_->PushAudio(audioOwner_, method, target, std::forward<Values>(values)...);
  }
  // Audio side: queues the call on "Engine.Main"; dropped silently once released.
  template <typename Target, typename... Args, typename... Values>
  void PushMain(void (Target::*method)(Args...), Target* target, Values&&... values) {
    if (IsAvailable(mainOwner_)) queues_->PushMain(mainOwner_, method, target, std::forward<Values>(values)...);
  }

  // Makes both owners unavailable, each after waiting while one of its commands runs, and
  // drops them. Call it first in the holder's destructor; later calls do nothing.
  void Release();

  const std::shared_ptr<thread::CommandOwner>& AudioOwner() const { return audioOwner_; }
  const std::shared_ptr<thread::CommandOwner>& MainOwner() const { return mainOwner_; }

 private:
  static bool IsAvailable(const std::shared_ptr<thread::CommandOwner>& owner) {
    return owner && owner->GetState() != thread::CommandOwner::Unavailable;
  }

  EngineQueues* queues_;
  std::shared_ptr<thread::CommandOwner> audioOwner_;
  std::shared_ptr<thread::CommandOwner> mainOwner_;
};

}  // namespace velmor::tidewheel
