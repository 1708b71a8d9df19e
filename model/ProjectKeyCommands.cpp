#include <cstdint>
#include <optional>
#include <string>

#include "model/CommandParameters.h"
#include "model/NoteSequence.h"
#include "model/Project.h"
#include "model/UsageEvents.h"
#include "velmor/audio/Note.h"
#include "velmor/audio/Scale.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

using musical_theory::Scale;

// Pressing "Make Drums" is counted before anything else, whatever the controller makes of it.
void SendMakeDrumsPressed(const std::string& genre) {
  analytics::SendEvent(analytics::category::kSequencer, "Make Drums Pressed", genre, analytics::kNoValue);
}

data::DataValue<musical_theory::Note>& RootNoteOf(const Project& project) {
  return *data::GetTypedValue<musical_theory::Note>(project, "ScaleRootNote");
}
data::DataValue<Scale::Type>& ScaleTypeOf(const Project& project) {
  return *data::GetTypedValue<Scale::Type>(project, "ScaleType");
}
data::DataValue<std::int32_t>& TransposeOf(const Project& project) {
  return *data::GetTypedValue<std::int32_t>(project, "Transpose");
}

// A pattern request names a scene and a deck channel; the refusal texts are the command's own.
struct PatternTarget {
  std::int32_t sceneId = -1;
  std::int32_t deckChannelId = -1;
};

std::optional<CommandResponse> ReadPatternTarget(const DataCommand& command, PatternTarget& target) {
  const auto sceneId = IntParameter(command, "scene_id");
  if (!sceneId) return Refuse("No scene ID given.");
  const auto deckChannelId = IntParameter(command, "deck_channel_id");
  if (!deckChannelId) return Refuse("No scene deck channel ID given.");
  target = PatternTarget{*sceneId, *deckChannelId};
  return std::nullopt;
}

}  // namespace

void Project::AddKeyAndPatternCommands() {
  AddCommand("MakeRandomDrumSequence", "Make Random Drum Sequence", "id-command-scene-make-random-drum-sequence",
             &Project::HandleMakeRandomDrumSequence);
  AddCommand("SetProjectKey", "Set Project Key", "id-command-project-key-change", &Project::HandleSetProjectKey);
  AddCommand("DiscardUnsavedAudioRecordings",
             CommandProcessor("Discards recordings made in the current unsaved project",
                                    "id-command-discard-unsaved-audio-recordings",
                                    [this](const DataCommand&, const CallerID&) {
                                      DiscardUnsavedAudioRecordingsRequested.Invoke();
                                      return CommandResponse{};
                                    }));
  AddCommand("ExportPattern", "Exports the pattern that this scene has.", "id-command-export-pattern",
             &Project::HandleExportPattern);
  AddCommand("ImportPatternToExistingDeck",
             "Imports a `.velmor.mid` or a `.mid` file into the target deck and scene.",
             "id-command-import-pattern-to-existing-deck", &Project::HandleImportPatternToExistingDeck);
  AddCommand("TapTempo", CommandProcessor("Set the Project BPM via tapping", "id-command-project-tap-tempo",
                                               [this](const DataCommand&, const CallerID&) {
                                                 TapTempoRequested.Invoke();
                                                 return CommandResponse{};
                                               }));
}

std::int32_t Project::GetCurrentKey() const {
  std::int32_t root = RootNoteOf(*this).Get();
  if (root != musical_theory::INVALID_NOTE) root = ((root + TransposeOf(*this).Get()) % 12 + 12) % 12;
  return Scale::GetKey(static_cast<musical_theory::Note>(root), ScaleTypeOf(*this).Get());
}

CommandResponse Project::HandleMakeRandomDrumSequence(const DataCommand& command, const CallerID&) {
  const auto sceneId = IntParameter(command, "scene_id");
  if (!sceneId) return Refuse("MakeRandomDrumSequence command will always specify a scene id.");
  const auto deckChannelId = IntParameter(command, "deck_channel_id");
  if (!deckChannelId) return Refuse("MakeRandomDrumSequence command will always specify a deck channel id.");
  const auto genre = TextParameter(command, "genre");
  if (!genre) return Refuse("MakeRandomDrumSequence command will always specify a target genre.");
  SendMakeDrumsPressed(*genre);
  RandomDrumSequenceRequested.Invoke(*deckChannelId, *sceneId, *genre);
  return CommandResponse{};
}

CommandResponse Project::HandleSetProjectKey(const DataCommand& command, const CallerID& caller) {
  const auto root = IntParameter(command, "scale_root_note");
  if (!root) return Refuse("SetProjectKey command will always specify a scale root note.");
  const auto type = IntParameter(command, "scale_type");
  if (!type) return Refuse("SetProjectKey command will always specify a scale type.");
  // Stored keys outside these ranges would name no note or scale.
  if (*root < 0 || *root > musical_theory::INVALID_NOTE) {
    return Refuse("SetProjectKey command needs a scale root note from 0 to 12.");
  }
  if (*type < 0 || *type > static_cast<std::int32_t>(Scale::Type::CHROMATIC)) {
    return Refuse("SetProjectKey command needs a scale type from 0 to 2.");
  }
  const auto newRoot = static_cast<musical_theory::Note>(*root);
  const auto newType = static_cast<Scale::Type>(*type);
  const std::int32_t semitones = musical_theory::NoteDistance(RootNoteOf(*this).Get(), newRoot);
  const std::int32_t minimum = TransposeOf(*this).Get();
  const std::int32_t maximum = minimum + 127;
  for (NoteSequence* sequence : GetNoteSequences()) {
    if (!sequence->Transposable().Get()) continue;
    if (semitones != 0) sequence->Transpose(semitones, minimum, maximum, &caller);
    sequence->SetScaleType(newType, minimum, maximum, &caller);
  }
  RootNoteOf(*this).Set(newRoot, &caller);
  ScaleTypeOf(*this).Set(newType, &caller);
  TransposeOf(*this).Set(0, &caller);
  return CommandResponse{};
}

CommandResponse Project::HandleExportPattern(const DataCommand& command, const CallerID&) {
  PatternTarget target;
  if (auto refusal = ReadPatternTarget(command, target)) return *refusal;
  ExportPatternRequested.Invoke(target.deckChannelId, target.sceneId, TextParameter(command, "filepath").value_or(""));
  return CommandResponse{};
}

CommandResponse Project::HandleImportPatternToExistingDeck(const DataCommand& command, const CallerID&) {
  const auto path = TextParameter(command, "filepath");
  if (!path) return Refuse("No file name given.");
  PatternTarget target;
  if (auto refusal = ReadPatternTarget(command, target)) return *refusal;
  ImportPatternRequested.Invoke(target.deckChannelId, target.sceneId, *path);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
