#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/data/CommandResponse.h"
#include "velmor/data/Id.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::audio::model {
class Sample;
}

namespace velmor::tidewheel::model {

class ChannelStrip;

// A kit of pads ("cues"): each pad is one slot of the deck's sampler, with the channel strip
// and the playback control cue at the same index. Main thread only.
class DrumsDeck : public audio::model::NodeGroup {
 public:
  // Attached by the engine's drums deck controller.
  class DrumsDeckControllerInterface : public data::DataGroup::ControllerInterface {
   public:
    // Sets every value of the group and its children that the engine knows as a node
    // parameter back to its default.
    virtual void ResetToDefaults(data::DataGroup& group, const data::CallerID& caller) = 0;
  };

  DrumsDeck();
  ~DrumsDeck() override;

  // Puts the file on the pad and returns the pad's new sample; null without a sampler or for
  // an index that names no pad. keepSampleSettings copies the old sample's settings;
  // resetPlayRange then plays the new file from its start for at most 10 seconds.
  audio::model::Sample* SetCueSample(std::int32_t cueIndex, const std::string& filePath, bool keepSampleSettings,
                                     bool resetPlayRange);
  // The selection becomes exactly the pad, unless it already is.
  void SelectCue(std::int32_t cueIndex, const data::CallerID* caller);
  // Drops the pad's first occurrence from the selection.
  void DeselectCue(std::int32_t cueIndex, const data::CallerID* caller);
  // The pad's pitch offset and speed back to their defaults.
  void ResetCue(std::int32_t cueIndex);
  // Whether the value registered under the identifier belongs to the pad of this deck: its
  // nearest channel strip, or else its nearest playback control cue, is at the pad's index.
  bool IsCueParameter(data::Id id, std::int32_t cueIndex) const;

  data::DataValue<std::vector<std::int32_t>>& SelectedCueIndices() const { return *selectedCueIndices_; }
  data::DataValue<bool>& Empty() const { return *empty_; }

 private:
  void DeclareViewValues();
  // Clears one pad for "DeleteCues"; the error text of the pad, or empty.
  std::string DeleteCue(std::int32_t cueIndex, const data::CallerID& caller);
  void ResetPadToDefaults(data::DataGroup& group, const data::CallerID& caller);

  data::CommandResponse HandleSetCue(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDeleteCues(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSelectAllCues(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleUnsupported(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<bool>* empty_;
  data::DataValue<std::vector<std::int32_t>>* selectedCueIndices_;
};

// Holds the playback settings of every pad of a drums deck, one cue group per pad.
class DrumsPlaybackControlNode : public audio::model::Node {
 public:
  DrumsPlaybackControlNode();
  ~DrumsPlaybackControlNode() override;
};

// The playback speed and key shift of one pad.
class DrumsPlaybackControlNodeCue : public data::DataGroup {
 public:
  DrumsPlaybackControlNodeCue();
  ~DrumsPlaybackControlNodeCue() override;

  data::DataValue<double>& PlaybackSpeed() const { return *playbackSpeed_; }
  data::DataValue<double>& PitchSemitoneOffset() const { return *pitchSemitoneOffset_; }

 private:
  data::DataValue<double>* playbackSpeed_;
  data::DataValue<double>* pitchSemitoneOffset_;
};

// The nearest ancestor of the class along the parent chain (the node itself excluded), or null.
ChannelStrip* FindChannelStripAncestor(const data::Data& node);
DrumsPlaybackControlNodeCue* FindDrumsPlaybackControlNodeCueAncestor(const data::Data& node);

}  // namespace velmor::tidewheel::model
