#include "model/PlaybackControlNodes.h"

#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

namespace {

using tidewheel::model::DeclareTransientValue;
using tidewheel::model::DeclareUndoableValue;
using tidewheel::model::SetLinearRange;

constexpr const char* kSemitoneDescription = "The key shift value of the given cue in semitones";

// A key shift of up to two octaves either way.
data::DataValue<double>* DeclareSemitoneOffset(data::DataGroup& group, const char* description) {
  data::DataValue<double>* value = DeclareUndoableValue(group, "PitchSemitoneOffset", 0.0, description);
  SetLinearRange(*value, -24.0, 24.0, 0.0);
  return value;
}

}  // namespace

SamplePlaybackControlNode::SamplePlaybackControlNode() : Node("samplePlaybackControlNode", data::ALLOW_NO_CHILDREN) {
  DeclareSemitoneOffset(*this, kSemitoneDescription);
  SetLinearRange(*DeclareUndoableValue(*this, "TimeStretchMultiplier", 1.0,
                                       "The time stretch multiplicative factor of the given cue"),
                 0.25, 4.0, 1.0);
  samplerPitchOffset_ =
      DeclareUndoableValue(*this, "SamplerPitchOffset", 0.0, "The key shift value from the source deck");
  samplerPlaybackSpeed_ = DeclareUndoableValue(*this, "SamplerPlaybackSpeed", 1.0,
                                               "The time stretch multiplicative factor from the source deck");
}

void SamplePlaybackControlNode::UpdateFromSourceDeck(const SourceDeckPlaybackControlNode& source) {
  static const data::CallerID kNobody;
  // Read first: an observer of the first change may remove either node.
  const double pitch = source.PitchSemitoneOffset().Get() + source.PitchCentOffset().Get();
  const double speed = source.PlaybackSpeed().Get();
  const auto alive = GetLifetime();
  // The values follow the source deck: undoing the source's change brings them back.
  const data::ActionList::ScopedSuspend noUndo(GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr);
  samplerPitchOffset_->Set(pitch, &kNobody);
  if (!alive.expired()) samplerPlaybackSpeed_->Set(speed, &kNobody);
}

SourceDeckPlaybackControlNode::SourceDeckPlaybackControlNode()
    : Node("sourceDeckPlaybackControlNode", data::ALLOW_NO_CHILDREN),
      originalBpm_(DeclareUndoableValue(*this, "OriginalBPM", 1.0, "The original BPM of the source song")),
      currentBpm_(DeclareUndoableValue(*this, "CurrentBPM", 1.0, "The current BPM of the source song")),
      outputBpmFactor_(DeclareTransientValue(*this, "OutputBPMFactor", 1.0,
                                             "The factor of current BPM to output, typically project, BPM")),
      playbackSpeed_(DeclareUndoableValue(*this, "PlaybackSpeed", 1.0, "The playback speed of the source song.")),
      pitchSemitoneOffset_(DeclareSemitoneOffset(*this, "The key shift value of the source song in semitones")),
      pitchCentOffset_(DeclareUndoableValue(*this, "PitchCentOffset", 0.0,
                                            "The key shift value of the source song in semitones (for detune)")) {
  SetLinearRange(*currentBpm_, 1.0, 999.0, 1.0);
  pitchSemitoneOffset_->AddPreset("STEP_VALUE", 1.0);
  SetLinearRange(*pitchCentOffset_, -0.5, 0.5, 0.0);
  pitchCentOffset_->AddPreset("STEP_VALUE", 0.01);
}

}  // namespace velmor::audio::model
