#include <cmath>
#include <limits>

#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/ScrubbingNode.h"
#include "model/SourceDeck.h"
#include "model/TempoMapText.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

constexpr double kTicksPerBeat = 960.0;

}  // namespace

double SourceDeck::GetCurrentPosition() const {
  const ScrubbingNode* scrubbing = GetScrubbingNode(*this);
  if (scrubbing != nullptr && scrubbing->IsScrubbing().Get()) return scrubbing->Position().Get();
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return 0.0;
  if (isPlaying_->Get()) return data::GetTypedValue<double>(*sampler, "PlayheadPosition")->Get();
  const audio::model::SampleSlot* slot = GetSampleSlot(*sampler, SourceSlotIndex());
  const audio::model::Sample* source = slot != nullptr ? GetSample(*slot) : nullptr;
  return source != nullptr ? source->StartPosition().Get() : 0.0;
}

double SourceDeck::GetPlaybackSpeed() const {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  const audio::model::SourceDeckPlaybackControlNode* control = GetSourceDeckPlaybackControlNode(*this);
  if (sampler == nullptr || control == nullptr) return 1.0;
  if (sampler->Sync().Get()) return control->PlaybackSpeed().Get();
  const double original = control->OriginalBPM().Get();
  const double factor = control->OutputBPMFactor().Get();
  if (original > 0.0 && factor > 0.0) return control->CurrentBPM().Get() / original / factor;
  VELMOR_LOG_WARNING(Model) << "Could not calculate playback speed as divisor must be greater than zero";
  return 1.0;
}

double SourceDeck::GetPadPlaybackSpeed(int pad) const {
  const audio::model::SamplePlaybackControlNode* control = GetSamplePlaybackControlNode(*this, pad);
  const double speed = GetPlaybackSpeed();
  if (control == nullptr) return speed;
  return speed * data::GetTypedValue<double>(*control, "TimeStretchMultiplier")->Get();
}

std::uint32_t SourceDeck::GetPadLengthInTicks(int pad, double bpm) const {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  const audio::model::SampleSlot* slot = sampler != nullptr ? GetSampleSlot(*sampler, pad) : nullptr;
  const audio::model::Sample* sample = slot != nullptr ? GetSample(*slot) : nullptr;
  if (sample == nullptr) return 0;
  const double start = sample->StartPosition().Get();
  const double end = sample->EndPosition().Get();
  const auto tempoMap = GetActiveTempoMap();
  const double ticks =
      tempoMap ? static_cast<double>(tempoMap->TicksBetween(start, end)) : (end - start) * bpm * kTicksPerBeat / 60.0;
  const double length = std::abs(ticks) / GetPadPlaybackSpeed(pad);
  if (std::isnan(length)) return 0;
  // A sample without an end yet (the largest double) would overflow: the longest length there is.
  if (length >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(length);
}

std::unique_ptr<musical_theory::TempoMap> SourceDeck::GetActiveTempoMap() const {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr || !sampler->Sync().Get()) return nullptr;
  return TempoMapFromString(beatgridEditModeOn_->Get() ? editModeTempoMap_->Get() : tempoMap_->Get());
}

}  // namespace velmor::tidewheel::model
