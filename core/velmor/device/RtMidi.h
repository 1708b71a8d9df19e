#pragma once

#include <memory>
#include <string>

#include "velmor/device/MidiApi.h"

namespace velmor::device::midi {

// The fronts of the port layer: each owns one implementation of its direction, chosen by API
// id, and forwards to it. Thread of the owner.
class RtMidi {
 public:
  virtual ~RtMidi() = default;
  RtMidi(const RtMidi&) = delete;
  RtMidi& operator=(const RtMidi&) = delete;

  void openPort(unsigned portNumber, const std::string& portName) { Api().openPort(portNumber, portName); }
  void openVirtualPort(const std::string& portName) { Api().openVirtualPort(portName); }
  unsigned getPortCount() { return Api().getPortCount(); }
  std::string getPortName(unsigned portNumber) { return Api().getPortName(portNumber); }
  std::string getUniqueGroup(unsigned portNumber) { return Api().getUniqueGroup(portNumber); }
  std::string getUniqueIdentifier(unsigned portNumber) { return Api().getUniqueIdentifier(portNumber); }
  bool getUsbIds(unsigned portNumber, int& vendorId, int& productId) {
    return Api().getUsbIds(portNumber, vendorId, productId);
  }
  void closePort() { Api().closePort(); }

 protected:
  RtMidi() = default;
  virtual MidiApi& Api() = 0;
};

// `api` Any tries the compiled APIs in order (the ALSA sequencer) and keeps the first with a
// port, else the last; a port count is taken once. An id without an implementation writes
// "RtMidiIn: no compiled support for specified API argument!" and goes on as Any. Raises
// RtError when the implementation cannot be created. The client name is not used: the process
// has one sequencer client.
class RtMidiIn : public RtMidi {
 public:
  RtMidiIn(MidiApiId api, const std::string& clientName, unsigned queueSizeLimit);

  MidiInApi& GetApi() { return *api_; }

 private:
  MidiApi& Api() override { return *api_; }

  std::unique_ptr<MidiInApi> api_;
};

class RtMidiOut : public RtMidi {
 public:
  // As RtMidiIn, with "RtMidiOut: ..." texts.
  RtMidiOut(MidiApiId api, const std::string& clientName);

  MidiOutApi& GetApi() { return *api_; }

 private:
  MidiApi& Api() override { return *api_; }

  std::unique_ptr<MidiOutApi> api_;
};

}  // namespace velmor::device::midi
