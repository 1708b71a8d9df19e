#pragma once

#include <cstdint>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

class SamplePlaybackControlNode;

// One sample of a sampler, the "sample" child of a sample slot: which file it plays, which
// notes trigger it, its play range, envelope, loop and look. Times are seconds of the file.
class Sample : public data::DataGroup {
 public:
  // When a sample plays (numbers of the stored value).
  enum class SampleType : std::int32_t {
    ALWAYS = 0,      // on every matching note-on
    PEDAL_UP = 1,    // on a matching note-on while the sustain pedal is up
    PEDAL_DOWN = 2,  // on a matching note-on while the sustain pedal is down
    RELEASE = 3,     // only as the release sample of a voice that a note-off stops
  };

  Sample();
  ~Sample() override;

  // The playback control of the slot that holds the sample: the deck's (the sampler's parent)
  // "samplePlaybackControlNode" at the slot's index among the sampler's slots. Null when the
  // sample lies in no slot of a sampler or the deck has no control at that index.
  SamplePlaybackControlNode* GetPlaybackControlNode() const;

  data::DataValue<std::int32_t>& SampleId() const { return *sampleId_; }
  data::DataValue<double>& StartPosition() const { return *startPosition_; }
  data::DataValue<double>& EndPosition() const { return *endPosition_; }
  // Set while the sample's file is being moved. Not one of the group's values: it is neither
  // listed, addressed by name nor serialised.
  data::DataValue<bool>& FileBeingMoved() { return fileBeingMoved_; }

 private:
  void AddSourceValues();
  void AddPlaybackValues();
  void AddTriggerValues();

  data::DataValue<std::int32_t>* sampleId_ = nullptr;
  data::DataValue<double>* startPosition_ = nullptr;
  data::DataValue<double>* endPosition_ = nullptr;
  data::DataValue<bool> fileBeingMoved_;
};

}  // namespace velmor::audio::model
