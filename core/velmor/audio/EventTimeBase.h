#pragma once

#include <cstdint>

namespace velmor::audio {

// The unit in which the time of an event, or of the events of a sequence, is counted.
enum class EventTimeBase : std::int32_t {
  // No time of its own: only the frame offset within the block counts.
  None = 0,
  // Ticks of a sequence, 960 per beat.
  Ticks = 1,
  // Seconds of a sequence defined in seconds.
  Seconds = 2,
  // Seconds of the process's steady clock.
  HostClock = 3,
};

}  // namespace velmor::audio
