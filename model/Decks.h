#pragma once

#include <cstdint>
#include <vector>

#include "model/AudioNode.h"
#include "model/DeckChannel.h"
#include "model/DrumsDeck.h"
#include "model/InstrumentDeck.h"
#include "model/PluginDeck.h"
#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

class ChannelStrip;

// The sample deck: a source song cut onto pads. Its sampler's slots are the pads followed by
// the source slot; channel strips and sample playback controls sit at the pads' indexes.
class SourceDeck : public audio::model::NodeGroup {
 public:
  SourceDeck();
  ~SourceDeck() override;

  // The factor at which the deck plays: with the sampler's "Sync" on, the source control's
  // "PlaybackSpeed"; else its "CurrentBPM" / "OriginalBPM" / "OutputBPMFactor" (1.0 with a
  // warning when a divisor is not above 0). 1.0 without a sampler or a source control.
  double GetPlaybackSpeed() const;
  // The length in whole ticks of the sample in the slot: its play range through the deck's
  // tempo map when it has one, else at the BPM, divided by the playback speed. 0 when the
  // sampler, the slot or the sample is missing.
  std::int32_t GetSampleLengthTicks(int slotIndex, double bpm) const;
  // The "channelStrip" children, in order.
  std::vector<ChannelStrip*> GetChannelStrips() const;

  data::DataValue<std::string>& TempoMap() const { return *tempoMap_; }

 private:
  data::DataValue<std::string>* tempoMap_;
};

// The deck of the channel: its first child of "drumsDeck", "instrumentDeck", "pluginDeck" and
// "sourceDeck"; null when it has none.
data::DataGroup* GetDeck(const DeckChannel& channel);
// The node that makes the channel's sound: its deck's sampler, else the deck's plug-in node;
// null when there is none.
audio::model::Node* GetDeckSoundSource(const DeckChannel& channel);

}  // namespace velmor::tidewheel::model
