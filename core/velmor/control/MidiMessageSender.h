#pragma once

#include <cstdint>
#include <vector>

namespace velmor::control {

// Sends MIDI messages to one device for the controller output code, from any of its threads.
class MidiMessageSender {
 public:
  virtual ~MidiMessageSender() = default;
  // One whole message; failures are the sender's to report, never the caller's.
  virtual void Send(const std::vector<std::uint8_t>& message) = 0;
};

}  // namespace velmor::control
