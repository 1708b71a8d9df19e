#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmor::midi {

// `value` as a variable-length quantity of one to four bytes: seven bits a byte, most
// significant group first, the high bit set on every byte but the last. Empty for 2^28 or more,
// which four bytes cannot hold.
std::optional<std::vector<std::uint8_t>> EncodeVariableLength(std::uint64_t value);

// One event of a Standard MIDI File: its time in ticks and its raw bytes.
struct MidiEvent {
  std::int64_t tick = 0;
  std::vector<std::uint8_t> bytes;
};

class SmfEvent : public MidiEvent {
 public:
  SmfEvent() = default;
  // A sequencer-specific meta-event: FF 7F, the combined length of both runs as a variable-length
  // quantity, then `first` and `second`. A combined length of 2^28 bytes or more cannot be
  // written and gives an event without bytes. The time is left at 0 for the caller to set.
  SmfEvent(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);
};

}  // namespace velmor::midi
