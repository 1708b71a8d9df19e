#include "velmor/audio/Event.h"

#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {

void Event::SetTimeInTicks(double ticks) {
  if (timeBase != EventTimeBase::TICKS) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "The event must be created in ticks to be able to set it's time in ticks.";
    return;
  }
  time = ticks;
}

}  // namespace velmor::audio
