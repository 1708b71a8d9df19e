#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmor::device::midi {

// Calls back once a second on a thread of its own: the port listing factory dispatches its
// queued device events with it.
class PollingAgent {
 public:
  using Callback = std::function<void()>;

  virtual ~PollingAgent() = default;
  // Main thread. Calls back at once and then about once a second on the agent's own thread
  // until Stop; the callback must not call Start or Stop. Raises std::system_error when the
  // thread cannot be made. A running agent keeps running: a second Start changes nothing.
  virtual void Start(Callback callback) = 0;
  // Main thread. Ends the thread after its current callback without waiting out the second.
  virtual void Stop() = 0;
};

class PollingAgentImpl : public PollingAgent {
 public:
  ~PollingAgentImpl() override;
  void Start(Callback callback) override;
  void Stop() override;

 private:
  void PollingLoop();

  std::mutex stateMutex_;  // Start and Stop
  Callback callback_;
  std::thread thread_;
  std::mutex waitMutex_;  // the running flag and the wait
  bool running_ = false;
  std::condition_variable wake_;
};

}  // namespace velmor::device::midi
