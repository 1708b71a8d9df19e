#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "velmor/device/MidiApi.h"

namespace velmor::device::midi {

// The hot-plug agent drives the connection factory's rescans: it calls back when MIDI ports come
// or go.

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

}  // namespace velmor::device::midi
