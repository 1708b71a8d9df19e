#include "model/SequenceBinding.h"

#include <algorithm>
#include <optional>
#include <string>

#include "model/BatchHold.h"
#include "model/CommandParameters.h"
#include "model/Navigation.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Scene.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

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

// The selected notes that still exist, in selection order; the others are logged and skipped.
std::vector<Note*> SelectedNotes(const data::DataRegistry& registry, const std::vector<std::int32_t>& ids) {
  std::vector<Note*> notes;
  for (const std::int32_t id : ids) {
    if (auto* note = dynamic_cast<Note*>(registry.Find(id))) {
      notes.push_back(note);
    } else {
      VELMOR_LOG_ERROR(Model) << "The note should always exist in the data registry.";
    }
  }
  return notes;
}

// From the earliest start to the latest end of the notes.
std::pair<double, double> SpanOf(const std::vector<Note*>& notes) {
  double start = notes.front()->Start().Get();
  double end = start + notes.front()->Duration().Get();
  for (const Note* note : notes) {
    start = std::min(start, note->Start().Get());
    end = std::max(end, note->Start().Get() + note->Duration().Get());
  }
  return {start, end};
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
  AddCommand("DuplicateSelectedEvents", "Duplicate the selected events in the referenced sequence.",
             "id-command-duplicate-selected-events", &SequenceBinding::HandleDuplicateSelectedEvents);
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

// Copies the selected notes one span later, up to the end of the scene above; the copies become
// the selection when there are any.
CommandResponse SequenceBinding::HandleDuplicateSelectedEvents(const DataCommand& command, const CallerID& caller) {
  const auto rangeStart = DoubleParameter(command, "range_start");
  const auto rangeEnd = DoubleParameter(command, "range_end");
  if (rangeStart.has_value() != rangeEnd.has_value()) {
    return CommandResponse::InvalidCommand(
        "Either both range_start and range_end must be specified or neither must be specified.");
  }
  data::DataRegistry* registry = GetRegistry();
  if (registry == nullptr || sequenceId_->Get() == data::Id{}) return CommandResponse{};
  auto* sequence = dynamic_cast<NoteSequence*>(registry->Find(sequenceId_->Get()));
  if (sequence == nullptr) return CommandResponse{};
  const std::vector<Note*> notes = SelectedNotes(*registry, selectedEvents_->Get());
  const Scene* scene = FindSceneAncestor(*this);
  if (notes.empty() || scene == nullptr) return CommandResponse{};

  const auto [start, end] = rangeStart ? std::pair(*rangeStart, *rangeEnd) : SpanOf(notes);
  const double offset = end - start;
  const double limit = scene->Length().Get();
  // Read before adding: adding may trim or remove the selected notes themselves.
  struct Copy {
    std::int32_t channel, number, velocity;
    double start, duration;
  };
  std::vector<Copy> copies;
  for (const Note* note : notes) {
    const double at = note->Start().Get() + offset;
    if (at < limit) {
      copies.push_back({static_cast<std::int32_t>(note->Channel().Get()), note->Number().Get(),
                        static_cast<std::int32_t>(note->Velocity().Get()), at,
                        std::min(note->Duration().Get(), limit - at)});
    }
  }
  const auto alive = GetLifetime();
  const auto sequenceAlive = sequence->GetLifetime();
  std::vector<std::int32_t> added;
  {
    BatchHold hold(sequence->NotesBatchCount());
    for (const Copy& copy : copies) {
      if (sequenceAlive.expired()) break;
      added.push_back(static_cast<std::int32_t>(
          sequence->AddNote(copy.channel, copy.number, copy.start, copy.duration, copy.velocity, &caller)));
    }
  }
  if (!added.empty() && !alive.expired()) selectedEvents_->Set(added, &caller, true);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
