#include "model/Decks.h"

#include <cmath>
#include <limits>
#include <string>

#include "model/ChannelStrip.h"
#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/TempoMapText.h"
#include "model/ValueDeclarations.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

constexpr double kTicksPerBeat = 960.0;

}  // namespace

SourceDeck::SourceDeck()
    : NodeGroup("sourceDeck", "Source deck group",
                {{"sampler", Cardinality::One},
                 {"scrubbing", Cardinality::One},
                 {"gain", Cardinality::Many},
                 {"channelStrip", Cardinality::Many},
                 {"connection", Cardinality::Many},
                 {"sourceDeckPlaybackControlNode", Cardinality::One},
                 {"samplePlaybackControlNode", Cardinality::Many}}) {
  DeclareUndoableValue(*this, "SourceSongFilePath", std::string(), "The source song file path");
  DeclareTransientValue(*this, "SourceSongBeingMoved", false, "Whether the source song file is being moved or not");
  DeclareTransientValue(*this, "MissingContent", false, "Whether content is missing from the source deck");
  DeclareSavedUndoableValue(*this, "KeySync", true, "Whether the source deck key is synced to project key or not");
  DeclareSavedUndoableValue(*this, "KeyboardModePadIndex", std::int32_t{-1},
                            "The index of the pad being used for keyboard mode, or -1 if keyboard mode is not active");
  DeclareSavedUndoableValue(*this, "PlayInKey", true,
                            "Indicates whether the Sample in keyboard mode should play all notes in a key/scale.");
  tempoMap_ = DeclareSavedUndoableValue(*this, "TempoMap", std::string("undefined"), "Serialized tempo map");
}

SourceDeck::~SourceDeck() = default;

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

std::int32_t SourceDeck::GetSampleLengthTicks(int slotIndex, double bpm) const {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  const audio::model::SampleSlot* slot = sampler != nullptr ? GetSampleSlot(*sampler, slotIndex) : nullptr;
  const audio::model::Sample* sample = slot != nullptr ? GetSample(*slot) : nullptr;
  if (sample == nullptr) return 0;
  const double start = sample->StartPosition().Get();
  const double end = sample->EndPosition().Get();
  const auto tempoMap = TempoMapFromString(tempoMap_->Get());
  const double ticks =
      tempoMap ? static_cast<double>(tempoMap->TicksBetween(start, end)) : (end - start) * bpm * kTicksPerBeat / 60.0;
  const double length = std::abs(ticks) / GetPlaybackSpeed();
  if (std::isnan(length)) return 0;
  // A sample without an end yet (the largest double) would overflow: the longest length there is.
  if (length >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(length);
}

std::vector<ChannelStrip*> SourceDeck::GetChannelStrips() const {
  return TypedChildren<ChannelStrip>(*this, "channelStrip");
}

data::DataGroup* GetDeck(const DeckChannel& channel) {
  for (const char* key : {"drumsDeck", "instrumentDeck", "pluginDeck", "sourceDeck"}) {
    if (data::DataGroup* deck = channel.GetChild(key, 0)) return deck;
  }
  return nullptr;
}

audio::model::Node* GetDeckSoundSource(const DeckChannel& channel) {
  const data::DataGroup* deck = GetDeck(channel);
  if (deck == nullptr) return nullptr;
  if (audio::model::Node* sampler = GetSampler(*deck)) return sampler;
  return GetPlugin(*deck);
}

}  // namespace velmor::tidewheel::model
