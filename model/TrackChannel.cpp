#include "model/TrackChannel.h"

#include <unordered_set>

#include "model/ChannelStrip.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

}  // namespace

TrackChannel::TrackChannel(std::string typeKey, std::vector<ChildType> ownChildTypes)
    : NodeGroup(std::move(typeKey), "", AppendChannelStripChildTypes(std::move(ownChildTypes))) {
  DeclareUndoableValue(*this, "Name", std::string(), "Name of this track channel");
  DeclareTransientValue(*this, "AudioCache", std::string(), "The unique identifier for the audio cache");
  DeclareTransientValue(
      *this, "AudioCacheBpm", 0.0,
      "The BPM of the audio in the audio cache - will disagree with the project BPM if the cache is out of date");
  auto* detail =
      DeclareTransientValue(*this, "WaveformViewDetail", 57.0,
                            "The zoom level for the waveform derived from the audio cache (pixels per second)");
  detail->AddPreset("USER_MINIMUM", 14.25);
  detail->AddPreset("USER_MAXIMUM", 1824.0);
  DeclareTransientValue(*this, "WaveformViewDetailLevels",
                        std::vector<double>{1824.0, 912.0, 456.0, 228.0, 114.0, 57.0, 28.5, 14.25},
                        "A fixed set of numbers that defines the detail levels of the waveform view (normalised to "
                        "120BPM). This data value should never be changed at runtime.");
  DeclareTransientValue(*this, "AutomatableParameters", std::unordered_set<data::Id>{},
                        "The list of automatable track parameters in this channel in ids");
  selectedAutomatableParameterId_ =
      DeclareTransientValue(*this, "SelectedAutomatableParameterId", data::Id{},
                            "Currently selected automatable parameter for the track channel");
}

TrackChannel::~TrackChannel() = default;

void TrackChannel::SelectLevelGainAutomation() {
  const data::Data* gain = FindByEndpoint("channelStrip.level.Gain");
  if (gain == nullptr) {
    selectedAutomatableParameterId_->Set(data::Id{}, nullptr);
    return;
  }
  selectedAutomatableParameterId_->Set(data::Id(gain->GetId()), nullptr, true);
}

AudioTrackChannel::AudioTrackChannel()
    : TrackChannel("audioTrackChannel", {{"sampler", Cardinality::One},
                                         {"clipChannelStrip", Cardinality::One},
                                         {"gain", Cardinality::One},
                                         {"samplePlaybackControlNode", Cardinality::Many}}) {
  DeclareTransientValue(*this, "ActiveAudioRecorderId", data::Id{},
                        "Id of audio recorder currently recording into the track");
  DeclareTransientValue(*this, "RecordingAudioDeckId", data::Id{},
                        "Id of audio deck that is currently being recording into");
  DeclareTransientValue(*this, "RecordEnabled", false,
                        "Whether a recording will start in track when arrangement recording begins");
}

AudioTrackChannel::~AudioTrackChannel() = default;

MasterChannel::MasterChannel()
    : TrackChannel("masterChannel", {{"basicLimiter", Cardinality::One},
                                     {"recorder", Cardinality::One},
                                     {"metronome", Cardinality::One},
                                     {"preview", Cardinality::One},
                                     {"isolatorEQ", Cardinality::One}}) {}

MasterChannel::~MasterChannel() = default;

SceneTrackChannel::SceneTrackChannel() : TrackChannel("sceneTrackChannel", {}) {}

SceneTrackChannel::~SceneTrackChannel() = default;

}  // namespace velmor::tidewheel::model
