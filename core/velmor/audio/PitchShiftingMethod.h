#pragma once

#include <cstdint>

namespace velmor::audio {

// How a sampler changes pitch; 0 keeps pitch independent of speed, the others resample.
enum class PitchShiftingMethod : std::int32_t {
  SIS = 0,
  RESAMPLER = 1,
  RESAMPLER_WITH_KEY_PRECEDENCE = 2,
  KEYLOCK = 3,
};

}  // namespace velmor::audio
