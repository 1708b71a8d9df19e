#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/Connection.h"

namespace velmor::tidewheel::model {

class AudioTrackChannel;
class DeckChannel;

// The root of a project's audio graph: deck channels (their order is every scene's pattern
// order), the master, scene-track and audio-track channels, the audio input, the decks of
// audio tracks and the connections between them. It accepts children of any key.
class AudioGraph : public audio::model::NodeGroup {
 public:
  AudioGraph();
  ~AudioGraph() override;

  // The "deckChannel" children in order.
  std::vector<DeckChannel*> GetDeckChannels() const;
  // A new connection from the from node's port to the to node's port, appended to the graph;
  // the connection, owned by the graph.
  audio::model::Connection* AddConnection(const data::DataGroup& from, const data::DataGroup& to, int fromPort,
                                          int toPort, audio::model::ConnectionType type);
  // Appends the channel to the "audioTrackChannel" children; the channel, now owned by the graph.
  AudioTrackChannel* InsertAudioTrackChannel(std::unique_ptr<AudioTrackChannel> channel);

  // Read a deck file: (deck type to fill in, file path); the type stays empty when the file
  // names none.
  data::CallbackHandleList<std::string&, const std::string&> ReadDeckTypeCallbacks;
  // Load a deck file into a channel: (success flag, false on entry, to set; the channel; file path).
  data::CallbackHandleList<bool&, DeckChannel&, const std::string&> LoadDeckCallbacks;
  // Fill a group the graph builds from its component template: (group, template path). When the
  // call returns the group holds the template's values and children.
  data::CallbackHandleList<data::DataGroup&, const std::string&> LoadComponentCallbacks;
};

}  // namespace velmor::tidewheel::model
