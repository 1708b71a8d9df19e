#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// A slice length of the slicer, from a sixteenth of a beat to 64 beats.
enum class BeatFraction : std::int32_t {
  SIXTEENTH = 0,
  EIGHTH = 1,
  QUARTER = 2,
  HALF = 3,
  ONE = 4,
  TWO = 5,
  FOUR = 6,
  EIGHT = 7,
  SIXTEEN = 8,
  THIRTY_TWO = 9,
  SIXTY_FOUR = 10,
};

}  // namespace velmor::tidewheel::model
