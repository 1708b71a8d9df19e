#include "model/SequenceBinding.h"

#include <optional>
#include <string>

#include "model/BatchHold.h"
#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

// An undo entry of its own, opened even inside the command's action, so that the changes
// made while it lasts undo in one step under its title.
class TitledUndoEntry {
 public:
  TitledUndoEntry(data::ActionList* list, const std::optional<std::string>& title) {
    if (list == nullptr || !title) return;
    list_ = list;
    id_ = list->BeginAction(*title);
  }
  ~TitledUndoEntry() {
    if (id_ != -1) list_->EndAction(id_);
  }
  TitledUndoEntry(const TitledUndoEntry&) = delete;
  TitledUndoEntry& operator=(const TitledUndoEntry&) = delete;

 private:
  data::ActionList* list_ = nullptr;
  int id_ = -1;
};

// The counter under which a sequence batches changes of its events: a note sequence's notes
// or a curve sequence's key frames; null for any other group.
data::DataValue<data::BatchCount>* FindEventBatchCount(const data::DataGroup& sequence) {
  for (const char* name : {"NotesBatchCount", "KeyFramesBatchCount"}) {
    if (auto* counter = data::GetTypedValue<data::BatchCount>(sequence, name)) return counter;
  }
  return nullptr;
}

// Removes the sequence's children named by the identifiers, in order; identifiers of nodes
// that are gone or are not its children are skipped.
void RemoveEvents(data::DataGroup& sequence, const data::DataRegistry& registry,
                  const std::vector<std::int32_t>& eventIds) {
  const auto alive = sequence.GetLifetime();
  std::optional<BatchHold> batch;
  if (auto* counter = FindEventBatchCount(sequence)) batch.emplace(*counter);
  for (const std::int32_t id : eventIds) {
    if (alive.expired()) return;
    if (auto* event = dynamic_cast<data::DataGroup*>(registry.Find(id))) sequence.RemoveChild(event, nullptr);
  }
}

}  // namespace

SequenceBinding::SequenceBinding()
    : DataGroup("sequenceBinding", "Sequence Binding group", data::ALLOW_NO_CHILDREN),
      sequenceId_(DeclareTransientValue(*this, "SequenceId", data::Id{}, "Sequence data group ID.")),
      targetId_(DeclareTransientValue(*this, "TargetId", data::Id{}, "Audio node data group ID.")),
      selectedEvents_(DeclareTransientValue(
          *this, "SelectedEvents", std::vector<std::int32_t>{},
          "The data IDs of the selected events in the sequence referenced by this sequence binding")) {
  AddCommand("RemoveSelectedEvents", "Remove all of the selected events from the referenced sequence.",
             &SequenceBinding::HandleRemoveSelectedEvents);
}

SequenceBinding::~SequenceBinding() = default;

CommandResponse SequenceBinding::HandleRemoveSelectedEvents(const DataCommand& command, const CallerID& caller) {
  const auto startAction = BoolParameter(command, "start_action");
  if (!startAction) {
    return CommandResponse::InvalidCommand(
        "RemoveSelectedEvents command will always specify whether or not to start an action.");
  }
  std::optional<std::string> title;
  if (*startAction) {
    title = TextParameter(command, "action_title");
    if (!title) {
      return CommandResponse::InvalidCommand("RemoveSelectedEvents command will always specify an action title.");
    }
  }
  if (sequenceId_->Get() == data::Id{}) return CommandResponse{};

  const TitledUndoEntry entry(GetRecordingList(), title);
  data::DataRegistry* registry = GetRegistry();
  const std::vector<std::int32_t> selected = selectedEvents_->Get();
  const auto alive = GetLifetime();
  selectedEvents_->Set({}, &caller, true);
  if (alive.expired() || registry == nullptr) return CommandResponse{};
  if (auto* sequence = dynamic_cast<data::DataGroup*>(registry->Find(sequenceId_->Get()))) {
    RemoveEvents(*sequence, *registry, selected);
  }
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
