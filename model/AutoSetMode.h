#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// How a source deck sets its cue points when a sample is loaded.
enum class AutoSetMode : std::int32_t {
  FIND_SAMPLES = 0,
  RANDOM = 1,
  VELMOR_DJ = 2,
  SLICER = 3,
  ENDLESS_SLICER = 4,
};

}  // namespace velmor::tidewheel::model
