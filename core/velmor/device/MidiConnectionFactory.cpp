#include "velmor/device/MidiConnectionFactory.h"

#include <algorithm>
#include <list>

#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/MidiHotplugAgent.h"
#include "velmor/logging/Log.h"

namespace velmor::device::midi {
namespace {

constexpr int kHotplugTries = 10;
constexpr auto kHotplugRetryPause = std::chrono::milliseconds(500);
constexpr auto kBusyInterval = std::chrono::seconds(1);
constexpr auto kIdleInterval = std::chrono::seconds(15);
constexpr auto kBusyPeriod = std::chrono::seconds(15);

bool SameUsbIds(const EndpointConnection& a, const EndpointConnection& b) {
  return a.GetVendorId() == b.GetVendorId() && a.GetProductId() == b.GetProductId();
}

}  // namespace

ConnectionFactory::ConnectionFactory(std::shared_ptr<HotplugAgent> hotplugAgent)
    : hotplugAgent_(std::move(hotplugAgent)) {}

ConnectionFactory::~ConnectionFactory() {
  ConnectionFactory::Stop();
  // Its callback reaches into this factory: no notification may outlive it.
  hotplugAgent_->Stop();
}

bool ConnectionFactory::Start() {
  {
    std::lock_guard wait(waitMutex_);
    running_ = true;
  }
  if (!rescanThread_.joinable()) {
    rescanThread_ = std::thread([this] { RescanLoop(); });
  }
  for (int attempt = 0; attempt < kHotplugTries; ++attempt) {
    if (hotplugAgent_->Start([this] { Wake(); })) {
      return true;
    }
    if (attempt + 1 < kHotplugTries) {
      std::this_thread::sleep_for(kHotplugRetryPause);
    }
  }
  return false;
}

void ConnectionFactory::Stop() {
  if (!rescanThread_.joinable()) {
    return;
  }
  {
    std::lock_guard wait(waitMutex_);
    running_ = false;
  }
  wake_.notify_all();
  rescanThread_.join();
}

void ConnectionFactory::SetListener(std::weak_ptr<ConnectionChanged> listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

int ConnectionFactory::EnumerateConnections(Connections& connections) {
  connections.clear();
  InConnections inputs;
  OutConnections outputs;
  if (EnumerateInputs(true, inputs) != kComplete || EnumerateOutputs(true, outputs) != kComplete) {
    return kIncomplete;
  }
  connections = PairConnections(inputs, outputs);
  return kComplete;
}

Connections ConnectionFactory::PairConnections(const InConnections& inputs, const OutConnections& outputs) {
  std::list<std::shared_ptr<OutConnection>> unpaired(outputs.begin(), outputs.end());
  Connections connections;
  for (const auto& input : inputs) {
    if (!input) {
      throw MidiError("The In connection cannot be NULL", MidiError::Type::InvalidParameter);
    }
    const std::string group = GetAddressGroup(input->GetAddress());
    auto output = std::find_if(unpaired.begin(), unpaired.end(), [&group](const auto& candidate) {
      return candidate && GetAddressGroup(candidate->GetAddress()) == group;
    });
    if (output == unpaired.end()) {
      output = std::find_if(unpaired.begin(), unpaired.end(),
                            [&input](const auto& candidate) { return candidate && SameUsbIds(*input, *candidate); });
    }
    if (output == unpaired.end()) {
      connections.push_back(std::make_shared<Connection>(input, nullptr));
    } else {
      connections.push_back(std::make_shared<Connection>(input, *output));
      unpaired.erase(output);
    }
  }
  for (const auto& output : unpaired) {
    if (!output) {
      throw MidiError("The Out connection cannot be NULL", MidiError::Type::InvalidParameter);
    }
    connections.push_back(std::make_shared<Connection>(nullptr, output));
  }
  return connections;
}

std::string ConnectionFactory::PortNameOf(const Connection& connection) {
  return connection.GetIn() ? connection.GetIn()->GetPortName() : connection.GetOut()->GetPortName();
}

void ConnectionFactory::Rescan() {
  Connections fresh;
  try {
    if (EnumerateConnections(fresh) != kComplete) {
      return;
    }
  } catch (const MidiError&) {
    return;  // logged where it arose; the next rescan tries again
  }
  std::lock_guard lock(eventMutex_);
  std::map<std::string, std::shared_ptr<Connection>> listed;
  Connections added;
  for (const auto& connection : fresh) {
    std::string identifier = connection->GetIdentifier();
    const auto known = known_.find(identifier);
    if (known != known_.end()) {
      listed[identifier] = known->second;
      known_.erase(known);
    } else if (listed.emplace(identifier, connection).second) {
      added.push_back(connection);
    }
  }
  const std::size_t removedCount = known_.size();
  for (auto& [identifier, connection] : known_) {
    pending_.push_back({connection, false});
  }
  for (const auto& connection : added) {
    pending_.push_back({connection, true});
  }
  known_ = std::move(listed);
  if (removedCount == 0 && added.empty()) {
    return;
  }
  VELMOR_LOG_INFO(Device) << "Queuing MIDI connection events for dispatch: " << removedCount << " removed; "
                          << added.size() << " added.";
  VELMOR_LOG_INFO(Device) << "Currently available connections are: ";
  for (const auto& connection : fresh) {
    VELMOR_LOG_INFO(Device) << " - " << PortNameOf(*connection);
  }
}

void ConnectionFactory::DispatchEvents() {
  std::lock_guard dispatch(dispatchMutex_);
  std::vector<ConnectionEvent> events;
  {
    std::lock_guard lock(eventMutex_);
    events.swap(pending_);
  }
  if (events.empty()) {
    return;
  }
  std::shared_ptr<ConnectionChanged> listener;
  {
    std::lock_guard lock(listenerMutex_);
    listener = listener_.lock();
  }
  if (!listener) {
    VELMOR_LOG_WARNING(Device) << "Dropped " << events.size()
                               << " MIDI device connection events -- no callback registered.";
    return;
  }
  VELMOR_LOG_INFO(Device) << "Dispatching " << events.size() << " MIDI connection event"
                          << (events.size() == 1 ? "" : "s") << ".";
  for (const ConnectionEvent& event : events) {
    if (event.added) {
      listener->OnConnectionAdded(event.connection);
    } else {
      listener->OnConnectionRemoved(event.connection);
    }
  }
}

void ConnectionFactory::Wake() {
  {
    std::lock_guard wait(waitMutex_);
    deadline_ = std::chrono::steady_clock::now() + kBusyPeriod;
    wakePending_ = true;
  }
  wake_.notify_all();
}

void ConnectionFactory::RescanLoop() {
  Rescan();
  for (;;) {
    {
      std::unique_lock wait(waitMutex_);
      if (!running_) {
        return;
      }
      const auto interval = std::chrono::steady_clock::now() < deadline_ ? kBusyInterval : kIdleInterval;
      // A notification that came while the last rescan ran is not lost: it rescans at once.
      wake_.wait_for(wait, interval, [this] { return !running_ || wakePending_; });
      if (!running_) {
        return;
      }
      wakePending_ = false;
    }
    Rescan();
  }
}

}  // namespace velmor::device::midi
