#include "model/Sampler.h"

#include <limits>

#include "model/Sample.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

using tidewheel::model::DeclareSavedUndoableValue;
using tidewheel::model::DeclareSavedValue;
using tidewheel::model::DeclareTransientValue;
using tidewheel::model::DeclareUndoableValue;

SamplerNode::SamplerNode()
    : Node("sampler", {{"sampleSlot", Cardinality::Many},
                       {"chokeGroup", Cardinality::Many},
                       {"macro", Cardinality::Many},
                       {"voice", Cardinality::Many}}) {
  AddVoiceValues();
  AddPlaybackValues();
}

SamplerNode::~SamplerNode() = default;

void SamplerNode::AddVoiceValues() {
  DeclareUndoableValue(*this, "NoteRetriggerEnabled", false,
                       "Whether playing the same note twice should stop the previously playing note before starting "
                       "the new one.");
  DeclareTransientValue(*this, "RoundRobinEnabled", false,
                        "Whether round robin samples are supported by this sampler node");
  DeclareTransientValue(*this, "ReleaseSamplesEnabled", false,
                        "Whether release samples are supported by this sampler node");
  DeclareTransientValue(*this, "SyncPerSample", false,
                        "If true, per-Sample sync state will override the global sampler sync state when playing "
                        "samples");
  DeclareTransientValue(*this, "TransportGenerationSampleId", std::int32_t{-1},
                        "The Id of the sample that sample transport events are generated for when played");
  DeclareUndoableValue(*this, "ExpectedSampleCountForProgressTracking", std::int32_t{-1},
                       "The number of samples that are expected to be loaded to this SamplerNodeController, i.e. the "
                       "total against which we should compare the current number of loaded samples for progress "
                       "tracking purposes.");
  DeclareSavedValue(*this, "MaxPolyphony", 1u, "The maximum polyphony that the SamplerNode will have");
  DeclareSavedValue(*this, "MaxNumSamples", 1u,
                    "The maximum number of samples that can be registered to the SamplerNode");
  DeclareSavedValue(*this, "NumFadingVoices", 1u,
                    "The number of voices that will be used for fading samples in the SamplerNode");
  tidewheel::model::SetLinearRange(
      *DeclareSavedUndoableValue(*this, "CurrentPolyphony", 1u, "The current polyphony of the SamplerNode"), 1u,
      std::numeric_limits<unsigned>::max(), 1u);
  DeclareSavedValue(*this, "PlayheadPosition", 0.0,
                    "The last known position in seconds of the most recently played sample");
  DeclareTransientValue(*this, "MostRecentPlayingSampleId", std::int32_t{-1},
                        "The id of the most recent playing sample. -1 if no sample is playing")
      ->AddPreset("NOT_PLAYING_SAMPLE_ID", -1);
  DeclareTransientValue(*this, "Mute", false,
                        "Whether the sampler is muted or not. When the sampler is muted, its voices maintain state but "
                        "do not get audio callbacks.");
}

void SamplerNode::AddPlaybackValues() {
  sync_ = DeclareSavedUndoableValue(
      *this, "Sync", false, "Whether the voices in the sampler are synced to the tempos from tempo map events.");
  DeclareSavedUndoableValue(*this, "PitchShiftingMethod", PitchShiftingMethod::SIS,
                            "Voice pitch shifting / time stretching method");
  DeclareSavedUndoableValue(*this, "GlideEnabled", false, "Whether note gliding is enabled or not.");
  DeclareSavedUndoableValue(*this, "GlideMode", static_cast<std::int32_t>(GlideMode::TRIGGER),
                            "The glide mode for the sampler.");
  tidewheel::model::SetScaledRange(
      *DeclareSavedUndoableValue(*this, "GlideDuration", 0.0, "The duration of the glide."), 0.0, 5.0, 0.0,
      data::ControlRange<double>::Cubic);
  DeclareSavedUndoableValue(*this, "TransposeMode", std::int32_t{2}, "How voices should be transposed by the sampler.");
}

std::size_t SamplerNode::FindSampleSlotIndex(std::int32_t sampleId) const {
  const auto slots = GetChildEntries("sampleSlot");
  for (std::size_t index = 0; index < slots.size(); ++index) {
    const auto* sample = slots[index].child->GetTypedChild<Sample>("sample", 0);
    if (sample != nullptr && sample->SampleId().Get() == sampleId) return index;
  }
  return kNoSlot;
}

SampleSlot::SampleSlot()
    : DataGroup("sampleSlot", "Represents a slot for a sample for the sampler", {{"sample", Cardinality::One}}) {}

SampleSlot::~SampleSlot() = default;

Voice::Voice() : DataGroup("voice", "Sampler voice representation", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "PlayheadPosition", 0.0, "Voice playhead position");
  DeclareTransientValue(*this, "SampleId", std::int32_t{-1}, "ID of the sample this voice is playing");
}

Voice::~Voice() = default;

}  // namespace velmor::audio::model
