#pragma once

#include <cstdint>
#include <vector>

#include "model/AudioNode.h"
#include "model/SourceDeck.h"
#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

class ChannelStrip;

// One deck slot of the audio graph: exactly one deck (its "Type" tells which), the channel
// strip the deck plays into, and the channel's connections.
class DeckChannel : public audio::model::NodeGroup {
 public:
  DeckChannel();
  ~DeckChannel() override;
};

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

// Plays an instrument file through its sampler.
class InstrumentDeck : public audio::model::NodeGroup {
 public:
  InstrumentDeck();
  ~InstrumentDeck() override;
};

// Plays a hosted plug-in through its plug-in node.
class PluginDeck : public audio::model::NodeGroup {
 public:
  PluginDeck();
  ~PluginDeck() override;
};

// The deck of the channel: its first child of "drumsDeck", "instrumentDeck", "pluginDeck" and
// "sourceDeck"; null when it has none.
data::DataGroup* GetDeck(const DeckChannel& channel);
// The node that makes the channel's sound: its deck's sampler, else the deck's plug-in node;
// null when there is none.
audio::model::Node* GetDeckSoundSource(const DeckChannel& channel);

}  // namespace velmor::tidewheel::model
