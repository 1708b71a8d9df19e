#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmor::device::midi {

// The MIDI connection model: every port direction is an endpoint connection with an address; an
// input and an output of one device are paired into one Connection, whose identifier is the key
// under which the device manager, the device model and the settings know the device.

// Receives the messages of an open input, on the port layer's input thread.
class MidiInReader {
 public:
  // `timeStamp`: seconds since the previous input event of the port, as the port layer gives it.
  virtual void OnMessage(double timeStamp, const std::vector<std::uint8_t>& message) = 0;
  virtual ~MidiInReader() = default;
};

// One direction of one port; created closed. Thread of its caller unless the subclass says more.
class EndpointConnection {
 public:
  // Copies name and address; the vendor and product ids are the address's "vid" and "pid" read
  // as hexadecimal, 0 when absent or not a number.
  EndpointConnection(const std::string& portName, const std::string& address);
  virtual ~EndpointConnection() = default;
  EndpointConnection(const EndpointConnection&) = delete;
  EndpointConnection& operator=(const EndpointConnection&) = delete;

  // Raises MidiError when the port cannot be opened.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  std::int32_t GetVendorId() const { return vendorId_; }
  std::int32_t GetProductId() const { return productId_; }
  const std::string& GetPortName() const { return portName_; }
  const std::string& GetAddress() const { return address_; }

 private:
  std::int32_t vendorId_;
  std::int32_t productId_;
  std::string portName_;
  std::string address_;
};

class InConnection : public EndpointConnection {
 public:
  using EndpointConnection::EndpointConnection;

  // Replaces the reader (empty detaches). Any thread: input may already arrive while a reader
  // is attached after Open, so the reader is exchanged under a lock of its own.
  void SetReader(std::shared_ptr<MidiInReader> reader);

 protected:
  // The reader now, or empty; the input thread calls it outside the lock.
  std::shared_ptr<MidiInReader> GetReader() const;

 private:
  mutable std::mutex readerMutex_;
  std::shared_ptr<MidiInReader> reader_;
};

class OutConnection : public EndpointConnection {
 public:
  using EndpointConnection::EndpointConnection;

  // Sends one message; raises MidiError. `flag` is part of the senders' contract and is false
  // from every caller of this system; the port connections do not read it.
  virtual void Send(const std::vector<std::uint8_t>& message, bool flag) = 0;
};

// One device: an input, an output or both. Immutable; held through shared pointers.
class Connection {
 public:
  // Raises MidiError InvalidParameter "Both in and out cannot be NULL" when both are empty.
  Connection(std::shared_ptr<InConnection> in, std::shared_ptr<OutConnection> out);

  const std::shared_ptr<InConnection>& GetIn() const { return in_; }
  const std::shared_ptr<OutConnection>& GetOut() const { return out_; }

  // The input's address with "&direction=duplex" or "&direction=in", else the output's with
  // "&direction=out". Stored in settings: fixed byte for byte.
  std::string GetIdentifier() const;

 private:
  std::shared_ptr<InConnection> in_;
  std::shared_ptr<OutConnection> out_;
};

// Told of devices that come and go.
class ConnectionChanged {
 public:
  virtual ~ConnectionChanged() = default;
  virtual void OnConnectionAdded(std::shared_ptr<Connection> connection) = 0;
  virtual void OnConnectionRemoved(std::shared_ptr<Connection> connection) = 0;
};

struct ConnectionEvent {
  std::shared_ptr<Connection> connection;
  bool added = false;
};

}  // namespace velmor::device::midi
