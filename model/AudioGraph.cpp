#include "model/AudioGraph.h"

#include "model/Connections.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/TrackChannel.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

AudioGraph::AudioGraph()
    : NodeGroup("audioGraph", "Audio graph group", data::ALLOW_ANY_CHILDREN),
      graphDiagram_(DeclareTransientValue(*this, "GraphDiagram", std::string(),
                                          "A description of the audio graph in json format. This is only populated "
                                          "after the `GenerateGraphDiagram` command is executed")),
      audioProcessingLatency_(DeclareTransientValue(
          *this, "AudioProcessingLatency", std::int32_t{0},
          "The processing latency in samples introduced in the Engine due to internal Node latencies.")),
      engineIdle_(DeclareTransientValue(*this, "EngineIdle", false, "Whether or not the engine is idle.")),
      audioCaptureOffset_(DeclareTransientValue(*this, "AudioCaptureOffset", std::int32_t{0},
                                                "The final audio capture offset in samples derived from the "
                                                "AudioRoundTripLatency and UserAudioCaptureOffset.")) {
  AddCommands();
}

AudioGraph::~AudioGraph() = default;

std::vector<DeckChannel*> AudioGraph::GetDeckChannels() const {
  return TypedChildren<DeckChannel>(*this, "deckChannel");
}

audio::model::Connection* AudioGraph::AddConnection(const data::DataGroup& from, const data::DataGroup& to,
                                                    int fromPort, int toPort, audio::model::ConnectionType type) {
  return audio::model::AddConnection(*this, from, to, fromPort, toPort, type);
}

TrackChannel* AudioGraph::InsertTrackChannel(std::unique_ptr<TrackChannel> channel) {
  return AppendChild(*this, std::move(channel));
}

std::size_t AudioGraph::GetDeckChannelCount() const { return GetChildCount("deckChannel"); }

}  // namespace velmor::tidewheel::model
