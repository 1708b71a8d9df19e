#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "velmor/device/MidiApi.h"

namespace velmor::device::midi {

// The two agents that drive the connection factory in time: the hot-plug agent calls back when
// MIDI ports come or go, the polling agent calls back once a second on a thread of its own.

class HotplugAgent {
 public:
  using Callback = std::function<void()>;

  virtual ~HotplugAgent() = default;

  // Main thread. True when notifications are active, false when the caller should try again
  // later. Raises MidiError SystemError when notifications cannot work on this machine. The
  // callback runs on the agent's notifying thread and must not call Start or Stop.
  virtual bool Start(Callback callback) = 0;
  // Main thread. After it returns the callback is never called again.
  virtual void Stop() = 0;
  bool IsRunning() const { return running_.load(); }

 protected:
  void SetRunning(bool running) { running_.store(running); }

 private:
  std::atomic<bool> running_ = false;
};

// Hot-plug from the ALSA sequencer's announce port: a client or port that starts, exits or
// changes calls back on the sequencer's reader thread. Start raises SystemError at once when
// the sequencer cannot be opened (no /dev/snd/seq).
class HotplugAgentAlsa : public HotplugAgent {
 public:
  ~HotplugAgentAlsa() override;
  bool Start(Callback callback) override;
  void Stop() override;

 private:
  std::shared_ptr<class AlsaSequencer> sequencer_;
  int subscription_ = 0;
};

// Hot-plug of the scripted ports: adding and removing a port calls back on the thread that
// adds or removes it.
class HotplugAgentScripted : public HotplugAgent {
 public:
  ~HotplugAgentScripted() override;
  bool Start(Callback callback) override;
  void Stop() override;

 private:
  int subscription_ = 0;
};

// The hot-plug agent of a port API (Any: the ALSA sequencer's).
std::shared_ptr<HotplugAgent> CreateHotplugAgent(MidiApiId api);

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
