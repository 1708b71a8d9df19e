#include "model/Sample.h"

#include <limits>

#include "model/PlaybackControlNodes.h"
#include "model/Sampler.h"
#include "model/ValueDeclarations.h"
#include "velmor/Color.h"

namespace velmor::audio::model {

namespace {

using tidewheel::model::DeclareSavedUndoableValue;
using tidewheel::model::DeclareSavedValue;
using tidewheel::model::DeclareTransientValue;
using tidewheel::model::DeclareUndoableValue;

// An envelope time from 0 to 10 seconds, finer towards 0.
void SetEnvelopeRange(data::DataValue<double>& value) {
  tidewheel::model::SetScaledRange(value, 0.0, 10.0, 0.0, data::ControlRange<double>::Cubic);
}

}  // namespace

Sample::Sample()
    : DataGroup("sample", "Represents a sample for the sampler to play", data::ALLOW_NO_CHILDREN),
      fileBeingMoved_("FileBeingMoved", false, "Whether the source file is being moved or not", false, true) {
  AddSourceValues();
  AddPlaybackValues();
  AddTriggerValues();
}

Sample::~Sample() = default;

void Sample::AddSourceValues() {
  sampleId_ = DeclareTransientValue(*this, "SampleId", std::int32_t{-1},
                                    "The unique identifier for this sample within its sampler");
  DeclareUndoableValue(*this, "Gain", 1.0, "The gain that will be applied to this sample.");
  DeclareUndoableValue(*this, "TriggerChannel", std::int32_t{-1},
                       "The channel that will contain notes that this sample should be triggered with, or -1 if the "
                       "sample should be triggered with notes regardless of channel");
  DeclareUndoableValue(*this, "LoopStart", -1.0, "The start point in seconds when looping");
  DeclareUndoableValue(*this, "LoopEnd", -1.0, "The end point in seconds when looping");
  DeclareUndoableValue(*this, "LoopCrossfade", 0.0, "The crossfade amount in seconds when looping");
  DeclareUndoableValue(*this, "LoopCrossfadeType", 0.0,
                       "The type of crossfade curve to use when looping, 0.0 = constant power, 1.0 = linear");
  DeclareUndoableValue(*this, "RoundRobinIndex", std::int32_t{-1},
                       "The index in the round robin order at which this sample should be played, or -1 if not part "
                       "of a round robin group");
  DeclareUndoableValue(*this, "RoundRobinGroupId", std::int32_t{-1},
                       "The ID of the round robin group to which this sample belongs, or -1 if not part of a round "
                       "robin group");
  DeclareUndoableValue(*this, "ReleaseSampleId", std::int32_t{-1},
                       "The ID of the release sample round robin group for this sample, or -1 if there is no release "
                       "sample. If the owning sampler has round robin enabled, this will be a round robin group ID.");
  DeclareUndoableValue(*this, "ReleaseVelocityDecayTime", -1.0,
                       "The time (in seconds) the original sample will have to play before the release sample's "
                       "velocity will be reduced to zero");
  DeclareUndoableValue(*this, "SampleType", SampleType::ALWAYS,
                       "The type of sample that this data group repesents, specifiying in which cases the sample "
                       "should be played i.e. PEDAL_UP, PEDAL_DOWN, RELEASE or ALWAYS");
  DeclareTransientValue(*this, "LoadPriority", std::int32_t{0},
                        "The priority of loading this sample, determining when this sample's audio cache will be "
                        "loaded in relation to other samples. A higher number indicates higher relative priority.");
  DeclareTransientValue(*this, "TempoMap", std::string(),
                        "Serialized tempo map. Only populated for an audio track sample.");
  DeclareSavedValue(*this, "Name", std::string(), "The name of the sample from metadata");
  DeclareSavedValue(*this, "FilePath", std::string(), "The absolute path to the file this sample will play");
  DeclareTransientValue(*this, "FailedToLoad", false, "Indicates whether the sample has failed to load");
  DeclareSavedUndoableValue(*this, "BeatSync", false,
                            "Whether the sample will warp the playback speed to match a static BPM");
  DeclareSavedValue(*this, "SeekPosition", 0.0,
                    "Seek position. Changing this data value will seek any voices that are playing this sample.");
  startPosition_ =
      DeclareSavedUndoableValue(*this, "StartPosition", 0.0, "The start position of the sample in seconds");
  endPosition_ = DeclareSavedUndoableValue(*this, "EndPosition", std::numeric_limits<double>::max(),
                                           "The end position of the sample in seconds");
  DeclareSavedValue(*this, "SourceFileLength", 0.0, "The length of the source file in seconds");
}

void Sample::AddPlaybackValues() {
  DeclareSavedUndoableValue(*this, "PitchSemitoneOffset", 0.0, "The pitch semitone offset for the sample");
  DeclareSavedUndoableValue(*this, "PlaybackSpeed", 1.0,
                            "The playback speed factor for the sample (1.0: normal speed, 0.5: half speed)");
  SetEnvelopeRange(*DeclareSavedUndoableValue(*this, "Attack", 0.0, "The attack applied to the sample in seconds"));
  DeclareSavedUndoableValue(*this, "Decay", 0.0, "The decay applied to the sample in seconds");
  DeclareSavedUndoableValue(*this, "Sustain", 1.0,
                            "The sustain applied to the sample. 0.0 is silence, 1.0 is maximum amplitude");
  SetEnvelopeRange(*DeclareSavedUndoableValue(
      *this, "Release", 0.0,
      "How quickly (in seconds) the volume fades down to 0 after a stop note event is received"));
  DeclareSavedValue(*this, "AdsrOn", true, "Whether a volume ADSR envelope is applied.");
  DeclareSavedUndoableValue(*this, "FadeIn", 0.003, "The fade-in duration of the clip in seconds");
  DeclareSavedUndoableValue(*this, "FadeOut", 0.003, "The fade-out duration of the clip in seconds");
  DeclareSavedUndoableValue(*this, "Polyphonic", true,
                            "Whether the sample can be played by multiple voices at the same time");
  DeclareSavedUndoableValue(*this, "Reverse", false, "Whether the sample should be played in reverse or not");
  DeclareSavedUndoableValue(*this, "IgnoreNoteOff", false,
                            "If true note off messages will be ignored by the sample. If false a note off message "
                            "will stop the sample.");
}

void Sample::AddTriggerValues() {
  DeclareSavedUndoableValue(*this, "NominalNote", static_cast<unsigned short>(60),
                            "The nominal note number of this sample");
  DeclareSavedUndoableValue(*this, "NominalAmplitude", 1.0,
                            "The nominal amplitude of this sample (> 0 and <= 1), or 0 to disable scaling based on "
                            "velocity");
  DeclareSavedUndoableValue(*this, "TriggerNoteRange", TriggerRange{0, 127},
                            "The range of note numbers that will trigger this sample");
  DeclareSavedUndoableValue(*this, "TriggerVelocityRange", TriggerRange{0, 127},
                            "The range of velocities that will trigger this sample");
  DeclareTransientValue(*this, "Ready", false, "Whether the sample is ready to be played or modified");
  DeclareTransientValue(*this, "LastPlayingVoiceId", std::int32_t{-1}, "Id of the last voice started with this sample");
  DeclareSavedUndoableValue(*this, "Favorite", false, "Whether or not the cue is favorited");
  DeclareSavedValue(*this, "Color", Color{1.0, 0.0, 1.0, 0.8}, "The color of the cue");
  DeclareTransientValue(*this, "OutputChannelOffset", 0u, "The output channel offset");
  DeclareTransientValue(*this, "MinimumAttack", 0.0, "The minimum attack time in seconds");
  DeclareTransientValue(*this, "MinimumRelease", 0.003, "The minimum release time in seconds");
  DeclareSavedUndoableValue(*this, "Endless", true, "Whether this is an endless cue");
}

SamplePlaybackControlNode* Sample::GetPlaybackControlNode() const {
  const auto* slot = dynamic_cast<const SampleSlot*>(GetParent());
  if (slot == nullptr) return nullptr;
  const auto* sampler = dynamic_cast<const SamplerNode*>(slot->GetParent());
  if (sampler == nullptr || sampler->GetParent() == nullptr) return nullptr;
  return sampler->GetParent()->GetTypedChild<SamplePlaybackControlNode>("samplePlaybackControlNode",
                                                                        sampler->GetChildIndex(*slot));
}

}  // namespace velmor::audio::model
