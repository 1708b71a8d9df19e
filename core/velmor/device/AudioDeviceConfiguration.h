#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmor::device {

// A device as requested or as opened: identifiers ("<name> [<type>]", empty for none), the
// sample rate and buffer size, and the channels to open (one bit per channel; none = all).
struct AudioDeviceConfiguration {
  std::string inputId;
  std::string outputId;
  double sampleRate = 0.0;
  std::int32_t bufferSize = 0;
  std::optional<std::uint32_t> inputMask;
  std::optional<std::uint32_t> outputMask;

  // Every field, the presence of each mask included.
  bool operator==(const AudioDeviceConfiguration&) const = default;
};

// The mask of stereo pair `pair`, counted from 1: bits 2(pair−1) and 2(pair−1)+1, shifts
// taken modulo 32. Pair 0 (or less) means no mask.
std::optional<std::uint32_t> ChannelPairMask(int pair);

}  // namespace velmor::device
