#include "engine/MidiDeviceManager.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "velmor/control/MidiMessageSender.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/RtMidiFactory.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel {

using device::midi::Connection;
using device::midi::ConnectionEvent;
using device::midi::ConnectionFactory;
using device::midi::EndpointConnection;
using device::midi::MidiError;
using device::midi::OutConnection;

// Queues the factory's events for the main tick; only devices with an input reach the manager.
// The factory holds it weakly and calls it on its dispatching thread, so the manager detaches
// itself before it goes.
class MidiDeviceManager::ConnectionHandler : public device::midi::ConnectionChanged {
 public:
  explicit ConnectionHandler(MidiDeviceManager& manager) : manager_(&manager) {}

  void OnConnectionAdded(std::shared_ptr<Connection> connection) override { Queue(std::move(connection), true); }
  void OnConnectionRemoved(std::shared_ptr<Connection> connection) override { Queue(std::move(connection), false); }

  // Main thread; after it returns the manager is never called again.
  void Detach() {
    std::lock_guard lock(mutex_);
    manager_ = nullptr;
  }

 private:
  void Queue(std::shared_ptr<Connection> connection, bool added) {
    if (!connection || !connection->GetIn()) return;
    std::lock_guard lock(mutex_);
    if (manager_) manager_->QueueConnectionEvent(std::move(connection), added);
  }

  std::mutex mutex_;
  MidiDeviceManager* manager_;
};

namespace {

// Hands an active device's input to its listener on the port layer's input thread.
class MidiReader : public device::midi::MidiInReader {
 public:
  explicit MidiReader(std::shared_ptr<MidiDeviceManager::MidiListener> listener) : listener_(std::move(listener)) {}

  void OnMessage(double /*timeStamp*/, const std::vector<std::uint8_t>& message) override {
    listener_->OnMidiMessage(message.data(), message.size());
  }

 private:
  std::shared_ptr<MidiDeviceManager::MidiListener> listener_;
};

// Sends to a device's output for as long as the device exists; a removed device sends nothing.
class MessageSender : public control::MidiMessageSender {
 public:
  explicit MessageSender(std::weak_ptr<OutConnection> output) : output_(std::move(output)) {}

  void Send(const std::vector<std::uint8_t>& message) override {
    try {
      // The last reference may go here, closing the port: its error is this send's.
      if (const auto output = output_.lock()) output->Send(message, false);
    } catch (const MidiError& error) {
      VELMOR_LOG_WARNING(Device) << "Warning MIDI send failed on device: " << error.what();
    }
  }

 private:
  std::weak_ptr<OutConnection> output_;
};

// The sides of a device in the order they open: input first.
std::vector<EndpointConnection*> SidesOf(const Connection& connection) {
  std::vector<EndpointConnection*> sides;
  if (connection.GetIn()) sides.push_back(connection.GetIn().get());
  if (connection.GetOut()) sides.push_back(connection.GetOut().get());
  return sides;
}

// The side whose name and ids stand for the device: the input, else the output.
const EndpointConnection& MainSideOf(const Connection& connection) {
  if (connection.GetIn()) return *connection.GetIn();
  return *connection.GetOut();
}

// Four hexadecimal digits, no sign.
std::optional<std::int32_t> ReadHex4(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  std::uint16_t value = 0;
  const auto end = text.data() + 4;
  const auto [next, error] = std::from_chars(text.data(), end, value, 16);
  if (error != std::errc() || next != end) return std::nullopt;
  return value;
}

// The first "VID0x" + four hex digits + "PID0x" + four hex digits in `text`. A plain scan:
// identifiers come from outside and may be long.
std::optional<std::pair<std::int32_t, std::int32_t>> FindUsbIds(std::string_view text) {
  constexpr std::string_view kVendor = "VID0x";
  constexpr std::string_view kProduct = "PID0x";
  for (auto at = text.find(kVendor); at != std::string_view::npos; at = text.find(kVendor, at + 1)) {
    const auto rest = text.substr(at + kVendor.size());
    const auto vendor = ReadHex4(rest);
    if (!vendor || rest.substr(4, kProduct.size()) != kProduct) continue;
    if (const auto product = ReadHex4(rest.substr(4 + kProduct.size()))) return std::pair(*vendor, *product);
  }
  return std::nullopt;
}

}  // namespace

MidiDeviceManager::MidiDeviceManager(device::midi::MidiApiId api)
    : MidiDeviceManager(std::make_shared<device::midi::RtMidiFactory>(api)) {}

MidiDeviceManager::MidiDeviceManager(std::shared_ptr<ConnectionFactory> factory)
    : factory_(std::move(factory)), handler_(std::make_shared<ConnectionHandler>(*this)) {
  if (!factory_) throw std::invalid_argument("MidiDeviceManager needs a connection factory");
  factory_->SetListener(handler_);
}

MidiDeviceManager::~MidiDeviceManager() {
  if (deviceListener_) {
    factory_->Stop();
    deviceListener_ = nullptr;
  }
  // A factory that outlives the manager may still be dispatching.
  handler_->Detach();
  // The members then go in reverse order: the pending events, the table (closing the ports of
  // connections nobody else holds), the handler, the factory.
}

void MidiDeviceManager::SetDeviceListener(DeviceListener* listener) { deviceListener_ = listener; }

void MidiDeviceManager::QueueConnectionEvent(std::shared_ptr<Connection> connection, bool added) {
  std::lock_guard lock(eventMutex_);
  pending_.push_back({std::move(connection), added});
}

void MidiDeviceManager::ProcessConnectionEvents() {
  if (!deviceListener_) return;
  std::vector<ConnectionEvent> events;
  {
    std::lock_guard lock(eventMutex_);
    events.swap(pending_);
  }
  // The listener may destroy the manager while it is told; then nothing more is applied.
  const std::weak_ptr<const bool> alive = alive_;
  for (auto event = events.begin(); event != events.end(); ++event) {
    if (alive.expired()) return;
    // A listener may clear itself while it is told: the rest waits for the next one.
    if (!deviceListener_) {
      std::lock_guard lock(eventMutex_);
      pending_.insert(pending_.begin(), std::make_move_iterator(event), std::make_move_iterator(events.end()));
      return;
    }
    ApplyConnectionEvent(*event);
  }
}

void MidiDeviceManager::ApplyConnectionEvent(const ConnectionEvent& event) {
  const std::string deviceId = event.connection->GetIdentifier();
  if (event.added) {
    VELMOR_LOG_INFO(Device) << "Added MIDI connection: " << deviceId;
    devices_[deviceId] = event.connection;
    deviceListener_->OnDeviceAdded(deviceId);
  } else {
    VELMOR_LOG_INFO(Device) << "Removed MIDI connection: " << deviceId;
    // Still known while the listener is told, so that it can deactivate the device.
    const std::weak_ptr<const bool> alive = alive_;
    deviceListener_->OnDeviceRemoved(deviceId);
    if (!alive.expired()) devices_.erase(deviceId);
  }
}

bool MidiDeviceManager::ActivateDevice(const std::string& deviceId, std::shared_ptr<MidiListener> listener) {
  const auto found = devices_.find(deviceId);
  if (found == devices_.end()) return false;
  const std::shared_ptr<Connection> connection = found->second;
  std::vector<EndpointConnection*> opened;
  try {
    for (EndpointConnection* side : SidesOf(*connection)) {
      const bool wasOpen = side->IsOpen();
      side->Open();
      if (!wasOpen) opened.push_back(side);
    }
  } catch (const MidiError& error) {
    // A half-open device would hold a port that nobody reads or deactivates.
    for (EndpointConnection* side : opened) side->Close();
    if (error.GetType() == MidiError::Type::InvalidDevice) {
      VELMOR_LOG_WARNING(Device) << "Warning activating midi device: " << deviceId << ": " << error.what();
    } else {
      VELMOR_LOG_ERROR(Device) << "Error activating midi device: " << deviceId << ": " << error.what();
    }
    return false;
  }
  VELMOR_LOG_INFO(Device) << "Activated midi device: " << deviceId;
  if (const auto& input = connection->GetIn()) input->SetReader(std::make_shared<MidiReader>(std::move(listener)));
  return true;
}

void MidiDeviceManager::DeactivateDevice(const std::string& deviceId) {
  const auto found = devices_.find(deviceId);
  if (found == devices_.end()) return;
  const std::shared_ptr<Connection> connection = found->second;
  for (EndpointConnection* side : SidesOf(*connection)) side->Close();
  // Only now that the input is closed: the input thread never meets a reader being replaced.
  if (const auto& input = connection->GetIn()) input->SetReader(nullptr);
  VELMOR_LOG_INFO(Device) << "Deactivated midi device: " << deviceId;
}

std::string MidiDeviceManager::GetDeviceName(const std::string& deviceId) const {
  const auto found = devices_.find(deviceId);
  if (found == devices_.end()) return {};
  return MainSideOf(*found->second).GetPortName();
}

MidiDeviceManager::DeviceInfo MidiDeviceManager::GetDeviceInfo(const std::string& deviceId) const {
  if (const auto ids = FindUsbIds(deviceId)) return {ids->first, ids->second, deviceId};
  const auto found = devices_.find(deviceId);
  if (found == devices_.end()) return {};
  const EndpointConnection& side = MainSideOf(*found->second);
  return {side.GetVendorId(), side.GetProductId(), side.GetPortName()};
}

std::unique_ptr<control::MidiMessageSender> MidiDeviceManager::CreateMessageSender(const std::string& deviceId) const {
  const auto found = devices_.find(deviceId);
  if (found == devices_.end()) {
    VELMOR_LOG_WARNING(Device) << "The MIDI device `" << deviceId << "` is expected to be connected but is not";
    return nullptr;
  }
  const auto& output = found->second->GetOut();
  if (!output) {
    VELMOR_LOG_WARNING(Device) << "The MIDI device `" << deviceId
                               << "` is expected to have the ability to accept output";
    return nullptr;
  }
  return std::make_unique<MessageSender>(output);
}

}  // namespace velmor::tidewheel
