#include "velmor/device/MidiConnection.h"

#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiError.h"

namespace velmor::device::midi {

EndpointConnection::EndpointConnection(const std::string& portName, const std::string& address)
    : vendorId_(GetAddressHexValue(address, "vid")),
      productId_(GetAddressHexValue(address, "pid")),
      portName_(portName),
      address_(address) {}

void InConnection::SetReader(std::shared_ptr<MidiInReader> reader) {
  std::lock_guard lock(readerMutex_);
  reader_.swap(reader);
}

std::shared_ptr<MidiInReader> InConnection::GetReader() const {
  std::lock_guard lock(readerMutex_);
  return reader_;
}

Connection::Connection(std::shared_ptr<InConnection> in, std::shared_ptr<OutConnection> out)
    : in_(std::move(in)), out_(std::move(out)) {
  if (!in_ && !out_) {
    throw MidiError("Both in and out cannot be NULL", MidiError::Type::InvalidParameter);
  }
}

std::string Connection::GetIdentifier() const {
  if (in_) {
    return in_->GetAddress() + (out_ ? "&direction=duplex" : "&direction=in");
  }
  return out_->GetAddress() + "&direction=out";
}

}  // namespace velmor::device::midi
