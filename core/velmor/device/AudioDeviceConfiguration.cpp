#include "velmor/device/AudioDeviceConfiguration.h"

namespace velmor::device {

std::optional<std::uint32_t> ChannelPairMask(int pair) {
  if (pair <= 0) return std::nullopt;
  const unsigned first = (2u * static_cast<unsigned>(pair - 1)) % 32u;
  return (std::uint32_t{1} << first) | (std::uint32_t{1} << ((first + 1u) % 32u));
}

}  // namespace velmor::device
