#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmor::device::midi {

// Callbacks registered under ids and called on the thread that notifies. Removal waits for a
// call of that callback running on another thread, so nothing is called after Remove returns;
// a callback may remove itself, or destroy its owner, while it runs. Any thread.
class CallbackList {
 public:
  using Callback = std::function<void()>;

  // Registers the callback under a new id, never 0.
  int Add(Callback callback);
  // Unregisters the callback; returns once no call of it runs on another thread. Unknown ids
  // and 0 are ignored.
  void Remove(int id);
  // Calls, on the calling thread and in order of registration, every callback registered when
  // it starts that is not removed before its turn.
  void Notify();

 private:
  struct Entry {
    int id = 0;
    std::recursive_mutex mutex;                // held while the callback runs; also by its own removal
    std::shared_ptr<const Callback> callback;  // a running call keeps its own reference
  };

  std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
};

}  // namespace velmor::device::midi
