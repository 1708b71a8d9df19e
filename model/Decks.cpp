#include "model/Decks.h"

#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "model/Sampler.h"

namespace velmor::tidewheel::model {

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
