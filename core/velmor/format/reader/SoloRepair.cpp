#include "velmor/format/reader/SoloRepair.h"

#include <algorithm>
#include <vector>

#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/TrackChannel.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using Nodes = std::vector<model::MuteSoloNode*>;

bool Flag(const model::MuteSoloNode& node, const char* name) {
  const auto* value = data::GetTypedValue<bool>(node, name);
  return value != nullptr && value->Get();
}

void SetFlag(model::MuteSoloNode& node, const char* name, bool on) {
  if (auto* value = data::GetTypedValue<bool>(node, name)) value->Set(on, nullptr);
}

bool AnySoloed(const Nodes& nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const model::MuteSoloNode* node) { return Flag(*node, "Soloed"); });
}

void SoloOutTheOthers(const Nodes& nodes) {
  if (!AnySoloed(nodes)) return;
  for (model::MuteSoloNode* node : nodes) {
    if (!Flag(*node, "Soloed")) SetFlag(*node, "SoloedOut", true);
  }
}

// The mute-solo node of the channel's first strip, or null.
model::MuteSoloNode* ChannelMuteSolo(const data::DataGroup& channel) {
  const model::ChannelStrip* strip = model::GetChannelStrip(channel, 0);
  return strip == nullptr ? nullptr : model::GetMuteSolo(*strip);
}

void Append(Nodes& nodes, model::MuteSoloNode* node) {
  if (node != nullptr) nodes.push_back(node);
}

void RepairPads(const model::DeckChannel& channel) {
  const model::DrumsDeck* drums = model::GetDrumsDeck(channel);
  if (drums == nullptr) return;
  Nodes pads;
  for (const model::ChannelStrip* strip : model::ChannelStripChildren(*drums)) Append(pads, model::GetMuteSolo(*strip));
  if (!AnySoloed(pads)) return;
  if (model::MuteSoloNode* own = ChannelMuteSolo(channel)) {
    SetFlag(*own, "Soloed", true);
    SetFlag(*own, "SoloedOut", false);
  }
  SoloOutTheOthers(pads);
}

}  // namespace

void RepairSoloStates(model::AudioGraph& audioGraph) {
  const std::vector<model::DeckChannel*> channels = audioGraph.GetDeckChannels();
  Nodes decks;
  for (const model::DeckChannel* channel : channels) Append(decks, ChannelMuteSolo(*channel));
  SoloOutTheOthers(decks);
  for (const model::DeckChannel* channel : channels) RepairPads(*channel);
  Nodes tracks;
  if (const model::SceneTrackChannel* sceneTrack = model::GetSceneTrackChannel(audioGraph)) {
    Append(tracks, ChannelMuteSolo(*sceneTrack));
  }
  for (const model::AudioTrackChannel* channel : model::AudioTrackChannelChildren(audioGraph)) {
    Append(tracks, ChannelMuteSolo(*channel));
  }
  SoloOutTheOthers(tracks);
}

}  // namespace velmor::format
