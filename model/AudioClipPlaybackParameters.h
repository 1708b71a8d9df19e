#pragma once

#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

class ChannelStrip;

// The mixing of one audio clip's output (trim, equaliser, filter, pan and level), taken from
// the channel strip of the deck pad the clip was cut from. Main thread only.
class AudioClipPlaybackParameters : public data::DataGroup {
 public:
  AudioClipPlaybackParameters();
  ~AudioClipPlaybackParameters() override;

  // Copies the strip's trim, three equaliser gains, filter, pan and level; each node the strip
  // lacks is logged and leaves its values as they are.
  void CopyFromChannelStrip(const ChannelStrip& strip);
};

}  // namespace velmor::tidewheel::model
