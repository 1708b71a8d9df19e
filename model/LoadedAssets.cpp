#include "model/LoadedAssets.h"

#include <string>
#include <vector>

#include "model/AudioGraph.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/TrackChannel.h"
#include "velmor/URI.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Assets = std::unordered_set<std::string>;

bool IsAsset(const Assets& assets, const std::string& path) {
  return assets.contains(URI::FromFilePath(path).ToString());
}

const std::string& TextOf(const data::DataGroup& group, const char* name) {
  static const std::string kNone;
  const auto* value = data::GetTypedValue<std::string>(group, name);
  return value != nullptr ? value->Get() : kNone;
}

void SetFlag(data::DataGroup& group, const char* name, bool flag, const data::CallerID* caller) {
  if (auto* value = data::GetTypedValue<bool>(group, name)) value->Set(flag, caller);
}

// The samples of the holder's sampler, slot by slot; none without a sampler.
std::vector<audio::model::Sample*> HolderSamples(const data::DataGroup& holder) {
  std::vector<audio::model::Sample*> samples;
  const audio::model::SamplerNode* sampler = GetSampler(holder);
  if (sampler == nullptr) return samples;
  for (const audio::model::SampleSlot* slot : SampleSlotChildren(*sampler)) {
    if (audio::model::Sample* sample = GetSample(*slot)) samples.push_back(sample);
  }
  return samples;
}

bool HolderSamplesUse(const data::DataGroup& holder, const Assets& assets) {
  for (const audio::model::Sample* sample : HolderSamples(holder)) {
    if (IsAsset(assets, TextOf(*sample, "FilePath"))) return true;
  }
  return false;
}

bool InstrumentPathsUse(const InstrumentDeck& deck, const Assets& assets) {
  return IsAsset(assets, TextOf(deck, "PendingInstrumentFilePath")) ||
         IsAsset(assets, TextOf(deck, "InstrumentFilePath"));
}

// Marks the holder's samples of the files as failed; whether it marked one.
bool EjectHolderSamples(const data::DataGroup& holder, const Assets& assets, const data::CallerID* caller) {
  bool marked = false;
  for (audio::model::Sample* sample : HolderSamples(holder)) {
    if (!IsAsset(assets, TextOf(*sample, "FilePath"))) continue;
    SetFlag(*sample, "FailedToLoad", true, caller);
    SetFlag(*sample, "Ready", false, caller);
    marked = true;
  }
  return marked;
}

}  // namespace

bool Project::VisitAssetHolders(const std::function<bool(SourceDeck&)>& sourceDeckTest,
                                const std::function<bool(DrumsDeck&)>& drumsDeckTest,
                                const std::function<bool(InstrumentDeck&)>& instrumentDeckTest,
                                const std::function<bool(AudioTrackChannel&)>& audioTrackChannelTest) const {
  const AudioGraph* graph = GetAudioGraph();
  if (graph == nullptr) return false;
  const auto any = [](const auto& holders, const auto& test) {
    for (auto* holder : holders) {
      if (test(*holder)) return true;
    }
    return false;
  };
  return any(GetDeckChannelSourceDecks(*graph), sourceDeckTest) ||
         any(GetDeckChannelDrumsDecks(*graph), drumsDeckTest) ||
         any(GetDeckChannelInstrumentDecks(*graph), instrumentDeckTest) ||
         any(GetSourceDecks(*graph), sourceDeckTest) || any(GetAudioTrackChannels(*graph), audioTrackChannelTest);
}

bool AreAssetsLoaded(const Project* project, const Assets& assets) {
  if (project == nullptr) return false;
  return project->VisitAssetHolders(
      [&assets](SourceDeck& deck) { return IsAsset(assets, TextOf(deck, "SourceSongFilePath")); },
      [&assets](DrumsDeck& deck) { return HolderSamplesUse(deck, assets); },
      [&assets](InstrumentDeck& deck) { return HolderSamplesUse(deck, assets) || InstrumentPathsUse(deck, assets); },
      [&assets](AudioTrackChannel& channel) { return HolderSamplesUse(channel, assets); });
}

void EjectAssets(Project* project, const Assets& assets, const data::CallerID* caller) {
  if (project == nullptr) return;
  // Every test answers false, so that every holder is visited.
  project->VisitAssetHolders(
      [&](SourceDeck& deck) {
        if (IsAsset(assets, TextOf(deck, "SourceSongFilePath"))) SetFlag(deck, "MissingContent", true, caller);
        return false;
      },
      [&](DrumsDeck& deck) {
        EjectHolderSamples(deck, assets, caller);
        return false;
      },
      [&](InstrumentDeck& deck) {
        const bool marked = EjectHolderSamples(deck, assets, caller);
        if (marked || InstrumentPathsUse(deck, assets)) SetFlag(deck, "MissingContent", true, caller);
        return false;
      },
      [&](AudioTrackChannel& channel) {
        EjectHolderSamples(channel, assets, caller);
        return false;
      });
}

}  // namespace velmor::tidewheel::model
