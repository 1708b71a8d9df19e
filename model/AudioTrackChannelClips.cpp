#include <memory>
#include <utility>

#include "model/AudioGraph.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/TrackChannel.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/data/TriggerRange.h"
#include "velmor/logging/Log.h"

// The clip samples of an audio track channel: each audio clip of the track plays its own copy
// of a deck's sample from a slot of the channel's sampler, triggered by a note of its own.

namespace velmor::tidewheel::model {

namespace {

// The last clip note: note ranges are 16 bits wide.
constexpr std::uint16_t kLastClipNote = 65535;

template <typename T>
void SetValue(data::DataGroup& group, const char* name, T value) {
  if (auto* typed = data::GetTypedValue<T>(group, name)) typed->Set(std::move(value), nullptr);
}

template <typename T>
T ValueOf(const data::DataGroup& group, const char* name, T fallback) {
  const auto* typed = data::GetTypedValue<T>(group, name);
  return typed != nullptr ? typed->Get() : fallback;
}

std::unique_ptr<audio::model::Sample> CopySample(const audio::model::Sample& source, data::DataGroupFactory* factory) {
  if (factory == nullptr) return nullptr;
  // The copy reads the source only.
  std::unique_ptr<data::DataGroup> copy =
      data::DataGroup::DeepCopy(const_cast<audio::model::Sample&>(source), *factory);
  if (dynamic_cast<audio::model::Sample*>(copy.get()) == nullptr) return nullptr;
  return std::unique_ptr<audio::model::Sample>(static_cast<audio::model::Sample*>(copy.release()));
}

// The new clip sample's playback control: the time stretch and key shift of the source
// sample's own control, bound to the deck's control.
std::unique_ptr<audio::model::SamplePlaybackControlNode> MakePlaybackControl(
    const audio::model::Sample& source, const audio::model::SourceDeckPlaybackControlNode& deckControl) {
  auto control = std::make_unique<audio::model::SamplePlaybackControlNode>();
  const audio::model::SamplePlaybackControlNode* sourceControl = source.GetPlaybackControlNode();
  if (sourceControl == nullptr) return control;
  SetValue(*control, "TimeStretchMultiplier", ValueOf(*sourceControl, "TimeStretchMultiplier", 1.0));
  const double semitones = ValueOf(*sourceControl, "PitchSemitoneOffset", 0.0);
  SetValue(*control, "PitchSemitoneOffset", semitones);
  control->SamplerPitchOffset().Set(deckControl.PitchCentOffset().Get() + semitones, nullptr);
  control->SamplerPlaybackSpeed().Set(deckControl.PlaybackSpeed().Get(), nullptr);
  return control;
}

}  // namespace

audio::model::Sample* AudioTrackChannel::AddClipSample(const audio::model::Sample& sourceSample, SourceDeck& deck) {
  audio::model::SamplerNode* sampler = GetSampler(*this);
  const audio::model::SamplerNode* deckSampler = GetSampler(deck);
  const audio::model::SourceDeckPlaybackControlNode* deckControl = GetSourceDeckPlaybackControlNode(deck);
  AudioGraph* graph = FindAudioGraphAncestor(*this);
  const char* missing = sampler == nullptr       ? "This AudioTrackChannel must contain a SamplerNode"
                        : deckSampler == nullptr ? "Source deck for clip has no sampler child"
                        : deckControl == nullptr ? "The SourceDeck must contain a SourceDeckPlaybackControlNode"
                        : graph == nullptr       ? "This AudioTrackChannel must exist within an AudioGraph"
                                                 : nullptr;
  if (missing != nullptr) {
    VELMOR_LOG_ERROR(Model) << missing;
    return nullptr;
  }
  std::unique_ptr<audio::model::Sample> copy = CopySample(sourceSample, GetFactory());
  if (!copy) {
    VELMOR_LOG_ERROR(Model) << "Missing data group factory";
    return nullptr;
  }
  SetValue(*copy, "TempoMap", deck.TempoMap().Get());
  SetValue(*copy, "BeatSync", deckSampler->Sync().Get());
  SetValue(*copy, "OutputChannelOffset", 0u);
  auto control = MakePlaybackControl(sourceSample, *deckControl);
  audio::model::Sample* added = AddSampleSlot(*sampler, std::move(copy));
  if (added == nullptr) return nullptr;
  audio::model::SamplePlaybackControlNode* node = AppendChild(*this, std::move(control));
  if (node == nullptr) return added;
  graph->AddConnection(*deckControl, *node, 0, 0, audio::model::ConnectionType::Event);
  audio::model::ConnectNodes(*node, *sampler, audio::model::ConnectionType::Event, 1, {});
  return added;
}

audio::model::Sample* AudioTrackChannel::AddSampleSlot(audio::model::SamplerNode& sampler,
                                                       std::unique_ptr<audio::model::Sample> sample) {
  if (clipNoteCounter_ == kLastClipNote) {
    VELMOR_LOG_ERROR(Model) << "Max number of audio clips exceeded";
    return nullptr;
  }
  const std::uint16_t note = clipNoteCounter_++;
  SetValue(*sample, "NominalNote", static_cast<unsigned short>(note));
  SetValue(*sample, "TriggerNoteRange", audio::TriggerRange{note, note});
  audio::model::SampleSlot* slot = AppendChild(sampler, std::make_unique<audio::model::SampleSlot>());
  return slot != nullptr ? AppendChild(*slot, std::move(sample)) : nullptr;
}

}  // namespace velmor::tidewheel::model
