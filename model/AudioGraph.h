#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/audio/Event.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CommandResponse.h"
#include "velmor/data/Connection.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

class DeckChannel;
class TrackChannel;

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
  // Inserts the track channel at its insertion index among the children of its key; the
  // channel, now owned by the graph.
  TrackChannel* InsertTrackChannel(std::unique_ptr<TrackChannel> channel);
  // The number of "deckChannel" children.
  std::size_t GetDeckChannelCount() const;

  // The figures the engine publishes; the graph only declares them.
  data::DataValue<std::string>& GraphDiagram() const { return *graphDiagram_; }
  data::DataValue<std::int32_t>& AudioProcessingLatency() const { return *audioProcessingLatency_; }
  data::DataValue<bool>& EngineIdle() const { return *engineIdle_; }
  data::DataValue<std::int32_t>& AudioCaptureOffset() const { return *audioCaptureOffset_; }

  // The seam to the engine: the graph controller subscribes to the lists, and the command
  // handlers fire them. A handler answering a client skips that client's own subscriptions
  // (it passes its caller to Invoke) on every list but LoadComponentCallbacks and
  // GraphPreparedCallbacks, so that a client does not get its own request back.

  // Write a description of the audio graph into GraphDiagram; not waited for.
  data::CallbackHandleList<> GenerateGraphDiagramCallbacks;
  // Deliver the event to the real-time node of that id; the engine drops it when it has no
  // such node.
  data::CallbackHandleList<audio::Event, std::uint32_t> SendNodeEventCallbacks;
  // Fill the group from the component template at the path: on return its values and children
  // are the template's.
  data::CallbackHandleList<data::DataGroup&, const std::string&> LoadComponentCallbacks;
  // Save the selected deck channel: (file path, whether to perform the library actions of a
  // save); not waited for.
  data::CallbackHandleList<const std::string&, bool> SaveDeckChannelCallbacks;
  // Save the selected deck channel zipped with its samples; not waited for.
  data::CallbackHandleList<> SaveDeckChannelWithSamplesCallbacks;
  // Read a deck file: (deck type to fill in, file path); the type stays empty when the file
  // names none.
  data::CallbackHandleList<std::string&, const std::string&> ReadDeckTypeCallbacks;
  // Load a deck file into a channel: (success flag, false on entry, to set; the channel; file path).
  data::CallbackHandleList<bool&, DeckChannel&, const std::string&> LoadDeckCallbacks;
  // Fired by the graph controller when it starts processing the graph, for the per-graph
  // controllers to prepare.
  data::CallbackHandleList<> GraphPreparedCallbacks;

 private:
  void AddCommands();
  // The channel a command names by "index" among the deck channels, else by "id"; null
  // when it names none. hasAddress tells whether either parameter was given.
  DeckChannel* FindAddressedChannel(const data::DataCommand& command, bool& hasAddress) const;
  // Fires the event at the node the command names, skipping the caller's own subscriptions.
  data::CommandResponse SendNoteEvent(const data::DataCommand& command, const data::CallerID& caller, bool noteOn);

  data::CommandResponse HandleGenerateGraphDiagram(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSaveDeckChannel(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRenameDeckChannel(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSaveDeckChannelWithSamples(const data::DataCommand& command,
                                                         const data::CallerID& caller);
  data::CommandResponse HandleNoteOnEvent(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleNoteOffEvent(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleStopAllEvent(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* graphDiagram_;
  data::DataValue<std::int32_t>* audioProcessingLatency_;
  data::DataValue<bool>* engineIdle_;
  data::DataValue<std::int32_t>* audioCaptureOffset_;
};

}  // namespace velmor::tidewheel::model
