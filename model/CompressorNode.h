#pragma once

#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CommandResponse.h"
#include "velmor/data/Id.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// The compressor of an effect, with an optional sidechain input fed from another node of the
// audio graph into its ports 2 and 3. Main thread only.
class CompressorNode : public audio::model::Node {
 public:
  CompressorNode();
  ~CompressorNode() override;

  data::DataValue<data::Id>& SidechainEndpoint() const { return *sidechainEndpoint_; }

  // Replaces the sidechain connections by two audio connections from the source's ports 0
  // and 1 into ports 2 and 3, kept by the audio graph, and records the source in
  // "SidechainEndpoint"; the invalid identifier only removes them. The slot's on switch keeps
  // its state. During an undo or redo the replay brings the connections itself. False, logged,
  // and nothing changed when the compressor lies outside an audio graph or the source is no
  // group of that graph.
  bool ConnectSidechain(data::Id source, const data::CallerID* caller);

 private:
  data::DataGroup* FindSidechainSource(const data::DataGroup& graph, data::Id source) const;
  void RemoveSidechainConnections(data::DataGroup& graph, const data::CallerID* caller);
  data::CommandResponse HandleSetSidechainInput(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<data::Id>* sidechainEndpoint_;
};

class ChannelStrip;

// Connects the sidechain of each compressor in the effect slots of the strip's effects units
// again from its own "SidechainEndpoint": a copied strip keeps the source it listened to.
void RestoreChannelStripSidechains(ChannelStrip& strip);

}  // namespace velmor::tidewheel::model
