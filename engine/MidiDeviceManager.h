#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "velmor/device/MidiApi.h"
#include "velmor/device/MidiConnection.h"

namespace velmor::control {
class MidiMessageSender;
}
namespace velmor::device::midi {
class ConnectionFactory;
}

namespace velmor::tidewheel {

// The engine's view of the MIDI devices: the devices present, keyed by device identifier, fed by
// the connection factory through a queue that the engine's main tick drains; activation,
// names and USB ids, and senders for the device controller. Main thread, except where said.
class MidiDeviceManager {
 public:
  // Told of devices that come and go, on the main tick.
  class DeviceListener {
   public:
    virtual ~DeviceListener() = default;
    virtual void OnDeviceAdded(const std::string& deviceId) = 0;
    // The device is still known while the listener hears of its removal.
    virtual void OnDeviceRemoved(const std::string& deviceId) = 0;
  };

  // Receives one incoming message of an active device, on the port layer's input thread.
  class MidiListener {
   public:
    virtual ~MidiListener() = default;
    virtual void OnMidiMessage(const std::uint8_t* bytes, std::size_t size) = 0;
  };

  struct DeviceInfo {
    std::int32_t vendorId = -1;
    std::int32_t productId = -1;
    std::string name;
  };

  // Makes the factory over the port layer of `api` and listens to it; nothing is started.
  explicit MidiDeviceManager(device::midi::MidiApiId api = device::midi::MidiApiId::Any);
  // The same over a factory of the caller's; raises std::invalid_argument when it is null.
  explicit MidiDeviceManager(std::shared_ptr<device::midi::ConnectionFactory> factory);
  // Stops the factory when a device listener is still set.
  ~MidiDeviceManager();
  MidiDeviceManager(const MidiDeviceManager&) = delete;
  MidiDeviceManager& operator=(const MidiDeviceManager&) = delete;

  // Not owned; null clears it.
  void SetDeviceListener(DeviceListener* listener);
  const std::shared_ptr<device::midi::ConnectionFactory>& GetConnectionFactory() const { return factory_; }
  const std::unordered_map<std::string, std::shared_ptr<device::midi::Connection>>& GetConnections() const {
    return devices_;
  }

  // Every main tick: applies the queued events in order and tells the device listener; does
  // nothing while no listener is set.
  void ProcessConnectionEvents();
  // Any thread (the factory's polling thread).
  void QueueConnectionEvent(std::shared_ptr<device::midi::Connection> connection, bool added);

  // Opens the input, then the output, and routes input to `listener`; false when the device is
  // unknown or a side cannot be opened (logged; a side opened before the failure is closed).
  bool ActivateDevice(const std::string& deviceId, std::shared_ptr<MidiListener> listener);
  void DeactivateDevice(const std::string& deviceId);
  // The input's port name, else the output's; "" for an unknown device.
  std::string GetDeviceName(const std::string& deviceId) const;
  // Ids from "VID0x....PID0x...." in the identifier, else from the device's address; -1, -1 and
  // no name for an unknown device.
  DeviceInfo GetDeviceInfo(const std::string& deviceId) const;
  // A sender to the device's output that the caller owns, or null (logged) when the device is
  // unknown or has no output. Its Send runs on any thread and never raises.
  std::unique_ptr<control::MidiMessageSender> CreateMessageSender(const std::string& deviceId) const;

 private:
  class ConnectionHandler;

  void ApplyConnectionEvent(const device::midi::ConnectionEvent& event);

  std::shared_ptr<device::midi::ConnectionFactory> factory_;
  DeviceListener* deviceListener_ = nullptr;
  std::shared_ptr<ConnectionHandler> handler_;
  std::unordered_map<std::string, std::shared_ptr<device::midi::Connection>> devices_;
  std::mutex eventMutex_;
  std::vector<device::midi::ConnectionEvent> pending_;
  // Expires with the manager, so that code that called out can tell whether it still exists.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace velmor::tidewheel
