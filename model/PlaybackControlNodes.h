#pragma once

#include "model/AudioNode.h"

namespace velmor::audio::model {

class SourceDeckPlaybackControlNode;

// The key shift and time stretch of one sample slot of a source deck or an audio-track
// channel, at the slot's index, with what it takes over from the source deck's control.
class SamplePlaybackControlNode : public Node {
 public:
  SamplePlaybackControlNode();

  // SamplerPitchOffset becomes the source control's PitchSemitoneOffset plus PitchCentOffset
  // and SamplerPlaybackSpeed its PlaybackSpeed, without undo, with notification.
  void UpdateFromSourceDeck(const SourceDeckPlaybackControlNode& source);

  data::DataValue<double>& SamplerPitchOffset() const { return *samplerPitchOffset_; }
  data::DataValue<double>& SamplerPlaybackSpeed() const { return *samplerPlaybackSpeed_; }

 private:
  data::DataValue<double>* samplerPitchOffset_;
  data::DataValue<double>* samplerPlaybackSpeed_;
};

// The tempo, speed and key of a source deck's whole source song.
class SourceDeckPlaybackControlNode : public Node {
 public:
  SourceDeckPlaybackControlNode();

  data::DataValue<double>& OriginalBPM() const { return *originalBpm_; }
  data::DataValue<double>& CurrentBPM() const { return *currentBpm_; }
  data::DataValue<double>& OutputBPMFactor() const { return *outputBpmFactor_; }
  data::DataValue<double>& PlaybackSpeed() const { return *playbackSpeed_; }
  data::DataValue<double>& PitchSemitoneOffset() const { return *pitchSemitoneOffset_; }
  data::DataValue<double>& PitchCentOffset() const { return *pitchCentOffset_; }

 private:
  data::DataValue<double>* originalBpm_;
  data::DataValue<double>* currentBpm_;
  data::DataValue<double>* outputBpmFactor_;
  data::DataValue<double>* playbackSpeed_;
  data::DataValue<double>* pitchSemitoneOffset_;
  data::DataValue<double>* pitchCentOffset_;
};

}  // namespace velmor::audio::model
