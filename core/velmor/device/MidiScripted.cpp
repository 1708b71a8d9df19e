#include "velmor/device/MidiScripted.h"

#include <algorithm>

namespace velmor::device::midi {
ScriptedMidiPorts& ScriptedMidiPorts::Get() {
  static ScriptedMidiPorts ports;
  return ports;
}

ScriptedMidiPorts::PortId ScriptedMidiPorts::Add(MidiDirection direction, SystemPort port) {
  PortId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    ports_.push_back({id, direction, std::move(port), {}, {}});
  }
  subscribers_.Notify();
  return id;
}

void ScriptedMidiPorts::Remove(PortId id) {
  const auto handles = TakeHandles(id, true);
  if (!handles) {
    return;
  }
  for (const auto& handle : *handles) {
    std::lock_guard lock(handle->mutex);
    if (handle->owner != nullptr) {
      handle->owner->OnClosedBySystem();
    }
  }
  subscribers_.Notify();
}

void ScriptedMidiPorts::Reset() {
  std::vector<PortId> ids;
  {
    std::lock_guard lock(mutex_);
    for (const Port& port : ports_) {
      ids.push_back(port.id);
    }
  }
  for (const PortId id : ids) {
    Remove(id);
  }
}

void ScriptedMidiPorts::SetRefusesOpens(PortId id, bool refuses) {
  std::lock_guard lock(mutex_);
  for (Port& port : ports_) {
    if (port.id == id) {
      port.refusesOpens = refuses;
    }
  }
}

bool ScriptedMidiPorts::Inject(PortId id, double eventTime, const std::vector<std::uint8_t>& bytes) {
  const auto handles = TakeHandles(id, false);
  if (!handles) {
    return false;
  }
  for (const auto& handle : *handles) {
    std::lock_guard lock(handle->mutex);
    if (handle->owner != nullptr) {
      static_cast<MidiInScripted*>(handle->owner)->Receive(eventTime, bytes);
    }
  }
  return true;
}

int ScriptedMidiPorts::Subscribe(CallbackList::Callback callback) {
  return subscribers_.Add(std::move(callback));
}

void ScriptedMidiPorts::Unsubscribe(int subscription) {
  subscribers_.Remove(subscription);
}

std::vector<ScriptedMidiPorts::SentMessage> ScriptedMidiPorts::Sent(PortId id) const {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(ports_.begin(), ports_.end(), [id](const Port& port) { return port.id == id; });
  return found == ports_.end() ? std::vector<SentMessage>() : found->sent;
}

unsigned ScriptedMidiPorts::Count(MidiDirection direction) const {
  std::lock_guard lock(mutex_);
  return static_cast<unsigned>(
      std::count_if(ports_.begin(), ports_.end(), [direction](const Port& port) { return port.direction == direction; }));
}

std::optional<SystemPort> ScriptedMidiPorts::Describe(MidiDirection direction, unsigned portNumber) const {
  std::lock_guard lock(mutex_);
  const Port* port = const_cast<ScriptedMidiPorts*>(this)->Listed(direction, portNumber);
  return port ? std::optional(port->description) : std::nullopt;
}

std::shared_ptr<ScriptedMidiPorts::Handle> ScriptedMidiPorts::Open(MidiDirection direction, unsigned portNumber,
                                                                   MidiApi* owner) {
  std::lock_guard lock(mutex_);
  Port* port = Listed(direction, portNumber);
  if (port == nullptr || port->refusesOpens) {
    return nullptr;
  }
  auto handle = std::make_shared<Handle>();
  handle->owner = owner;
  port->handles.push_back(handle);
  return handle;
}

void ScriptedMidiPorts::Close(const std::shared_ptr<Handle>& handle) {
  {
    std::lock_guard lock(mutex_);
    for (Port& port : ports_) {
      std::erase(port.handles, handle);
    }
  }
  std::lock_guard lock(handle->mutex);
  handle->owner = nullptr;
}

bool ScriptedMidiPorts::Send(const std::shared_ptr<Handle>& handle, std::span<const std::uint8_t> bytes,
                             bool asLong) {
  std::lock_guard lock(mutex_);
  for (Port& port : ports_) {
    if (std::find(port.handles.begin(), port.handles.end(), handle) != port.handles.end()) {
      port.sent.push_back({{bytes.begin(), bytes.end()}, asLong});
      return true;
    }
  }
  return false;
}

ScriptedMidiPorts::Port* ScriptedMidiPorts::Listed(MidiDirection direction, unsigned portNumber) {
  for (Port& port : ports_) {
    if (port.direction == direction && portNumber-- == 0) {
      return &port;
    }
  }
  return nullptr;
}

std::optional<std::vector<std::shared_ptr<ScriptedMidiPorts::Handle>>> ScriptedMidiPorts::TakeHandles(PortId id,
                                                                                                      bool remove) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(ports_.begin(), ports_.end(), [id](const Port& port) { return port.id == id; });
  if (found == ports_.end()) {
    return std::nullopt;
  }
  auto handles = found->handles;
  if (remove) {
    ports_.erase(found);
  }
  return handles;
}

template <class Api>
unsigned ScriptedEndpoint<Api>::CountSystemPorts() {
  return ScriptedMidiPorts::Get().Count(kDirection);
}

template <class Api>
std::optional<SystemPort> ScriptedEndpoint<Api>::DescribeSystemPort(unsigned portNumber) {
  return ScriptedMidiPorts::Get().Describe(kDirection, portNumber);
}

template <class Api>
bool ScriptedEndpoint<Api>::OpenSystemPort(unsigned portNumber) {
  handle_ = ScriptedMidiPorts::Get().Open(kDirection, portNumber, this);
  return handle_ != nullptr;
}

template <class Api>
void ScriptedEndpoint<Api>::CloseSystemPort() {
  ScriptedMidiPorts::Get().Close(handle_);
  handle_.reset();
}

template class ScriptedEndpoint<MidiInApi>;
template class ScriptedEndpoint<MidiOutApi>;

MidiInScripted::MidiInScripted(unsigned queueSizeLimit)
    : ScriptedEndpoint("MidiInScripted", "scripted", Registry(), queueSizeLimit) {}

MidiOutScripted::MidiOutScripted()
    : ScriptedEndpoint(MidiDirection::Out, "MidiOutScripted", "scripted", Registry()) {}

bool MidiOutScripted::SendSystemMessage(std::span<const std::uint8_t> message, bool asLong) {
  return ScriptedMidiPorts::Get().Send(handle_, message, asLong);
}

}  // namespace velmor::device::midi
