#include "model/Clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "model/ClipTicks.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/TempoMapText.h"
#include "model/ValueDeclarations.h"
#include "velmor/Color.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

// The tempo of a clip outside any project: the project's own default.
constexpr double kDefaultBpm = 120.0;

// The sample's tempo map when it carries one and follows it (beat sync on); else none.
std::unique_ptr<musical_theory::TempoMap> SyncedTempoMap(const audio::model::Sample* sample) {
  if (sample == nullptr) return nullptr;
  const auto* beatSync = data::GetTypedValue<bool>(*sample, "BeatSync");
  const auto* text = data::GetTypedValue<std::string>(*sample, "TempoMap");
  if (beatSync == nullptr || text == nullptr || !beatSync->Get()) return nullptr;
  return TempoMapFromString(text->Get());
}

bool IsReversed(const audio::model::Sample* sample) {
  const auto* reverse = sample != nullptr ? data::GetTypedValue<bool>(*sample, "Reverse") : nullptr;
  return reverse != nullptr && reverse->Get();
}

// A tick position for the tempo map: truncated, within the 64-bit range; NaN gives 0.
std::int64_t ToWholeTicks(double ticks) {
  constexpr double kLimit = 9.0e18;
  if (std::isnan(ticks)) return 0;
  return static_cast<std::int64_t>(std::clamp(ticks, -kLimit, kLimit));
}

double ProjectBpm(const data::Data& node) {
  const Project* project = FindProjectAncestor(node);
  const auto* bpm = project != nullptr ? data::GetTypedValue<double>(*project, "BPM") : nullptr;
  return bpm != nullptr ? bpm->Get() : kDefaultBpm;
}

// A length that no audio clip may have becomes the shortest one.
std::int32_t AtLeastOneTick(std::int64_t length) {
  if (length > 0) return ClampTicks(length);
  VELMOR_LOG_ERROR(Model) << "Audio clips cannot have zero or negative length";
  return 1;
}

}  // namespace

Clip::Clip()
    : DataGroup("clip", "", {{"audioClipPlaybackParameters", Cardinality::One}}),
      start_(DeclareUndoableValue<std::int32_t>(*this, "Start", 0,
                                                "The position of the start of this clip within the track, in ticks.")),
      length_(
          DeclareUndoableValue<std::int32_t>(*this, "Length", 1, "The length of this clip set by the user, in ticks.")),
      maximumLength_(DeclareUndoableValue<std::int32_t>(*this, "MaximumLength", -1,
                                                        "The maximum length this clip can grow into, in ticks.")),
      hidden_(DeclareUndoableValue(*this, "Hidden", false,
                                   "Indicates that this clip should not be visible or audible to the user.")),
      pendingLength_(DeclareUndoableValue<std::int32_t>(*this, "PendingLength", 1,
                                                        "The length of this clip while editing, in ticks.")),
      pendingStart_(DeclareUndoableValue<std::int32_t>(
          *this, "PendingStart", 0, "The position of the start of this clip while editing, in ticks.")),
      sceneId_(DeclareUndoableValue(*this, "SceneId", data::Id{},
                                    "If this is a scene clip, the ID of the scene to which this clip refers.")),
      sampleId_(DeclareUndoableValue(
          *this, "SampleId", data::Id{},
          "If this is an audio clip, the data ID of the sample in the track sampler to which this clip refers.")),
      audioDeckId_(DeclareUndoableValue(*this, "AudioDeckId", data::Id{}, "The audio deck that this clip came from.")),
      sourceAudioStart_(
          DeclareUndoableValue(*this, "SourceAudioStart", 0.0, "The start position of the audio within the clip")),
      sourceAudioEnd_(
          DeclareUndoableValue(*this, "SourceAudioEnd", 0.0, "The end position of the audio within the clip")),
      unconstrainedSourceAudioEnd_(DeclareUndoableValue(
          *this, "UnconstrainedSourceAudioEnd", -1.0,
          "The unconstrained end position of the underlying source audio (Sample) in seconds (only used when a Clip is "
          "constrained)")) {
  SetLinearRange(*length_, 1, std::numeric_limits<std::int32_t>::max(), 1);
  DeclareUndoableValue<std::int32_t>(*this, "SelectedFilterPanDropdownIndex", 0,
                                     "The currently selected index of the dropdown for the filter and pan knob.");
}

Clip::~Clip() = default;

std::int64_t Clip::End() const { return std::int64_t{start_->Get()} + length_->Get(); }

audio::model::Sample* Clip::GetSample() const {
  if (audioDeckId_->Get() == data::Id{}) {
    VELMOR_LOG_ERROR(Model) << "Attempted to get sample for non-audio clip.";
  }
  const data::Id id = sampleId_->Get();
  data::Data* node = GetRegistry() != nullptr ? GetRegistry()->Find(id) : nullptr;
  if (node == nullptr) VELMOR_LOG_ERROR(Model) << "Id " << id.value << " does not point to any data object";
  auto* sample = dynamic_cast<audio::model::Sample*>(node);
  if (sample == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Attempted to get sample with id " << id.value << " but it does not exist.";
  }
  return sample;
}

double Clip::GetPlaybackSpeedFactor() const {
  const data::Data* deckNode = GetRegistry() != nullptr ? GetRegistry()->Find(audioDeckId_->Get()) : nullptr;
  const auto* deck = dynamic_cast<const SourceDeck*>(deckNode);
  if (deck == nullptr) return -1.0;
  const audio::model::Sample* sample = GetSample();
  const auto* control = sample != nullptr ? sample->GetPlaybackControlNode() : nullptr;
  const auto* stretch = control != nullptr ? data::GetTypedValue<double>(*control, "TimeStretchMultiplier") : nullptr;
  if (stretch == nullptr) return -1.0;
  return deck->GetPlaybackSpeed() * stretch->Get();
}

std::int32_t Clip::SecondsToTicks(double seconds, double bpm) const {
  const auto tempoMap = SyncedTempoMap(GetSample());
  const double ticks =
      tempoMap ? static_cast<double>(tempoMap->SecondsToTicks(seconds)) : seconds * bpm * kTicksPerBeat / 60.0;
  return TruncateTicks(std::abs(ticks) / GetPlaybackSpeedFactor());
}

double Clip::TicksToSeconds(double ticks, double bpm) const {
  const double scaled = ticks * GetPlaybackSpeedFactor();
  const auto tempoMap = SyncedTempoMap(GetSample());
  if (tempoMap) return tempoMap->TicksToSeconds(ToWholeTicks(scaled));
  return 60.0 / (bpm * kTicksPerBeat) * scaled;
}

double Clip::ShiftedAudioSeconds(double boundSeconds, bool towardsStart) const {
  const double bpm = ProjectBpm(*this);
  const std::int64_t bound = SecondsToTicks(boundSeconds, bpm);
  const std::int64_t pending = pendingLength_->Get();
  const bool backwards = towardsStart != IsReversed(GetSample());
  return TicksToSeconds(static_cast<double>(backwards ? bound - pending : bound + pending), bpm);
}

double Clip::GetAudioStartSeconds() const { return ShiftedAudioSeconds(sourceAudioEnd_->Get(), true); }

double Clip::GetAudioEndSeconds() const { return ShiftedAudioSeconds(sourceAudioStart_->Get(), false); }

void Clip::SetStartKeepingEnd(std::int32_t start) {
  const std::int32_t length = AtLeastOneTick(End() - start);
  // Observers of any value may remove the clip: stop as soon as it is gone.
  const auto alive = GetLifetime();
  pendingStart_->Set(start, nullptr);
  if (alive.expired()) return;
  pendingLength_->Set(length, nullptr);
  if (alive.expired()) return;
  if (audio::model::Sample* sample = GetSample()) {
    sample->StartPosition().Set(GetAudioStartSeconds(), nullptr);
    if (alive.expired()) return;
  }
  start_->Set(start, nullptr);
  if (alive.expired()) return;
  length_->Set(length, nullptr);
  if (alive.expired()) return;
  unconstrainedSourceAudioEnd_->Set(unconstrainedSourceAudioEnd_->GetDefault(), nullptr);
}

void Clip::SetLength(std::int32_t length) {
  length = AtLeastOneTick(length);
  const auto alive = GetLifetime();
  pendingLength_->Set(length, nullptr);
  if (alive.expired()) return;
  if (audio::model::Sample* sample = GetSample()) {
    sample->EndPosition().Set(GetAudioEndSeconds(), nullptr);
    if (alive.expired()) return;
  }
  length_->Set(length, nullptr);
  if (alive.expired()) return;
  unconstrainedSourceAudioEnd_->Set(unconstrainedSourceAudioEnd_->GetDefault(), nullptr);
}

std::int32_t Clip::GetSourceLengthInTicks() const {
  const double start = sourceAudioStart_->Get();
  const double end = sourceAudioEnd_->Get();
  const auto tempoMap = SyncedTempoMap(GetSample());
  const double ticks = tempoMap ? static_cast<double>(tempoMap->TicksBetween(start, end))
                                : std::abs(end - start) * ProjectBpm(*this) * kTicksPerBeat / 60.0;
  double speed = GetPlaybackSpeedFactor();
  if (speed == -1.0) return 1;
  if (speed == 0.0) speed = 1.0;
  return std::max<std::int32_t>(1, TruncateTicks(ticks / speed));
}

RecordingClip::RecordingClip() : DataGroup("recordingClip", "", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue<std::int32_t>(*this, "Start", 0,
                                      "The position of the start of this clip within the track, in ticks.");
  DeclareTransientValue<std::int32_t>(*this, "Length", 0, "The length of this clip set by the user, in ticks.");
  DeclareTransientValue(*this, "Color", Color{1.0, 0.0, 1.0, 0.8}, "Color of the clip");
  DeclareTransientValue(*this, "AudioStart", 0.0, "Audio cache start position offset in seconds");
  DeclareTransientValue(*this, "AudioEnd", 0.0, "Audio cache end position offset in seconds");
  DeclareTransientValue(*this, "AudioCache", std::string(), "Audio cache identifier for recording preview");
}

RecordingClip::~RecordingClip() = default;

}  // namespace velmor::tidewheel::model
