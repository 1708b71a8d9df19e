#include "velmor/device/MidiApi.h"

#include <algorithm>

#include "velmor/device/RtError.h"

namespace velmor::device::midi {

MidiApi::MidiApi(MidiDirection direction, std::string className, std::string apiText, MidiPortRegistry& registry)
    : direction_(direction), className_(std::move(className)), apiText_(std::move(apiText)), registry_(registry) {
  std::lock_guard lock(registry_.mutex);
  registry_.objects.push_back(this);
}

// Also for an API whose constructor raised.
MidiApi::~MidiApi() { Unregister(); }

void MidiApi::Unregister() {
  std::lock_guard lock(registry_.mutex);
  std::erase(registry_.objects, this);
}

void MidiApi::Shutdown() {
  Unregister();
  try {
    closePort();
  } catch (const RtError& error) {
    error.printMessage();
  }
}

void MidiApi::openPort(unsigned portNumber, const std::string&) {
  if (connected_) {
    Warn(className_ + "::openPort: a valid connection already exists!");
    return;
  }
  const bool in = direction_ == MidiDirection::In;
  const unsigned count = CountSystemPorts();
  if (count == 0) {
    Raise(className_ + (in ? "::openPort: no MIDI input sources found!" : "::openPort: no MIDI output destinations found!"),
          RtError::NoDevicesFound);
  }
  if (portNumber >= count) {
    Raise(InvalidPortText("openPort", portNumber), RtError::InvalidParameter);
  }
  if (!OpenSystemPort(portNumber)) {
    Raise(className_ + "::openPort: error creating " + apiText_ + " MIDI " + (in ? "input" : "output") + " port.",
          RtError::DriverError);
  }
  reopenKey_ = ReopenKey(portNumber);
  closedBySystem_ = false;
  connected_ = true;
}

void MidiApi::openVirtualPort(const std::string&) {
  Warn(className_ + "::openVirtualPort: cannot be implemented in " + apiText_ + " MIDI API!");
}

void MidiApi::closePort() {
  if (!connected_) {
    return;
  }
  CloseSystemPort();
  connected_ = false;
}

unsigned MidiApi::getPortCount() {
  const unsigned count = CountSystemPorts();
  ReopenClosedObjects(count);
  return count;
}

std::string MidiApi::getPortName(unsigned portNumber) {
  const auto port = ValidPort("getPortName", portNumber);
  return port ? port->name : std::string();
}

std::string MidiApi::getUniqueGroup(unsigned portNumber) {
  const auto port = ValidPort("getUniqueGroup", portNumber);
  return port ? port->group : std::string();
}

std::string MidiApi::getUniqueIdentifier(unsigned portNumber) {
  const auto port = ValidPort("getUniqueIdentifier", portNumber);
  return port ? port->identifier : std::string();
}

bool MidiApi::getUsbIds(unsigned portNumber, int& vendorId, int& productId) {
  const auto port = DescribeSystemPort(portNumber);
  if (!port || !port->usbIds) {
    return false;
  }
  vendorId = port->usbIds->first;
  productId = port->usbIds->second;
  return true;
}

void MidiApi::OnClosedBySystem() {
  const bool in = direction_ == MidiDirection::In;
  PrintPortReport(className_ + (in ? ":: Unexpected input connection closed" : ":: Unexpected output connection closed"));
  closedBySystem_ = true;
}

void MidiApi::Warn(const std::string& text) {
  lastErrorText_ = text;
  PrintPortReport(text);
}

void MidiApi::Raise(const std::string& text, int type) {
  Warn(text);
  throw RtError(text, type);
}

std::string MidiApi::InvalidPortText(const char* operation, unsigned portNumber) const {
  return className_ + "::" + operation + ": the 'portNumber' argument (" + std::to_string(portNumber) +
         ") is invalid.";
}

std::optional<SystemPort> MidiApi::ValidPort(const char* operation, unsigned portNumber) {
  std::optional<SystemPort> port;
  if (portNumber < CountSystemPorts()) {
    port = DescribeSystemPort(portNumber);
  }
  if (!port) {
    Warn(InvalidPortText(operation, portNumber));
  }
  return port;
}

std::string MidiApi::ReopenKey(unsigned portNumber) {
  int vendorId = 0;
  int productId = 0;
  getUsbIds(portNumber, vendorId, productId);
  return (direction_ == MidiDirection::In ? "in" : "out") + getPortName(portNumber) +
         getUniqueIdentifier(portNumber) + getUniqueGroup(portNumber) + std::to_string(vendorId) +
         std::to_string(productId);
}

void MidiApi::ReopenClosedObjects(unsigned count) {
  std::lock_guard lock(registry_.mutex);
  std::vector<MidiApi*> closed;
  for (MidiApi* object : registry_.objects) {
    if (object->closedBySystem_) {
      closed.push_back(object);
    }
  }
  if (closed.empty()) {
    return;
  }
  std::vector<std::string> keys;
  for (unsigned n = 0; n < count; ++n) {
    keys.push_back(ReopenKey(n));
  }
  const bool in = direction_ == MidiDirection::In;
  for (MidiApi* object : closed) {
    const auto match = std::find(keys.begin(), keys.end(), object->reopenKey_);
    if (match == keys.end()) {
      continue;
    }
    Warn(className_ + (in ? ":: Reopening closed input connection" : ":: Reopening closed output connection"));
    object->closePort();
    try {
      object->openPort(static_cast<unsigned>(match - keys.begin()), std::string());
    } catch (const RtError& error) {
      // A count must not fail for another object's port: this one stays closed, and is
      // forgotten like a port that did not come back.
      Warn(className_ + (in ? ":: Could not reopen closed input connection: "
                            : ":: Could not reopen closed output connection: ") +
           error.getMessage());
    }
  }
  for (MidiApi* object : closed) {
    object->closedBySystem_ = false;
  }
}

MidiInApi::MidiInApi(std::string className, std::string apiText, MidiPortRegistry& registry, unsigned queueSizeLimit)
    : MidiApi(MidiDirection::In, std::move(className), std::move(apiText), registry), queue_(queueSizeLimit) {}

void MidiInApi::setCallback(Callback callback, void* userData) {
  std::lock_guard lock(callbackMutex_);
  if (callback_ != nullptr) {
    Warn("MidiInApi::setCallback: a callback function is already set!");
  } else if (callback == nullptr) {
    Warn("RtMidiIn::setCallback: callback function value is invalid!");
  } else {
    callback_ = callback;
    userData_ = userData;
  }
}

void MidiInApi::cancelCallback() {
  std::lock_guard lock(callbackMutex_);
  if (callback_ == nullptr) {
    Warn("RtMidiIn::cancelCallback: no callback function was set!");
    return;
  }
  callback_ = nullptr;
  userData_ = nullptr;
}

void MidiInApi::ignoreTypes(bool systemExclusive, bool timing, bool activeSensing) {
  ignoreFlags_ = static_cast<std::uint8_t>((systemExclusive ? 1 : 0) | (timing ? 2 : 0) | (activeSensing ? 4 : 0));
}

bool MidiInApi::Ignored(std::uint8_t status) const {
  const std::uint8_t flags = ignoreFlags_;
  if (status == 0xF1 || status == 0xF8) {
    return (flags & 2) != 0;
  }
  return status == 0xFE && (flags & 4) != 0;
}

void MidiInApi::Receive(double eventTime, std::span<const std::uint8_t> bytes) {
  double timeStamp = 0.0;
  if (firstMessage_) {
    firstMessage_ = false;
  } else {
    timeStamp = eventTime - lastEventTime_;
  }
  lastEventTime_ = eventTime;
  if (bytes.empty()) {
    return;
  }
  // A status byte other than the end mark or a real-time byte ends a system-exclusive message
  // that lost its 0xF7 (a cable pulled mid-transfer): its piece is dropped, so later messages
  // are not taken for its tail.
  if (inSysex_ && bytes[0] >= 0x80 && bytes[0] < 0xF7) {
    inSysex_ = false;
    message_.bytes.clear();
  }
  if (bytes[0] == 0xF0 || inSysex_) {
    ReceiveSysex(timeStamp, bytes);
    return;
  }
  if (bytes[0] < 0x80 || Ignored(bytes[0])) {
    return;
  }
  message_.bytes.assign(bytes.begin(), bytes.end());
  Deliver(timeStamp);
}

void MidiInApi::ReceiveSysex(double timeStamp, std::span<const std::uint8_t> bytes) {
  // A system-exclusive message may come in several events; it ends at 0xF7. Ignored pieces are
  // still followed so that their tail is not taken for a message of its own.
  const bool ignored = (ignoreFlags_ & 1) != 0;
  inSysex_ = true;
  for (const std::uint8_t byte : bytes) {
    if (!ignored) {
      message_.bytes.push_back(byte);
    }
    if (byte == 0xF7) {
      inSysex_ = false;
    }
    if (!ignored && (byte == 0xF7 || message_.bytes.size() == kSysexPiece)) {
      Deliver(timeStamp);
      timeStamp = 0.0;
    }
  }
}

void MidiInApi::Deliver(double timeStamp) {
  std::lock_guard lock(callbackMutex_);
  if (callback_ != nullptr) {
    callback_(timeStamp, message_.bytes, userData_);
  } else if (queueSize_ == queue_.size()) {
    // Nothing empties the queue, so this is said once rather than for every later message.
    if (!queueFullReported_) PrintPortReport("RtMidiIn: message queue limit reached!!");
    queueFullReported_ = true;
  } else {
    Message& slot = queue_[queueSize_];
    slot.bytes = message_.bytes;
    slot.timeStamp = timeStamp;
    ++queueSize_;
  }
  message_.bytes.clear();
}

void MidiOutApi::sendMessage(const std::vector<std::uint8_t>& message) {
  if (message.empty()) {
    Warn(ClassName() + "::sendMessage: message argument is empty!");
    return;
  }
  const bool asLong = message[0] == 0xF0 || message.size() > 3;
  if (!SendSystemMessage(message, asLong)) {
    Raise(ClassName() + (asLong ? "::sendMessage: error sending sysex message." : "::sendMessage: error sending MIDI message."),
          RtError::DriverError);
  }
}

}  // namespace velmor::device::midi
