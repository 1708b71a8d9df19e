#include "velmor/device/SequencerSpecificEvent.h"

#include <array>
#include <vector>

namespace velmor::device::midi {

velmor::midi::SmfEvent MakeSequencerSpecificEvent(std::uint8_t kind, std::span<const std::uint8_t> payload) {
  static constexpr std::array<std::uint8_t, 3> kManufacturer = {0x00, 0x20, 0x7F};
  std::vector<std::uint8_t> data;
  data.reserve(payload.size() + 1);
  data.push_back(kind);
  data.insert(data.end(), payload.begin(), payload.end());
  return velmor::midi::SmfEvent(kManufacturer, data);
}

}  // namespace velmor::device::midi
