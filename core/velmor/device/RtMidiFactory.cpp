#include "velmor/device/RtMidiFactory.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "velmor/device/DeviceLock.h"
#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiHotplugAgent.h"
#include "velmor/device/MidiPollingAgent.h"
#include "velmor/device/RtError.h"
#include "velmor/device/RtMidiConnection.h"
#include "velmor/device/RtMidiFronts.h"
#include "velmor/logging/Log.h"

namespace velmor::device::midi {
namespace {

constexpr int kListingPasses = 3;
constexpr auto kPassPause = std::chrono::milliseconds(50);

// The process-wide list of devices whose ports have no USB ids.
struct KnownDeviceList {
  std::mutex mutex;
  KnownDevices devices;
};

KnownDeviceList& Known() {
  static KnownDeviceList list;
  return list;
}

[[noreturn]] void RaiseListingError(const char* what, const RtError& error) {
  VELMOR_LOG_ERROR(Device) << what << " - error type  " << error.getType() << "; " << error.getMessage();
  throw ConvertRtError(error);
}

// What the listing of one direction makes.
template <class Front>
struct Listing;

template <>
struct Listing<RtMidiIn> {
  using Made = RtMidiInConnection;
  static std::unique_ptr<RtMidiIn> Make(MidiApiId api) { return MakeInputFront(api); }
};

template <>
struct Listing<RtMidiOut> {
  using Made = RtMidiOutConnection;
  static std::unique_ptr<RtMidiOut> Make(MidiApiId api) { return MakeOutputFront(api); }
};

// The ports the front lists now; false when a port is not fully described or the count moved
// while they were read.
bool ReadPorts(RtMidi& front, std::vector<PortInfo>& ports) {
  const unsigned count = front.getPortCount();
  bool described = true;
  for (unsigned n = 0; n < count && described; ++n) {
    PortInfo port{front.getPortName(n), front.getUniqueIdentifier(n), front.getUniqueGroup(n)};
    int vendorId = 0;
    int productId = 0;
    port.idsKnown = front.getUsbIds(n, vendorId, productId);
    if (port.idsKnown) {
      port.vendorId = vendorId;
      port.productId = productId;
    }
    described = !port.name.empty() && !port.identifier.empty() && !port.group.empty();
    ports.push_back(std::move(port));
  }
  if (front.getPortCount() != count) {
    VELMOR_LOG_INFO(Device) << "MIDI connections changed during polling. Re-poll MIDI connections.";
    return false;
  }
  return described;
}

// One pass under the device lock: true with `connections` filled when the listing is complete,
// false with it empty when not.
template <class Front, class Base>
bool ListOnce(MidiApiId api, bool includeAll, std::vector<std::shared_ptr<Base>>& connections) {
  connections.clear();
  const std::unique_lock lock(DeviceLock::Get());
  std::unique_ptr<Front> front;
  try {
    front = Listing<Front>::Make(api);
  } catch (const RtError& error) {
    RaiseListingError("Failed to instantiate TRtMidi connection", error);
  }
  std::vector<PortInfo> ports;
  try {
    if (!ReadPorts(*front, ports)) {
      return false;
    }
  } catch (const RtError& error) {
    RaiseListingError("Failed to retrieve TRtMidi connection info", error);
  }
  for (PortInfo& port : ports) {
    // Ids the port gives itself win over the table's.
    if (!port.idsKnown) {
      port.idsKnown = RtMidiFactory::LookupKnownDevice(port, port.vendorId, port.productId);
    }
    if (port.idsKnown || includeAll) {
      connections.push_back(std::make_shared<typename Listing<Front>::Made>(
          api, port.name,
          BuildEndpointAddress("alsa", port.name, port.identifier, port.group, port.vendorId, port.productId)));
    }
  }
  return true;
}

// Up to three passes; the lock is free during the pauses between them, so sends go on.
template <class Front, class Base>
int ListPorts(MidiApiId api, bool includeAll, std::vector<std::shared_ptr<Base>>& connections) {
  for (int pass = 1;; ++pass) {
    if (ListOnce<Front>(api, includeAll, connections)) {
      return ConnectionFactory::kComplete;
    }
    if (pass == kListingPasses) {
      return ConnectionFactory::kIncomplete;
    }
    std::this_thread::sleep_for(kPassPause);
  }
}

template <class Connections>
std::int64_t PositionOf(int listing, const Connections& connections, const std::string& address) {
  if (listing != ConnectionFactory::kComplete) {
    return -1;
  }
  const auto found = std::find_if(connections.begin(), connections.end(),
                                  [&address](const auto& connection) { return connection->GetAddress() == address; });
  return found == connections.end() ? -1 : found - connections.begin();
}

}  // namespace

RtMidiFactory::RtMidiFactory(MidiApiId api)
    : ConnectionFactory(CreateHotplugAgent(api)), api_(api), pollingAgent_(std::make_unique<PollingAgentImpl>()) {}

RtMidiFactory::~RtMidiFactory() {
  // The threads call into this object: they end before its members go.
  pollingAgent_->Stop();
  ConnectionFactory::Stop();
}

int RtMidiFactory::EnumerateInputs(bool includeAll, InConnections& connections) {
  return EnumerateInputPorts(api_, includeAll, connections);
}

int RtMidiFactory::EnumerateOutputs(bool includeAll, OutConnections& connections) {
  return EnumerateOutputPorts(api_, includeAll, connections);
}

bool RtMidiFactory::Start() {
  bool started = false;
  std::exception_ptr error;
  try {
    started = ConnectionFactory::Start();
  } catch (...) {
    error = std::current_exception();
  }
  // Without hot-plug the rescans still find devices, so their events are dispatched either way.
  pollingAgent_->Start([this] { DispatchEvents(); });
  DispatchEvents();
  if (error) {
    std::rethrow_exception(error);
  }
  return started;
}

void RtMidiFactory::Stop() {
  pollingAgent_->Stop();
  ConnectionFactory::Stop();
}

void RtMidiFactory::SetKnownDevices(const KnownDevices& devices) {
  KnownDeviceList& known = Known();
  if (&devices == &known.devices) {
    return;
  }
  const std::lock_guard lock(known.mutex);
  known.devices = devices;
}

int RtMidiFactory::EnumerateInputPorts(MidiApiId api, bool includeAll, InConnections& connections) {
  return ListPorts<RtMidiIn>(api, includeAll, connections);
}

int RtMidiFactory::EnumerateOutputPorts(MidiApiId api, bool includeAll, OutConnections& connections) {
  return ListPorts<RtMidiOut>(api, includeAll, connections);
}

std::int64_t RtMidiFactory::FindInputPortNumber(MidiApiId api, const std::string& address) {
  InConnections connections;
  const int listing = EnumerateInputPorts(api, true, connections);
  return PositionOf(listing, connections, address);
}

std::int64_t RtMidiFactory::FindOutputPortNumber(MidiApiId api, const std::string& address) {
  OutConnections connections;
  const int listing = EnumerateOutputPorts(api, true, connections);
  return PositionOf(listing, connections, address);
}

bool RtMidiFactory::LookupKnownDevice(const PortInfo& port, std::int32_t& vendorId, std::int32_t& productId) {
  if (port.name.empty()) {
    return false;
  }
  KnownDeviceList& known = Known();
  const std::lock_guard lock(known.mutex);
  const auto found = std::find_if(known.devices.begin(), known.devices.end(),
                                  [&port](const auto& device) { return device && device->name == port.name; });
  if (found == known.devices.end()) {
    return false;
  }
  vendorId = (*found)->vendorId;
  productId = (*found)->productId;
  return true;
}

}  // namespace velmor::device::midi
