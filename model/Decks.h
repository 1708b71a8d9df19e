#pragma once

#include <cstdint>
#include <vector>

#include "model/AudioNode.h"
#include "model/DeckChannel.h"
#include "model/DrumsDeck.h"
#include "model/InstrumentDeck.h"
#include "model/PluginDeck.h"
#include "model/SourceDeck.h"
#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

// The deck of the channel: its first child of "drumsDeck", "instrumentDeck", "pluginDeck" and
// "sourceDeck"; null when it has none.
data::DataGroup* GetDeck(const DeckChannel& channel);
// The node that makes the channel's sound: its deck's sampler, else the deck's plug-in node;
// null when there is none.
audio::model::Node* GetDeckSoundSource(const DeckChannel& channel);

}  // namespace velmor::tidewheel::model
