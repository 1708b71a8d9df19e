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

  // Takes the source strip's trim, equaliser, filter and level settings and its post-fader
  // effects unit (index 1): the beats multiplier and, when both units hold as many slots, each
  // slot's settings with a deep copy of its loaded effect, rewired. Slot counts are left
  // alone. Every value is set with the caller; nodes either strip lacks are skipped.
  void CopySettingsFrom(const ChannelStrip& source, const data::CallerID* caller);
};

// Sets the number of effect slots of each effects unit of the channel's first channel strip,
// in order: counts[i] for unit i (within 0 to EffectsUnit::kMaxEffectSlots). Units beyond the
// counts, and counts beyond the units, are left alone; nothing without a strip.
void SetEffectSlotCounts(const data::DataGroup& channel, const std::vector<int>& counts);
// Gives the strip's effects units the counts in order, each kept within 0 to 16; units beyond
// the counts keep theirs.
void SetStripEffectSlotCounts(const ChannelStrip& strip, const std::vector<int>& counts);

// The declaration with the children every channel that carries a strip adds after its own:
// one "channelStrip", one "cacheNode" and many "connection".
std::vector<data::DataGroup::ChildType> AppendChannelStripChildTypes(std::vector<data::DataGroup::ChildType> types);

}  // namespace velmor::tidewheel::model
