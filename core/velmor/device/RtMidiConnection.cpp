#include "velmor/device/RtMidiConnection.h"

#include <mutex>
#include <shared_mutex>

#include "velmor/device/DeviceLock.h"
#include "velmor/device/RtError.h"
#include "velmor/device/RtMidiFactory.h"
#include "velmor/device/RtMidiFronts.h"
#include "velmor/logging/Log.h"

namespace velmor::device::midi {
namespace {

using logging::Severity;

constexpr int kOpenAttempts = 10;

// What the two directions' openings do differently.
template <class Front>
struct Opening;

template <>
struct Opening<RtMidiIn> {
  static constexpr const char* kClass = "RtMidiInConnection";
  static constexpr const char* kPortName = "RtMidi Input";
  static constexpr Severity kNotListedSeverity = Severity::Warning;
  static std::int64_t Find(MidiApiId api, const std::string& address) {
    return RtMidiFactory::FindInputPortNumber(api, address);
  }
  static std::unique_ptr<RtMidiIn> Make(MidiApiId api) { return MakeInputFront(api); }
};

template <>
struct Opening<RtMidiOut> {
  static constexpr const char* kClass = "RtMidiOutConnection";
  static constexpr const char* kPortName = "RtMidi Output";
  static constexpr Severity kNotListedSeverity = Severity::Info;
  static std::int64_t Find(MidiApiId api, const std::string& address) {
    return RtMidiFactory::FindOutputPortNumber(api, address);
  }
  static std::unique_ptr<RtMidiOut> Make(MidiApiId api) { return MakeOutputFront(api); }
};

std::string NameAndAddress(const EndpointConnection& connection) {
  return "name=" + connection.GetPortName() + ", address=" + connection.GetAddress();
}

// Logs the opening; false, with its own line, when the connection is open already.
bool BeginOpen(const char* className, const EndpointConnection& connection) {
  VELMOR_LOG_INFO(Device) << className << " : Open : " << NameAndAddress(connection);
  if (!connection.IsOpen()) {
    return true;
  }
  VELMOR_LOG_INFO(Device) << className << " : Open : already open " << NameAndAddress(connection);
  return false;
}

// A front with the connection's port open. The port is looked up before and after opening, since
// the system renumbers ports as devices come and go: the opening holds only when both agree.
// `prepare` readies the front before that check. Every failure destroys the fronts made here.
template <class Front, class Prepare>
std::unique_ptr<Front> OpenFront(MidiApiId api, const std::string& address, Prepare prepare) {
  using Direction = Opening<Front>;
  std::unique_ptr<Front> front;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const std::int64_t before = Direction::Find(api, address);
    if (before == -1) {
      VELMOR_LOG(Device, Direction::kNotListedSeverity)
          << Direction::kClass << " : Open : The connection you are trying to open does not exist anymore "
          << address;
      throw MidiError("The connection you are trying to open does not exist anymore: " + address,
                      MidiError::Type::InvalidDevice);
    }
    std::int64_t after = -1;
    try {
      // The previous attempt's front goes only once this one exists.
      front = Direction::Make(api);
      VELMOR_LOG_INFO(Device) << Direction::kClass << " : Open : opening port";
      front->openPort(static_cast<unsigned>(before), Direction::kPortName);
      after = Direction::Find(api, address);
      prepare(*front);
    } catch (const RtError& error) {
      VELMOR_LOG_WARNING(Device) << Direction::kClass << " : Open : problem while opening port " << error.getMessage();
      throw ConvertRtError(error);
    }
    if (after == before) {
      return front;
    }
  }
  VELMOR_LOG_WARNING(Device) << Direction::kClass
                             << " : Open : The connection could not be open safely after several attempts " << address;
  throw MidiError("The connection could not be open safely after several attempts", MidiError::Type::SystemError);
}

MidiError::Type ConvertedType(int rtType) {
  switch (rtType) {
    case 4:
      return MidiError::Type::InvalidDevice;
    case RtError::MemoryError:
      return MidiError::Type::MemoryError;
    case RtError::InvalidParameter:
      return MidiError::Type::InvalidParameter;
    case RtError::DriverError:
      return MidiError::Type::DriverError;
    case RtError::SystemError:
      return MidiError::Type::SystemError;
    case 10:
      return MidiError::Type::ThreadError;
    default:
      return MidiError::Type::Unspecified;
  }
}

}  // namespace

MidiError ConvertRtError(const RtError& error) { return MidiError(error.getMessage(), ConvertedType(error.getType())); }

RtMidiInConnection::RtMidiInConnection(MidiApiId api, const std::string& portName, const std::string& address)
    : InConnection(portName, address), api_(api) {}

RtMidiInConnection::~RtMidiInConnection() {
  if (IsOpen()) {
    Close();
  }
}

void RtMidiInConnection::Open() {
  if (!BeginOpen("RtMidiInConnection", *this)) {
    return;
  }
  // Nothing is ignored: system exclusive, timing and active sensing reach the reader too.
  front_ = OpenFront<RtMidiIn>(api_, GetAddress(), [this](RtMidiIn& front) {
    front.GetApi().setCallback(&RtMidiInConnection::OnInput, this);
    front.GetApi().ignoreTypes(false, false, false);
  });
}

void RtMidiInConnection::Close() {
  VELMOR_LOG_INFO(Device) << "RtMidiInConnection : Close : " << NameAndAddress(*this);
  if (!front_) {
    return;
  }
  VELMOR_LOG_INFO(Device) << "RtMidiInConnection : Close : closing port " << NameAndAddress(*this);
  try {
    // The callback goes first, so no message reaches the reader once the port closes.
    front_->GetApi().cancelCallback();
    front_->closePort();
  } catch (const std::exception&) {
    VELMOR_LOG_ERROR(Device) << "RtMidiInConnection : Close : Something went wrong " << NameAndAddress(*this);
  }
  front_.reset();
}

bool RtMidiInConnection::IsOpen() const { return front_ != nullptr; }

void RtMidiInConnection::OnInput(double timeStamp, const std::vector<std::uint8_t>& message, void* userData) {
  if (const auto reader = static_cast<RtMidiInConnection*>(userData)->GetReader()) {
    reader->OnMessage(timeStamp, message);
  }
}

RtMidiOutConnection::RtMidiOutConnection(MidiApiId api, const std::string& portName, const std::string& address)
    : OutConnection(portName, address), api_(api) {}

// No sender can hold the connection any more, so the front goes without the lock.
RtMidiOutConnection::~RtMidiOutConnection() = default;

void RtMidiOutConnection::Open() {
  if (!BeginOpen("RtMidiOutConnection", *this)) {
    return;
  }
  auto front = OpenFront<RtMidiOut>(api_, GetAddress(), [](RtMidiOut&) {});
  const std::unique_lock lock(DeviceLock::Get());
  front_ = std::move(front);
}

void RtMidiOutConnection::Close() {
  VELMOR_LOG_INFO(Device) << "RtMidiOutConnection : Close : " << NameAndAddress(*this);
  VELMOR_LOG_INFO(Device) << "RtMidiOutConnection : Close : reset connection " << NameAndAddress(*this);
  try {
    std::unique_ptr<RtMidiOut> front;
    {
      // A send holds the lock shared while it uses the front, so none is using it once it is out.
      const std::unique_lock lock(DeviceLock::Get());
      front.swap(front_);
    }
    // Closing the port outside the lock keeps listings and other sends from waiting on it.
    front.reset();
  } catch (const std::exception&) {
    VELMOR_LOG_WARNING(Device) << "RtMidiOutConnection : Close : Something went wrong " << NameAndAddress(*this);
  }
}

bool RtMidiOutConnection::IsOpen() const { return front_ != nullptr; }

void RtMidiOutConnection::Send(const std::vector<std::uint8_t>& message, bool) {
  const std::shared_lock lock(DeviceLock::Get());
  if (!front_) {
    throw MidiError("Attempt to send a message to a closed endpoint.", MidiError::Type::InvalidUse);
  }
  try {
    front_->GetApi().sendMessage(message);
  } catch (const RtError& error) {
    throw ConvertRtError(error);
  }
}

}  // namespace velmor::device::midi
