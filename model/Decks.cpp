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

// The nearest group above the node, up to (not including) the top group, whose type key is
// the key; null when there is none.
const data::DataGroup* FindEnclosing(const data::Data& node, const data::DataGroup& top, std::string_view key) {
  for (const data::DataGroup* group = node.GetParent(); group != nullptr && group != &top; group = group->GetParent()) {
    if (group->GetName() == key) return group;
  }
  return nullptr;
}

bool LiesUnder(const data::Data& node, const data::DataGroup& top) {
  for (const data::DataGroup* group = node.GetParent(); group != nullptr; group = group->GetParent()) {
    if (group == &top) return true;
  }
  return false;
}

}  // namespace

DrumsDeck::DrumsDeck()
    : NodeGroup("drumsDeck", "Drums deck group",
                {{"sampler", Cardinality::One},
                 {"drumsPlaybackControlNode", Cardinality::One},
                 {"channelStrip", Cardinality::Many},
                 {"connection", Cardinality::Many}}) {
  DeclareSavedUndoableValue(*this, "PlayInKey", true,
                            "Indicates whether the Drums Deck should play all notes in a key/scale.");
}

DrumsDeck::~DrumsDeck() = default;

bool DrumsDeck::IsPadParameter(data::Id valueId, int padIndex) const {
  const data::Data* value = GetRegistry() != nullptr ? GetRegistry()->Find(valueId) : nullptr;
  if (value == nullptr || !LiesUnder(*value, *this)) return false;
  const data::DataGroup* pad = FindEnclosing(*value, *this, "channelStrip");
  if (pad == nullptr) pad = FindEnclosing(*value, *this, "drumsPlaybackControlNodeCue");
  return pad != nullptr && pad->GetParent()->GetChildIndex(*pad) == padIndex;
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
