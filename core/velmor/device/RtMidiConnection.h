#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "velmor/device/MidiApi.h"
#include "velmor/device/MidiConnection.h"
#include "velmor/device/MidiError.h"

namespace velmor::device::midi {

class RtError;
class RtMidiIn;
class RtMidiOut;

// The port connections over the port layer: a connection knows its port only by its address and
// looks the port number up on every opening, because the system renumbers ports as devices come
// and go. Open, Close and IsOpen run on the owner's thread (the main thread); every line is
// logged on "Device".

// An input: messages go from the port layer's input thread straight to the reader.
class RtMidiInConnection : public InConnection {
 public:
  // `api`: the port API of the fronts this connection makes.
  RtMidiInConnection(MidiApiId api, const std::string& portName, const std::string& address);
  // Closes an open connection, with its log lines.
  ~RtMidiInConnection() override;

  // Raises MidiError InvalidDevice when the address is no longer listed, SystemError when the
  // port number did not hold still over ten attempts, or the converted port-layer error; the
  // connection stays as it was.
  void Open() override;
  // Never raises.
  void Close() override;
  bool IsOpen() const override;

 private:
  static void OnInput(double timeStamp, const std::vector<std::uint8_t>& message, void* userData);

  const MidiApiId api_;
  std::unique_ptr<RtMidiIn> front_;
};

// An output: each send holds the process-wide device lock shared; Close takes the port out under
// it held exclusively, so a send racing a close sends or raises InvalidUse.
class RtMidiOutConnection : public OutConnection {
 public:
  RtMidiOutConnection(MidiApiId api, const std::string& portName, const std::string& address);
  // Closes the port without a log line.
  ~RtMidiOutConnection() override;

  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  // Any thread. Raises MidiError InvalidUse on a closed connection, or the converted port-layer
  // error. `flag` has no effect here.
  void Send(const std::vector<std::uint8_t>& message, bool flag) override;

 private:
  const MidiApiId api_;
  std::unique_ptr<RtMidiOut> front_;  // written under the device lock held exclusively
};

// The MidiError of a port-layer error: the same text, the kind by the fixed table.
MidiError ConvertRtError(const RtError& error);

}  // namespace velmor::device::midi
