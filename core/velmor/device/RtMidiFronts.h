#pragma once

#include <memory>

#include "velmor/device/MidiApi.h"
#include "velmor/device/RtMidi.h"

namespace velmor::device::midi {

// The fronts that the port connections open and the listing counts with: one client name per
// direction and an input queue of 100 messages. Raise RtError as the fronts do.
inline std::unique_ptr<RtMidiIn> MakeInputFront(MidiApiId api) {
  return std::make_unique<RtMidiIn>(api, "RtMidi Input Client", 100);
}

inline std::unique_ptr<RtMidiOut> MakeOutputFront(MidiApiId api) {
  return std::make_unique<RtMidiOut>(api, "RtMidi Output Client");
}

}  // namespace velmor::device::midi
