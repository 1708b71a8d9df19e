#pragma once

#include <cstdint>

namespace velmor::audio {

// The unit in which an event or a sequence counts time; stored by number.
enum class EventTimeBase : std::int32_t {
  NONE = 0,     // no time of its own: only the position within the block counts
  TICKS = 1,    // ticks of a sequence, 960 to a beat
  SECONDS = 2,  // seconds of a sequence
  HOST_CLOCK = 3,
};

}  // namespace velmor::audio
