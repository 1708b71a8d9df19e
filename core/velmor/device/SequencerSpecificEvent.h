#pragma once

#include <cstdint>
#include <span>

#include "velmor/device/SmfEvent.h"

namespace velmor::device::midi {

// The sequencer-specific meta-event carrying one record of a pattern MIDI file: FF 7F, the
// length, the manufacturer bytes 00 20 7F, `kind` (1 the pattern record, 2 its metadata), then
// `payload` unchanged; the time is left at 0. A record of 2^28 bytes or more gives an event
// without bytes. Any thread; raises std::bad_alloc only.
velmor::midi::SmfEvent MakeSequencerSpecificEvent(std::uint8_t kind, std::span<const std::uint8_t> payload);

}  // namespace velmor::device::midi
