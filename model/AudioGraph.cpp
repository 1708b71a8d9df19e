#include "model/AudioGraph.h"

#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/TrackChannel.h"
#include "velmor/data/NodeConnections.h"

namespace velmor::tidewheel::model {

AudioGraph::AudioGraph() : NodeGroup("audioGraph", "Audio graph group", data::ALLOW_ANY_CHILDREN) {}

AudioGraph::~AudioGraph() = default;

std::vector<DeckChannel*> AudioGraph::GetDeckChannels() const {
  return TypedChildren<DeckChannel>(*this, "deckChannel");
}

audio::model::Connection* AudioGraph::AddConnection(const data::DataGroup& from, const data::DataGroup& to,
                                                    int fromPort, int toPort, audio::model::ConnectionType type) {
  return AppendChild(*this, audio::model::MakeConnection(from, to, type, fromPort, toPort));
}

AudioTrackChannel* AudioGraph::InsertAudioTrackChannel(std::unique_ptr<AudioTrackChannel> channel) {
  return AppendChild(*this, std::move(channel));
}

}  // namespace velmor::tidewheel::model
