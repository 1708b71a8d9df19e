#pragma once

#include <cstdint>

#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::audio::model {
class Sample;
}

namespace velmor::tidewheel::model {

// A clip of a track: a scene clip names a scene ("SceneId"), an audio clip the audio deck it
// came from ("AudioDeckId") and its own sample in the track channel's sampler ("SampleId").
// Positions and lengths are ticks of the arrangement; the audio window is seconds of the
// sample's file. An audio clip gets its "audioClipPlaybackParameters" child from whoever
// creates it. Main thread only.
class Clip : public data::DataGroup {
 public:
  Clip();
  ~Clip() override;

  data::DataValue<std::int32_t>& Start() const { return *start_; }
  data::DataValue<std::int32_t>& Length() const { return *length_; }
  data::DataValue<std::int32_t>& MaximumLength() const { return *maximumLength_; }
  data::DataValue<bool>& Hidden() const { return *hidden_; }
  data::DataValue<std::int32_t>& PendingLength() const { return *pendingLength_; }
  data::DataValue<std::int32_t>& PendingStart() const { return *pendingStart_; }
  data::DataValue<data::Id>& SceneId() const { return *sceneId_; }
  data::DataValue<data::Id>& SampleId() const { return *sampleId_; }
  data::DataValue<data::Id>& AudioDeckId() const { return *audioDeckId_; }
  data::DataValue<double>& SourceAudioStart() const { return *sourceAudioStart_; }
  data::DataValue<double>& SourceAudioEnd() const { return *sourceAudioEnd_; }
  data::DataValue<double>& UnconstrainedSourceAudioEnd() const { return *unconstrainedSourceAudioEnd_; }

  // Start + Length, computed in 64 bits.
  std::int64_t End() const;

  // The clip's sample in the track sampler, or null (logged on "Model"). A clip that is no
  // audio clip logs that too, and is still looked up.
  audio::model::Sample* GetSample() const;
  // The audio deck's playback speed times the clip sample's time stretch; -1 when the deck is
  // not a source deck or the sample has no playback control node.
  double GetPlaybackSpeedFactor() const;
  // Seconds of the sample to ticks at the tempo (through the sample's tempo map when it has one
  // and beat sync is on), divided by the speed factor: the absolute value, truncated.
  std::int32_t SecondsToTicks(double seconds, double bpm) const;
  // Ticks times the speed factor to seconds of the sample, the reverse of SecondsToTicks.
  double TicksToSeconds(double ticks, double bpm) const;
  // Where the sample starts or ends for the pending length, counted back from the audio's end
  // or on from its start (the other way round when the sample is reversed), at the project's
  // tempo.
  double GetAudioStartSeconds() const;
  double GetAudioEndSeconds() const;
  // Moves the start and keeps the end; a length below 1 is logged and becomes 1. Writes the
  // pending values first, then the sample's start, then the clip's values.
  void SetStartKeepingEnd(std::int32_t start);
  // Changes the length, a length below 1 logged and made 1; pending value first, then the
  // sample's end, then the clip's value.
  void SetLength(std::int32_t length);
  // The length of the clip's audio window in ticks, at least 1.
  std::int32_t GetSourceLengthInTicks() const;

 private:
  // Ticks of the audio window's bound minus or plus the pending length, back to seconds.
  double ShiftedAudioSeconds(double boundSeconds, bool towardsStart) const;

  data::DataValue<std::int32_t>* start_;
  data::DataValue<std::int32_t>* length_;
  data::DataValue<std::int32_t>* maximumLength_;
  data::DataValue<bool>* hidden_;
  data::DataValue<std::int32_t>* pendingLength_;
  data::DataValue<std::int32_t>* pendingStart_;
  data::DataValue<data::Id>* sceneId_;
  data::DataValue<data::Id>* sampleId_;
  data::DataValue<data::Id>* audioDeckId_;
  data::DataValue<double>* sourceAudioStart_;
  data::DataValue<double>* sourceAudioEnd_;
  data::DataValue<double>* unconstrainedSourceAudioEnd_;
};

// Audio being recorded into an audio track, shown until the recording becomes a clip.
class RecordingClip : public data::DataGroup {
 public:
  RecordingClip();
  ~RecordingClip() override;
};

}  // namespace velmor::tidewheel::model
