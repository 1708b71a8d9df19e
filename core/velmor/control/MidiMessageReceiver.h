#pragma once

#include <cstdint>
#include <span>

#include "velmor/control/Deck.h"

namespace velmor::control {

// Turns the messages of one MIDI device into input events. Called on the thread that
// delivers the device's input, one message at a time.
class MidiMessageReceiver {
 public:
  virtual ~MidiMessageReceiver() = default;
  // One whole message as the device sent it, with the time it arrived. Malformed or unknown
  // messages are ignored.
  virtual void Receive(TimeStamp time, std::span<const std::uint8_t> message) = 0;
};

}  // namespace velmor::control
