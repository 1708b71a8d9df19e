#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "velmor/os/InstanceLock.h"

namespace velmor::tidewheel {

// One running instance per user. The first process takes the instance lock in the runtime
// folder and is the running instance: the paths it is asked to open wait in the pending-open
// list, its own arguments at start-up and, through the listener thread, those that later
// starts hand over on the socket "open.sock" beside the lock. A process that finds the lock
// taken is a sender: it hands its paths over and ends (OpenFileHandOver.h).
//
// Owned by the main, which makes it first and destroys it last. The main thread makes and
// destroys it and starts the listener; the listener thread only reads the running flag and
// appends to the list under the pending mutex; the pump takes the list on the main thread
// under the same mutex.
class SingleInstanceState {
 public:
  // Takes the instance lock. When the runtime folder is refused or the lock cannot be made at
  // all, the process still runs as the running instance, without the lock.
  SingleInstanceState();
  // Clears the running flag and joins the listener (it sees the flag within one 250 ms
  // poll), then drops the pending-open list and releases the lock.
  ~SingleInstanceState();
  SingleInstanceState(const SingleInstanceState&) = delete;
  SingleInstanceState& operator=(const SingleInstanceState&) = delete;

  // True when another process holds the instance lock: this process only hands paths over.
  bool IsSender() const;
  // True when this process holds the lock, and so may replace a stale socket file.
  bool HoldsLock() const;

  // Sets the running flag and starts the listener thread (RunPipeListener). When no thread
  // can be started it logs an ERROR and returns false; the program then runs without taking
  // paths from later starts. Main thread, once, running instance only.
  bool StartListener();
  // The listener's flag: true from StartListener until destruction begins. Any thread.
  bool IsRunning() const { return running_.load(); }

  // Appends paths to the pending-open list, in order. Any thread.
  void QueuePaths(std::vector<std::string> paths);
  // Moves the whole pending-open list out, in arrival order, leaving it empty; the mutex is
  // held only for the move, so opening the paths never blocks the listener. Main thread.
  std::vector<std::string> TakePendingPaths();

 private:
  std::optional<os::InstanceLock> lock_;
  std::mutex pendingMutex_;
  std::vector<std::string> pending_;
  std::atomic<bool> running_{false};
  std::thread listener_;
};

}  // namespace velmor::tidewheel
