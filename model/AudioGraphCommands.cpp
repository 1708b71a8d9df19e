// The commands of the audio graph that hand requests to the engine or edit one deck channel.

#include <algorithm>
#include <optional>

#include <rapidjson/document.h>

#include "model/AudioGraph.h"
#include "model/CommandParameters.h"
#include "model/DeckChannel.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

constexpr std::uint32_t kNoteOnVelocity = 100;
constexpr std::uint32_t kNoteOffVelocity = 64;
// A note event carries 8 bits of velocity.
constexpr std::uint32_t kMaxVelocity = 255;

}  // namespace

void AudioGraph::AddCommands() {
  AddCommand("GenerateGraphDiagram",
             "Generate a description of the audio graph in json format and store it in the GraphDiagram data value",
             &AudioGraph::HandleGenerateGraphDiagram);
  AddCommand("SaveDeckChannel", "Save the currently selected deck channel", "id-command-deck-channel-save",
             &AudioGraph::HandleSaveDeckChannel);
  AddCommand("RenameDeckChannel", "Rename a deck channel", "id-command-deck-channel-rename",
             &AudioGraph::HandleRenameDeckChannel);
  AddCommand("SaveDeckChannelWithSamples",
             "Save the currently selected deck channel, zipping it along with all samples",
             &AudioGraph::HandleSaveDeckChannelWithSamples);
  AddCommand("NoteOnEvent", "Send a note on event to the audio graph", &AudioGraph::HandleNoteOnEvent);
  AddCommand("NoteOffEvent", "Send a note off event to the audio graph", &AudioGraph::HandleNoteOffEvent);
  AddCommand("StopAllEvent", "Send a stop all event to the audio graph", &AudioGraph::HandleStopAllEvent);
}

DeckChannel* AudioGraph::FindAddressedChannel(const data::DataCommand& command, bool& hasAddress) const {
  if (const auto index = IntParameter(command, "index")) {
    hasAddress = true;
    return GetTypedChild<DeckChannel>("deckChannel", *index);
  }
  if (const auto id = IntParameter(command, "id")) {
    hasAddress = true;
    return GetRegistry() != nullptr ? dynamic_cast<DeckChannel*>(GetRegistry()->Find(data::Id(*id))) : nullptr;
  }
  hasAddress = false;
  return nullptr;
}

data::CommandResponse AudioGraph::HandleGenerateGraphDiagram(const data::DataCommand&, const data::CallerID& caller) {
  GenerateGraphDiagramCallbacks.Invoke(&caller);
  return data::CommandResponse{};
}

data::CommandResponse AudioGraph::HandleSaveDeckChannel(const data::DataCommand& command,
                                                        const data::CallerID& caller) {
  const std::string path = TextParameter(command, "path").value_or(std::string());
  const bool performLibraryActions = BoolParameter(command, "perform_library_actions").value_or(true);
  SaveDeckChannelCallbacks.Invoke(path, performLibraryActions, &caller);
  return data::CommandResponse{};
}

data::CommandResponse AudioGraph::HandleSaveDeckChannelWithSamples(const data::DataCommand&,
                                                                   const data::CallerID& caller) {
  SaveDeckChannelWithSamplesCallbacks.Invoke(&caller);
  return data::CommandResponse{};
}

data::CommandResponse AudioGraph::HandleRenameDeckChannel(const data::DataCommand& command,
                                                          const data::CallerID& caller) {
  bool hasAddress = false;
  DeckChannel* channel = FindAddressedChannel(command, hasAddress);
  if (!hasAddress) {
    return data::CommandResponse::InvalidCommand(
        "Rename deck channel command will always specify the index or id of channel to rename.");
  }
  const auto name = TextParameter(command, "name");
  if (!name) {
    return data::CommandResponse::InvalidCommand(
        "Rename deck channel command will always specify a name for the deck channel");
  }
  // Answering success for a channel that does not exist would tell the client its rename took.
  if (channel == nullptr) {
    return data::CommandResponse::InvalidCommand("Rename deck channel command names no existing deck channel.");
  }
  const auto alive = channel->GetLifetime();
  channel->Name().Set(*name, &caller);
  if (!alive.expired()) channel->Renamed().Set(true, &caller);
  return data::CommandResponse{};
}

data::CommandResponse AudioGraph::SendNoteEvent(const data::DataCommand& command, const data::CallerID& caller,
                                                bool noteOn) {
  const auto channel = IntParameter(command, "channel");
  const auto note = IntParameter(command, "note");
  const auto nodeId = UnsignedParameter(command, "node_id");
  if (!channel || !note || !nodeId) {
    return data::CommandResponse::InvalidCommand(
        std::string(noteOn ? "NoteOnEvent" : "NoteOffEvent") +
        " command will always specify the channel, note and node id of the event to dispatch");
  }
  const std::uint32_t velocity =
      std::min(UnsignedParameter(command, "velocity").value_or(noteOn ? kNoteOnVelocity : kNoteOffVelocity),
               kMaxVelocity);
  audio::NoteEventFields fields;
  fields.channel = static_cast<std::uint16_t>(*channel);
  fields.note = *note;
  fields.velocity = static_cast<std::uint8_t>(velocity);
  fields.noteId = -1;
  const audio::Event event = noteOn ? audio::Event(audio::NoteOnEvent{fields}) : audio::Event(audio::NoteOffEvent{fields});
  SendNodeEventCallbacks.Invoke(event, *nodeId, &caller);
  return data::CommandResponse{};
}

data::CommandResponse AudioGraph::HandleNoteOnEvent(const data::DataCommand& command, const data::CallerID& caller) {
  return SendNoteEvent(command, caller, true);
}

data::CommandResponse AudioGraph::HandleNoteOffEvent(const data::DataCommand& command,
                                                     const data::CallerID& caller) {
  return SendNoteEvent(command, caller, false);
}

data::CommandResponse AudioGraph::HandleStopAllEvent(const data::DataCommand& command,
                                                     const data::CallerID& caller) {
  const auto nodeId = UnsignedParameter(command, "node_id");
  if (!nodeId) {
    return data::CommandResponse::InvalidCommand(
        "StopAllEvent command will always specify the node id of the event to dispatch");
  }
  SendNodeEventCallbacks.Invoke(audio::Event(audio::StopAllEvent{}), *nodeId, &caller);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
