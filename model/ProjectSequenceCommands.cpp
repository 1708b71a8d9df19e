#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/AudioGraph.h"
#include "model/CommandParameters.h"
#include "model/CurveSequence.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/SequenceBinding.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

// The valid sequence identifiers that the patterns of the deck channel in the scene bind, read
// before anything changes: clearing one may remove bindings.
std::vector<data::Id> BoundSequences(const Scene& scene, data::Id deckChannelId) {
  std::vector<data::Id> ids;
  for (const Pattern* pattern : scene.GetPatterns()) {
    if (pattern->DeckChannelId().Get() != deckChannelId) continue;
    for (const SequenceBinding* binding : SequenceBindingChildren(*pattern)) {
      if (binding->SequenceId().Get() != data::Id{}) ids.push_back(binding->SequenceId().Get());
    }
  }
  return ids;
}

// The scene and deck channel of the clearing commands, or the refusal of a missing one.
struct ClearParameters {
  std::int32_t sceneId = -1;
  std::int32_t deckChannelId = -1;
  std::optional<CommandResponse> refusal;
};

ClearParameters ReadClearParameters(const DataCommand& command, const std::string& commandName) {
  ClearParameters parameters;
  const std::optional<std::int32_t> sceneId = IntParameter(command, "scene_id");
  const std::optional<std::int32_t> channelId = IntParameter(command, "deck_channel_id");
  if (!sceneId) {
    parameters.refusal = CommandResponse::InvalidCommand(commandName + " command will always specify a scene id.");
  } else if (!channelId) {
    parameters.refusal =
        CommandResponse::InvalidCommand(commandName + " command will always specify a deck channel id.");
  } else {
    parameters.sceneId = *sceneId;
    parameters.deckChannelId = *channelId;
  }
  return parameters;
}

}  // namespace

void Project::AddSequenceCommands() {
  AddCommand("RemoveSequence", "Removes the note or curve sequence with the given id", "id-view-remove-automation",
             &Project::HandleRemoveSequence);
  AddCommand("ClearDeckSequences", "Clears what a deck channel plays in a scene", "id-command-sequences-clear-deck",
             &Project::HandleClearDeckSequences);
  AddCommand("ClearPadSequences", "Clears what one pad of a drums deck plays in a scene",
             "id-command-sequences-clear-pad", &Project::HandleClearPadSequences);
  AddCommand("SetActiveNoteSequences", "Activates the primary or secondary note sequence of a deck in every scene",
             &Project::HandleSetActiveNoteSequences);
  AddCommand("AddPatternAutomation", "Adds an automation curve to a pattern", &Project::HandleAddPatternAutomation);
}

CommandResponse Project::HandleRemoveSequence(const DataCommand& command, const CallerID& caller) {
  const std::optional<std::int32_t> id = IntParameter(command, "id");
  if (!id)
    return CommandResponse::InvalidCommand("Remove sequence command will always specify the id of sequence to delete.");
  data::DataGroup* child = FindChildWithId(*this, *id);
  if (child == nullptr) return CommandResponse::InvalidCommand("Failed to remove a sequence because it didn't exist.");
  if (auto* curve = dynamic_cast<CurveSequence*>(child)) {
    RemoveCurveSequence(*curve, &caller);
  } else if (dynamic_cast<NoteSequence*>(child) != nullptr) {
    // The project controller clears the patterns' references to it.
    RemoveChild(child, nullptr);
  }
  return CommandResponse{};
}

CommandResponse Project::HandleClearDeckSequences(const DataCommand& command, const CallerID& caller) {
  const ClearParameters parameters = ReadClearParameters(command, "ClearDeckSequences");
  if (parameters.refusal) return *parameters.refusal;
  auto* scene = FindAs<Scene>(GetRegistry(), parameters.sceneId);
  if (scene == nullptr) return CommandResponse::InvalidCommand("The specified scene does not exist.");
  ClearDeckSequencesInScene(*scene, parameters.deckChannelId, &caller);
  return CommandResponse{};
}

CommandResponse Project::HandleClearPadSequences(const DataCommand& command, const CallerID& caller) {
  const ClearParameters parameters = ReadClearParameters(command, "ClearPadSequences");
  if (parameters.refusal) return *parameters.refusal;
  const std::optional<std::int32_t> padIndex = IntParameter(command, "pad_index");
  if (!padIndex) return CommandResponse::InvalidCommand("ClearPadSequences command will always specify a pad index.");
  auto* scene = FindAs<Scene>(GetRegistry(), parameters.sceneId);
  if (scene == nullptr) return CommandResponse::InvalidCommand("The specified scene does not exist.");
  ClearPadSequencesInScene(*scene, parameters.deckChannelId, *padIndex, &caller);
  return CommandResponse{};
}

void Project::ClearDeckSequencesInScene(Scene& scene, data::Id deckChannelId, const CallerID* caller) {
  for (const data::Id id : BoundSequences(scene, deckChannelId)) {
    data::Data* sequence = FindAs<data::Data>(GetRegistry(), id.value);
    if (auto* notes = dynamic_cast<NoteSequence*>(sequence)) {
      notes->RemoveAllNotes();
    } else if (auto* curve = dynamic_cast<CurveSequence*>(sequence)) {
      RemoveCurveSequence(*curve, caller);
    }
  }
}

void Project::ClearPadSequencesInScene(Scene& scene, data::Id deckChannelId, std::int32_t padIndex,
                                       const CallerID* caller) {
  const auto* channel = FindAs<DeckChannel>(GetRegistry(), deckChannelId.value);
  const auto* drums = channel != nullptr ? dynamic_cast<const DrumsDeck*>(GetDeck(*channel)) : nullptr;
  if (drums == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Attempting to clear pad sequences for non-drums deck";
    return;
  }
  for (const data::Id id : BoundSequences(scene, deckChannelId)) {
    data::Data* sequence = FindAs<data::Data>(GetRegistry(), id.value);
    if (auto* notes = dynamic_cast<NoteSequence*>(sequence)) {
      // On a drums deck a note's channel is its pad.
      notes->ClearChannel(padIndex);
    } else if (auto* curve = dynamic_cast<CurveSequence*>(sequence)) {
      if (drums->IsCueParameter(curve->TargetParameterId().Get(), padIndex)) RemoveCurveSequence(*curve, caller);
    }
  }
}

CommandResponse Project::HandleSetActiveNoteSequences(const DataCommand& command, const CallerID& caller) {
  const std::optional<std::int32_t> deckIndex = IntParameter(command, "deck_index");
  if (!deckIndex) {
    return CommandResponse::InvalidCommand(
        "Set active note sequence command will always specify the index of the relevant deck.");
  }
  const std::optional<std::int32_t> active = IntParameter(command, "active_sequence");
  if (!active) {
    return CommandResponse::InvalidCommand(
        "Set active note sequence command will always specify the new note sequence to activate");
  }
  // Every scene is checked before any changes, so that a refusal leaves the project as it was.
  std::vector<std::pair<Pattern*, data::Id>> choices;
  for (const Scene* scene : Scenes()) {
    const std::vector<Pattern*> patterns = scene->GetPatterns();
    if (*deckIndex < 0 || static_cast<std::size_t>(*deckIndex) >= patterns.size()) {
      return CommandResponse::InvalidCommand(
          "Set active note sequences command will always specify a valid deck index");
    }
    Pattern* pattern = patterns[static_cast<std::size_t>(*deckIndex)];
    const data::Id chosen = *active == 0   ? pattern->PrimaryNoteSequenceId().Get()
                            : *active == 1 ? pattern->SecondaryNoteSequenceId().Get()
                                           : data::Id{};
    if (chosen == data::Id{}) {
      return CommandResponse::InvalidCommand(
          "Set active note sequence command will only attempt to activate a valid sequence");
    }
    if (GetSequenceBinding(*pattern, 0) == nullptr) {
      return CommandResponse::InvalidCommand("A pattern will always have a note sequence binding");
    }
    choices.emplace_back(pattern, chosen);
  }
  for (const auto& [pattern, chosen] : choices) {
    const auto alive = pattern->GetLifetime();
    // A binding's values are left out of undo unless forced; this change is the user's.
    if (SequenceBinding* binding = GetSequenceBinding(*pattern, 0)) binding->SequenceId().Set(chosen, &caller, true);
    if (!alive.expired()) pattern->ActiveNoteSequenceId().Set(chosen, &caller);
  }
  return CommandResponse{};
}

CommandResponse Project::HandleAddPatternAutomation(const DataCommand& command, const CallerID& caller) {
  const std::optional<std::int32_t> patternId = IntParameter(command, "pattern_id");
  if (!patternId)
    return CommandResponse::InvalidCommand("AddPatternAutomation command will always specify a pattern id.");
  // An endpoint present means the other two are not read at all.
  const std::optional<std::string> endpoint = TextParameter(command, "parameter_endpoint");
  std::optional<std::int32_t> controlNumber;
  std::optional<bool> pitchBend;
  if (!endpoint) {
    controlNumber = IntParameter(command, "control_number");
    if (!controlNumber) {
      pitchBend = BoolParameter(command, "pitch_bend");
      if (!pitchBend) {
        return CommandResponse::InvalidCommand(
            "AddPatternAutomation command will always specify the parameter_endpoint for the parameter under "
            "automation, or the control_number of the MIDI control, or have pitch_bend set to true.");
      }
    }
  }
  const bool addKeyFrames = BoolParameter(command, "add_key_frames").value_or(true);
  auto* pattern = FindAs<Pattern>(GetRegistry(), *patternId);
  if (pattern == nullptr) return CommandResponse::InvalidCommand("The specified pattern does not exist.");

  const CurveSequence* curve = nullptr;
  if (pitchBend.value_or(false)) {
    curve = AddPitchBendCurveSequence(*pattern, &caller);
  } else if (endpoint && !endpoint->empty()) {
    curve = AddParameterCurveSequence(*pattern, *endpoint, addKeyFrames, &caller);
  } else if (controlNumber.value_or(-1) == -1) {
    return CommandResponse::InvalidCommand("Failed to create automation sequence, no automation specified.");
  } else {
    curve = AddControlChangeCurveSequence(*pattern, *controlNumber, &caller);
  }
  if (curve == nullptr) return CommandResponse::InvalidCommand("Failed to create automation sequence.");
  return CommandResponse{};
}

void Project::SetDeckChannelViewOrder(const std::vector<data::Id>& deckChannelIds, const CallerID* caller) {
  const AudioGraph* graph = GetAudioGraph();
  if (graph == nullptr) return;
  std::map<std::int32_t, DeckChannel*> remaining;
  for (DeckChannel* channel : graph->GetDeckChannels()) remaining.emplace(channel->GetId(), channel);
  std::int32_t position = 0;
  const auto place = [&position, caller](DeckChannel& channel) {
    if (auto* viewOrder = data::GetTypedValue<std::int32_t>(channel, "ViewOrder")) viewOrder->Set(position, caller);
    ++position;
  };
  for (const data::Id id : deckChannelIds) {
    const auto found = remaining.find(id.value);
    if (found == remaining.end()) {
      VELMOR_LOG_WARNING(Model) << "Deck channel in view model not found in data model, ID: " << id.value;
      continue;
    }
    place(*found->second);
    remaining.erase(found);
  }
  if (remaining.empty()) return;
  VELMOR_LOG_WARNING(Model) << remaining.size() << " deck channels in the data model did not exist in the view model.";
  for (const auto& [id, channel] : remaining) place(*channel);
}

}  // namespace velmor::tidewheel::model
