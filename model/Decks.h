#pragma once

#include <cstdint>
#include <vector>

#include "model/AudioNode.h"
#include "model/DeckChannel.h"
#include "model/InstrumentDeck.h"
#include "model/PluginDeck.h"
#include "model/SourceDeck.h"
#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

class ChannelStrip;

// A kit of pads: one sampler slot, channel strip and playback control cue per pad.
class DrumsDeck : public audio::model::NodeGroup {
 public:
  DrumsDeck();
  ~DrumsDeck() override;

  // Whether the value with that identifier lies under this deck and belongs to the pad: its
  // nearest enclosing channel strip, or else its nearest enclosing playback control cue, is
  // the pad-index-th of its key among its siblings.
  bool IsPadParameter(data::Id valueId, int padIndex) const;
};

// The deck of the channel: its first child of "drumsDeck", "instrumentDeck", "pluginDeck" and
// "sourceDeck"; null when it has none.
data::DataGroup* GetDeck(const DeckChannel& channel);
// The node that makes the channel's sound: its deck's sampler, else the deck's plug-in node;
// null when there is none.
audio::model::Node* GetDeckSoundSource(const DeckChannel& channel);

}  // namespace velmor::tidewheel::model
