#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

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
