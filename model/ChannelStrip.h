#pragma once

#include <vector>

#include "model/AudioNode.h"

namespace velmor::tidewheel::model {

// The mixer path of a deck, track or pad: trim, equaliser, filter, pan and level with a meter,
// mute and solo, effects units and a recorder, wired by connections. The constructor adds no
// children: whoever builds the channel adds the nodes and their connections.
class ChannelStrip : public audio::model::NodeGroup {
 public:
  ChannelStrip();
  ~ChannelStrip() override;
};

// The declaration with the children every channel that carries a strip adds after its own:
// one "channelStrip", one "cacheNode" and many "connection".
std::vector<data::DataGroup::ChildType> AppendChannelStripChildTypes(std::vector<data::DataGroup::ChildType> types);

}  // namespace velmor::tidewheel::model
