#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/data/Id.h"

namespace velmor::audio::model {
class Sample;
class SamplerNode;
}  // namespace velmor::audio::model

namespace velmor::tidewheel::model {

class SourceDeck;

// The mixer channel of a track, in the project's audio graph: its own children first, then a
// channel strip, an audio-cache node for the waveform of what it plays, and connections.
// Only the subclasses are made.
class TrackChannel : public audio::model::NodeGroup {
 public:
  ~TrackChannel() override;

  // Points "SelectedAutomatableParameterId" at the channel strip's level gain, recorded for
  // undo; at -1, unrecorded, when the channel has no such value.
  void SelectLevelGainAutomation();

 protected:
  TrackChannel(std::string typeKey, std::vector<ChildType> ownChildTypes);

 private:
  data::DataValue<data::Id>* selectedAutomatableParameterId_;
};

// The channel of an audio track: the track's sampler with one slot and one playback control
// per clip sample.
class AudioTrackChannel : public TrackChannel {
 public:
  AudioTrackChannel();
  ~AudioTrackChannel() override;

  // How many clip samples were added since the channel was made; not saved.
  std::uint16_t ClipNoteCounter() const { return clipNoteCounter_; }

  // Puts a copy of the deck's sample into the sampler as a new clip's sample, following the
  // deck's tempo map and sync, with its own playback control bound to the deck's and connected
  // to the sampler. The copy, or null (logged, error hook) when the channel, deck or graph lacks
  // a part or no more clip samples fit.
  audio::model::Sample* AddClipSample(const audio::model::Sample& sourceSample, SourceDeck& deck);
  // Gives the sample the next clip note (its nominal note and trigger range) and appends it in
  // a new slot of the sampler. Null, the sample destroyed, once 65535 notes have been given.
  audio::model::Sample* AddSampleSlot(audio::model::SamplerNode& sampler, std::unique_ptr<audio::model::Sample> sample);

 private:
  std::uint16_t clipNoteCounter_ = 0;
};

// The one channel every other channel ends in, with the limiter, the recorder of the mix, the
// metronome and the library preview.
class MasterChannel : public TrackChannel {
 public:
  MasterChannel();
  ~MasterChannel() override;
};

// The channel of the scene track, one per audio graph.
class SceneTrackChannel : public TrackChannel {
 public:
  SceneTrackChannel();
  ~SceneTrackChannel() override;
};

}  // namespace velmor::tidewheel::model
