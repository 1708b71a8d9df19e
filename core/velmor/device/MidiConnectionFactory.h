#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "velmor/device/MidiConnection.h"

namespace velmor::device::midi {

class HotplugAgent;

// A device whose USB ids the port layer cannot read, known by its port name.
struct KnownDevice {
  std::string name;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

using KnownDevices = std::vector<std::shared_ptr<const KnownDevice>>;
using InConnections = std::vector<std::shared_ptr<InConnection>>;
using OutConnections = std::vector<std::shared_ptr<OutConnection>>;
using Connections = std::vector<std::shared_ptr<Connection>>;

// Lists the MIDI devices present, keeps the set already reported, rescans on its own thread (at
// once on a hot-plug notification, then every second for 15 s, else every 15 s) and queues
// "added" and "removed" events, which DispatchEvents hands to one listener. A known device keeps
// its object, open or not, for as long as it is listed. A derived factory supplies the port
// listing and calls Stop in its destructor, before its own members go.
class ConnectionFactory {
 public:
  // Listing results of the Enumerate functions.
  static constexpr int kComplete = 0;
  static constexpr int kIncomplete = 1;

  // Clear and fill `connections` with fresh, unopened connections of every port (includeAll)
  // or only of ports whose USB ids are known. Any thread.
  virtual int EnumerateInputs(bool includeAll, InConnections& connections) = 0;
  virtual int EnumerateOutputs(bool includeAll, OutConnections& connections) = 0;
  virtual ~ConnectionFactory();
  ConnectionFactory(const ConnectionFactory&) = delete;
  ConnectionFactory& operator=(const ConnectionFactory&) = delete;

  // Main thread. Starts the rescan thread unless it runs, then the hot-plug agent (up to ten
  // tries, 500 ms apart); true when hot-plug notifications are active. The rescan thread runs
  // either way; a MidiError of the agent reaches the caller. Safe to call again after a failure.
  virtual bool Start();
  // Main thread. Ends the rescan thread without waiting out its interval; keeps the known set.
  virtual void Stop();
  // Replaces the process-wide list the port listing consults for ports without USB ids; only
  // while no listing runs.
  virtual void SetKnownDevices(const KnownDevices& devices) = 0;

  // The listener is held weakly; it is called on the thread that dispatches.
  void SetListener(std::weak_ptr<ConnectionChanged> listener);

  // Every port of both directions paired into devices; kIncomplete and nothing when either
  // listing is not complete. Raises MidiError from the listing.
  int EnumerateConnections(Connections& connections);
  // Pairs inputs with outputs of the same group, else of equal vendor and product ids (0 and 0
  // included), in listing order; unpaired outputs last. Raises MidiError InvalidParameter for
  // an empty connection.
  static Connections PairConnections(const InConnections& inputs, const OutConnections& outputs);

  // Rescan thread: lists and queues removed events (in identifier order), then added events (in
  // listing order). A failed or incomplete listing changes nothing.
  void Rescan();
  // Hands the queued events to the listener; dispatches never overlap, so batches keep their
  // order. Drops them with a warning when the listener is gone.
  void DispatchEvents();
  // The hot-plug callback: rescan at once and every second for the next 15 s. Any thread.
  void Wake();

 protected:
  // `hotplugAgent` is not null; the factory is its last owner and stops it when destroyed.
  explicit ConnectionFactory(std::shared_ptr<HotplugAgent> hotplugAgent);

 private:
  void RescanLoop();
  static std::string PortNameOf(const Connection& connection);

  std::mutex eventMutex_;  // the known set and the pending queue
  std::map<std::string, std::shared_ptr<Connection>> known_;
  std::vector<ConnectionEvent> pending_;
  std::mutex dispatchMutex_;  // one dispatch at a time
  std::weak_ptr<ConnectionChanged> listener_;
  std::mutex listenerMutex_;
  std::shared_ptr<HotplugAgent> hotplugAgent_;
  std::thread rescanThread_;
  std::mutex waitMutex_;  // the running flag, the deadline and a pending notification
  std::condition_variable wake_;
  bool running_ = false;
  bool wakePending_ = false;
  std::chrono::steady_clock::time_point deadline_{};
};

}  // namespace velmor::device::midi
