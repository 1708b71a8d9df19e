#include "model/CompressorNode.h"

#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/Effect.h"
#include "model/MacroNodes.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/CommandParameters.h"
#include "model/Navigation.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using Scale = data::ControlRange<double>::Kind;

constexpr int kFirstSidechainPort = 2;

void DeclareRanged(data::DataGroup& group, const char* name, double defaultValue, double minimum, double maximum,
                   double origin, int scale, const char* description) {
  SetScaledRange(*DeclareSavedUndoableValue(group, name, defaultValue, description), minimum, maximum, origin, scale);
}

bool IsSidechainConnection(data::DataGroup& child, data::Id compressor) {
  auto* connection = dynamic_cast<audio::model::Connection*>(&child);
  if (connection == nullptr) return false;
  const int port = connection->ToPort().Get();
  return connection->To().Get() == compressor && connection->Type().Get() == audio::model::ConnectionType::Audio &&
         (port == kFirstSidechainPort || port == kFirstSidechainPort + 1);
}

}  // namespace

CompressorNode::CompressorNode() : Node("compressor", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "EnableSidechain", false, "Enable or disable the sidechain input.");
  DeclareSavedUndoableValue(*this, "EnableMakeupGain", true, "Enable or disable the automatic make-up gain.");
  DeclareRanged(*this, "Attack", 0.01, 0.01, 1000.0, 2.0, Scale::Logarithmic,
                "The attack of the compressor, how long it takes before compression starts after triggering.");
  DeclareRanged(*this, "Release", 1.0, 1.0, 3000.0, 50.0, Scale::Logarithmic,
                "The release of the compressor, how long it takes before compression stops after ending.");
  DeclareRanged(*this, "Threshold", 0.0, -70.0, 6.0, 0.0, Scale::Linear,
                "The threshold of the compressor which determines the dB level we compress audio above.");
  DeclareRanged(*this, "Ratio", 2.0, 1.0, 100.0, 2.0, Scale::Logarithmic,
                "The ratio of the compressor, which determines the ratio at which we decrease the gain of the "
                "compressed audio.");
  DeclareRanged(*this, "Knee", 0.0, 0.0, 18.0, 6.0, Scale::Linear,
                "The knee of the compressor, which determines how 'hard' the compression cutoff is applied around "
                "the threshold (in dB).");
  DeclareRanged(*this, "OutputGain", 0.0, -36.0, 36.0, 0.0, Scale::Linear,
                "The amount of makeup gain we apply to the compressed audio (in dB).");
  DeclareTransientValue(*this, "InputLevel", 0.0, "The current input level.");
  DeclareTransientValue(*this, "OutputLevel", 0.0, "The current output level.");
  DeclareTransientValue(*this, "GainReductionLevel", 0.0, "The current amount of gain reduction being applied.");
  sidechainEndpoint_ =
      DeclareTransientValue(*this, "SidechainEndpoint", data::Id(), "The endpoint of the sidechain input.");
  DeclareTransientValue(*this, "PendingSidechainEndpoint", std::string(),
                        "The sidechain endpoint to add from. Will be set in the process of loading of an effect and "
                        "empty at all other times.");
  AddCommand("SetSidechainInput", "Sets the sidechain input into this compressor to a given endpoint",
             "id-command-compressor-set-sidechain-input", &CompressorNode::HandleSetSidechainInput);
}

CompressorNode::~CompressorNode() = default;

bool CompressorNode::ConnectSidechain(data::Id source, const data::CallerID* caller) {
  AudioGraph* graph = FindAudioGraphAncestor(*this);
  if (graph == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Trying to add sidechain to CompressorNode which is not a descendent of AudioGraph";
    return false;
  }
  auto* macro = [this]() -> audio::model::BooleanMacroNode* {
    const EffectSlot* slot = FindAncestor<EffectSlot>(*this);
    return slot != nullptr ? GetBooleanMacro(*slot) : nullptr;
  }();
  const bool switchedOn = macro != nullptr && macro->Value().Get();
  data::DataGroup* sourceGroup = nullptr;
  if (source != data::Id()) {
    sourceGroup = FindSidechainSource(*graph, source);
    if (sourceGroup == nullptr) return false;
  }
  const data::ActionList* undo = GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr;
  if (undo == nullptr || !undo->IsReplaying()) {
    RemoveSidechainConnections(*graph, caller);
    for (int port = 0; sourceGroup != nullptr && port < 2; ++port) {
      graph->AddChildFromCaller(audio::model::MakeConnection(*sourceGroup, *this, audio::model::ConnectionType::Audio,
                                                             port, kFirstSidechainPort + port),
                                caller);
    }
  }
  sidechainEndpoint_->Set(source, caller);
  if (macro != nullptr && macro->Value().Get() != switchedOn) macro->Value().Set(switchedOn, caller);
  return true;
}

data::DataGroup* CompressorNode::FindSidechainSource(const data::DataGroup& graph, data::Id source) const {
  data::DataRegistry* registry = GetRegistry();
  data::Data* found = registry == nullptr ? nullptr : registry->Find(source);
  if (found == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Sidechain 'source_id' parameter does not correspond to any existing data";
    return nullptr;
  }
  auto* group = dynamic_cast<data::DataGroup*>(found);
  if (group == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Sidechain 'source_id' parameter does not correspond to a data group";
    return nullptr;
  }
  if (FindAudioGraphAncestor(*group) != &graph) {
    VELMOR_LOG_ERROR(Model) << "Sidechain 'source_id' corresponds to an invalid data group";
    return nullptr;
  }
  return group;
}

void CompressorNode::RemoveSidechainConnections(data::DataGroup& graph, const data::CallerID* caller) {
  for (data::DataGroup* child : graph.GetChildren("connection")) {
    if (IsSidechainConnection(*child, data::Id(GetId()))) graph.RemoveChild(child, caller);
  }
}

data::CommandResponse CompressorNode::HandleSetSidechainInput(const data::DataCommand& command,
                                                              const data::CallerID& caller) {
  const auto source = IntParameter(command, "source_id");
  if (!source) return data::CommandResponse::InvalidCommand("'source_id' parameter not supplied");
  if (!ConnectSidechain(data::Id(*source), &caller)) {
    return data::CommandResponse::InvalidCommand(
        "Failed to create sidechain connections with given 'source_id' parameter");
  }
  return data::CommandResponse{};
}

void RestoreChannelStripSidechains(ChannelStrip& strip) {
  for (EffectsUnit* unit : EffectsUnitChildren(strip)) {
    for (EffectSlot* slot : EffectSlotChildren(*unit)) {
      const Effect* effect = GetEffect(*slot);
      CompressorNode* compressor = effect != nullptr ? GetCompressor(*effect) : nullptr;
      if (compressor != nullptr) compressor->ConnectSidechain(compressor->SidechainEndpoint().Get(), nullptr);
    }
  }
}

}  // namespace velmor::tidewheel::model
