#include "model/Pattern.h"

#include <string>

#include "model/CommandParameters.h"
#include "model/CurveSequence.h"
#include "model/Navigation.h"
#include "model/NoteSequence.h"
#include "model/SequenceBinding.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

}  // namespace

Pattern::Pattern()
    : DataGroup("pattern", "Pattern group", {{"sequenceBinding", Cardinality::Many}}),
      activeNoteSequenceId_(
          DeclareUndoableValue(*this, "ActiveNoteSequenceId", data::Id{}, "ID of the currently active note sequence.")),
      primaryNoteSequenceId_(
          DeclareUndoableValue(*this, "PrimaryNoteSequenceId", data::Id{}, "ID of the primary note sequence.")),
      secondaryNoteSequenceId_(DeclareUndoableValue(*this, "SecondaryNoteSequenceId", data::Id{},
                                                    "ID of the secondary note sequence, if one exists.")),
      deckChannelId_(DeclareUndoableValue(*this, "DeckChannelId", data::Id{},
                                          "ID of the deck channel associated with this pattern.")) {
  DeclareTransientValue<std::string>(*this, "AudioCache", "", "The cache identifier for this pattern");
  AddCommand("AddSequenceBinding", "Add a new sequence binding to the pattern", &Pattern::HandleAddSequenceBinding);
  AddCommand("RemoveSequenceBinding", "Remove a particular sequence binding from the pattern",
             &Pattern::HandleRemoveSequenceBinding);
}

Pattern::~Pattern() = default;

CommandResponse Pattern::HandleAddSequenceBinding(const DataCommand& command, const CallerID& caller) {
  const auto sequenceEndpoint = TextParameter(command, "sequence_endpoint");
  if (!sequenceEndpoint) {
    return CommandResponse::InvalidCommand(
        "A AddSequenceBinding command will always contain a valid sequence_endpoint value");
  }
  const auto targetEndpoint = TextParameter(command, "target_endpoint");
  if (!targetEndpoint) {
    return CommandResponse::InvalidCommand(
        "A AddSequenceBinding command will always contain a valid target_endpoint value");
  }
  const data::DataRegistry* registry = GetRegistry();
  if (registry == nullptr) return CommandResponse::InvalidCommand("The data registry is not set");
  const data::Data* sequence = registry->FindByEndpoint(*sequenceEndpoint);
  if (sequence == nullptr) return CommandResponse::InvalidCommand("The sequence endpoint specified is not valid");
  const data::Data* target = registry->FindByEndpoint(*targetEndpoint);
  if (target == nullptr) return CommandResponse::InvalidCommand("The target endpoint specified is not valid");

  auto binding = std::make_unique<SequenceBinding>();
  binding->SequenceId().Set(sequence->GetId(), &caller);
  binding->TargetId().Set(target->GetId(), &caller);
  AppendChild(*this, std::move(binding));
  return CommandResponse{};
}

CommandResponse Pattern::HandleRemoveSequenceBinding(const DataCommand& command, const CallerID& caller) {
  const auto index = IntParameter(command, "index");
  if (!index) {
    return CommandResponse::InvalidCommand(
        "Remove sequence binding command will always specify the index of sequence binding to delete.");
  }
  // An index with no binding leaves the pattern as it is.
  if (SequenceBinding* binding = GetSequenceBinding(*this, *index)) RemoveChild(binding, &caller);
  return CommandResponse{};
}

SequenceBinding* Pattern::FindParameterCurveBinding(data::Id valueId) const {
  const data::DataRegistry* registry = GetRegistry();
  if (registry == nullptr) return nullptr;
  for (SequenceBinding* binding : GetSequenceBindings(*this)) {
    const auto* curve = dynamic_cast<const CurveSequence*>(registry->Find(binding->SequenceId().Get()));
    if (curve != nullptr && curve->Type().Get() == CurveSequence::CurveType::Parameter &&
        curve->TargetParameterId().Get() == valueId) {
      return binding;
    }
  }
  return nullptr;
}

void CopyNoteSequenceContents(const Pattern& pattern, data::Id sourceId, data::Id destinationId,
                              const data::CallerID* caller) {
  const bool sourceValid = sourceId != data::Id{};
  const bool destinationValid = destinationId != data::Id{};
  if (sourceValid != destinationValid) {
    VELMOR_LOG_ERROR(Data) << "Cannot copy the note sequence into pattern (id = " << pattern.GetId() << ")";
    return;
  }
  const data::DataRegistry* registry = pattern.GetRegistry();
  if (!sourceValid || registry == nullptr) return;
  const auto* source = dynamic_cast<const NoteSequence*>(registry->Find(sourceId));
  auto* destination = dynamic_cast<NoteSequence*>(registry->Find(destinationId));
  if (source != nullptr && destination != nullptr) destination->CopyFrom(*source, caller);
}

}  // namespace velmor::tidewheel::model
